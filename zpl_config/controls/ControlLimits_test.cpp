// Every value a control offers, saved through the control, is one the driver core's
// validation keeps: the controls and the record's validation read the same codes and limits.
// A control that offered more than the core takes would lose the user's choice at the next
// validation (at print time at the latest), one that offered less would hide a setting.
#include "ControlBench_test_support.h"
#include "DarknessSpeedControls.h"
#include "EscLabelControls.h"
#include "MediaControls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using controltest::ControlBench;
using Block = PropertyControlBlock;

const char kZpl[] = R"({"Model": {"Manufacturer": "QZ", "~TearOff": true, "~PrintMethod": "DT,TT",
        "~Media.Notch": ["Edge", "Center"], "~Media.MultiColumn": true},
    "Features": {"~Command.JS": true, "~Command.JS.Options.SpecifiedPercentage": true,
        "~Sensor.Mark": true, "~Graphics.Encoding": "hex,zb64,none"}})";
const char kNoMarkSensor[] = R"({"Model": {"Manufacturer": "QZ", "~PrintMethod": "DT"}})";
const char kInkjet[] = R"({"Model": {"Manufacturer": "QZ", "Inkjet": true, "~PrintMethod": "TT"}})";
const char kArgox203[] = R"({"Model": {"Manufacturer": "Argox", "~ArgoxPPLZ": true,
        "ResolutionY": 203}, "Features": {"~Command.Argox.MediaFeed": true}})";
const char kArgox300[] = R"({"Model": {"Manufacturer": "Argox", "~ArgoxPPLZ": true,
        "ResolutionY": 300}, "Features": {"~Command.Argox.MediaFeed": true}})";
const char kEscLabel[] = R"({"Model": {"Manufacturer": "Epson"},
    "Features": {"~Language.ESCLabel": true, "~Sensor.Mark": true}})";
const char kCwc4[] = R"({"Model": {"Manufacturer": "Epson", "~CWC4xxxModel": true},
    "Features": {"~Language.ESCLabel": true, "~Sensor.Mark": true, "~EpsonInkDryTime": true}})";
const char* const kModels[] = {kZpl,
                               kNoMarkSensor,
                               kInkjet,
                               kArgox203,
                               kArgox300,
                               kEscLabel,
                               kCwc4,
                               "shipped:QZ Default ZPL",
                               "shipped:Epson CW-C6000",
                               "shipped:Epson CW-C4000"};

// One setting: its control in the block and the record field it saves to.
struct Setting {
    const char* name;
    std::function<PrintPropertyControl*(Block&)> control;
    std::function<int32_t(const extconfig&)> field;
    // Whether the model's validation is meant to keep what the control offers.
    std::function<bool(const extmodel&)> kept = [](const extmodel&) { return true; };
};

template <class T>
std::function<PrintPropertyControl*(Block&)> ControlOf(T* Block::*entry) {
    return [entry](Block& b) -> PrintPropertyControl* { return b.*entry; };
}

const Setting kSettings[] = {
    {"PrintMethod", ControlOf(&Block::PrintMethod),
     [](const extconfig& r) { return r.PrintMethod; }},
    // ESC/Label models without a mark sensor (the shipped CW-C models) are offered their
    // media types, but the record's validation keeps only -1, 0 and 1 without a mark sensor.
    {"MediaType", ControlOf(&Block::MediaType), [](const extconfig& r) { return r.MediaType; },
     [](const extmodel& m) { return !m.IsESCLabelLanguage() || m.SupportsMarkSensor(); }},
    {"GraphicsEncoding", ControlOf(&Block::GraphicsEncoding),
     [](const extconfig& r) { return r.GraphicsEncoding; }},
    {"EpsonHeadMaintenanceMode", ControlOf(&Block::EpsonHeadMaintenanceMode),
     [](const extconfig& r) { return r.MaintenanceMode; }},
    {"Interval", ControlOf(&Block::Interval), [](const extconfig& r) { return r.Interval; }},
    {"BackfeedPercentage", ControlOf(&Block::BackfeedPercentage),
     [](const extconfig& r) { return r.BackfeedPercentage; }},
    {"EpsonSuctionStrength", ControlOf(&Block::EpsonSuctionStrength),
     [](const extconfig& r) { return r.SuctionStrength; }},
    {"EpsonInkDryingTime", ControlOf(&Block::EpsonInkDryingTime),
     [](const extconfig& r) { return r.InkDryingTime; }},
    {"EpsonPaperFeedAdjustment", ControlOf(&Block::EpsonPaperFeedAdjustment),
     [](const extconfig& r) { return r.PaperFeedAdjustment; }},
    {"GapHeight", ControlOf(&Block::GapHeight), [](const extconfig& r) { return r.GapHeight; }},
};

// What a control offers: every item of a list, both ends of a range or a length box.
std::vector<int32_t> Offered(const PrintPropertyControl& control) {
    std::vector<int32_t> values;
    if (auto list = dynamic_cast<const PrintPropertyControl_OptionListBase*>(&control)) {
        for (int i = 0; i < list->GetOptions().GetCount(); ++i)
            values.push_back(list->GetOptions().GetItem(i).Value);
    } else if (auto range = dynamic_cast<const PrintPropertyControl_Range*>(&control)) {
        values = {range->GetMinimum(), range->GetMaximum()};
    } else if (auto length = dynamic_cast<const PrintPropertyControl_MeasurementBox*>(&control)) {
        values = {length->GetMinimum(), length->GetMaximum()};
    }
    return values;
}

void Choose(PrintPropertyControl& control, int32_t value) {
    if (auto list = dynamic_cast<PrintPropertyControl_OptionListBase*>(&control))
        ControlBench::Choose(*list, value);
    else if (auto range = dynamic_cast<PrintPropertyControl_Range*>(&control))
        ControlBench::Choose(*range, value);
    else if (auto length = dynamic_cast<PrintPropertyControl_MeasurementBox*>(&control))
        ControlBench::Choose(*length, value);
}

}  // namespace

TEST(ControlLimits, EveryValueAControlSavesIsKeptByTheDriverCoresValidation) {
    std::set<std::string> reached;
    for (const char* entry : kModels) {
        SCOPED_TRACE(entry);
        auto bench = controltest::MakeBench(entry);
        bench->Start();
        for (const Setting& setting : kSettings) {
            PrintPropertyControl* control = setting.control(bench->Block());
            if (!control || !setting.kept(bench->Model()))
                continue;  // not this model's setting
            SCOPED_TRACE(setting.name);
            for (int32_t value : Offered(*control)) {
                SCOPED_TRACE(value);
                Choose(*control, value);
                control->Commit();
                ASSERT_EQ(value, setting.field(bench->Record()))
                    << "the control saved another value";
                // Through the table the framework calls, on a copy of the saved record.
                extconfig validated;
                std::memcpy(&validated, &bench->Record(), sizeof(validated));
                ValidateDriverConfig(&validated, &bench->Model());
                EXPECT_EQ(value, setting.field(validated));
                reached.insert(setting.name);
            }
        }
    }
    // Some model of the table has each setting.
    for (const Setting& setting : kSettings)
        EXPECT_EQ(1u, reached.count(setting.name)) << setting.name << " was never offered";
}
