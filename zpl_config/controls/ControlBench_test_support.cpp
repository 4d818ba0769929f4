// The control bench.
#include "ControlBench_test_support.h"

#include "DriverFactory.h"
#include "ModelDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace controltest {

// Builds the full set of property controls for one printer model with no dialog on screen, so that
// tests can drive them. Shipped and Inline differ only in the model database they hand to the
// constructor, which leaves a reset and validated record behind. Start creates the controls from
// that record, so stored values have to be written before it. Choices come next, and CommitAll
// saves them. RunRoundTrips walks this whole path for a table of cases, comparing controls through
// the text that State makes of them.
std::unique_ptr<ControlBench> ControlBench::Shipped(const wchar_t* modelName) {
    return std::unique_ptr<ControlBench>(new ControlBench(ModelDatabase::Shipped(), modelName));
}

// The entry is pasted into the database text as it stands, so it must be a complete JSON object
// with its own braces. The model name in that text and the one passed on must stay the same, or
// the lookup fails.
std::unique_ptr<ControlBench> ControlBench::Inline(const std::string& entryJson) {
    return std::unique_ptr<ControlBench>(
        new ControlBench(ModelDatabase::FromJson(
                             "{\"format\": 1, \"models\": {\"Bench Model\": " + entryJson + "}}"),
                         L"Bench Model"));
}

ControlBench::ControlBench(std::shared_ptr<const ModelDatabase> database,
                           const OString& modelName) {
    // The registration outlasts a bench, so later benches in the same process find the key taken
    // and skip this.
    if (!DriverFactory::IsRegistered(PrinterModel::kConfigModelKey))
        DriverFactory::Register(PrinterModel::kConfigModelKey, &extmodel::Create);
    PrinterInfo info;
    info.PrinterName = m_printer.Name();
    info.ModelName = modelName;
    info.PortName = L"FILE:";
    info.Database = std::move(database);
    m_ui.reset(new extui);
    // Record() dereferences GetConfig() unchecked, so a missing record has to stop construction
    // here.
    if (!m_ui->init(&info, nullptr, 0, 0) || !m_ui->GetConfig())
        throw std::runtime_error("no model " + modelName.ToUtf8());
    m_ui->InitEx();
    Record().Reset(Model());
    Record().Validate(Model());
}

ControlBench::~ControlBench() {
    // The UI object goes before the scratch printer it was set up with; the member order gives the
    // same result.
    m_ui.reset();
}

void ControlBench::Start() {
    // Registration comes first because the two factory calls work on the controls it has made.
    m_ui->RegisterPropertyControls(0);
    m_ui->GetPropertyControlFactory().AttachControls();
    m_ui->GetPropertyControlFactory().InitializeControls();
}

void ControlBench::CommitAll() {
    m_ui->GetPropertyControlFactory().CommitControls(PrintPropertyControl::kCommitApply);
}

void ControlBench::Choose(PrintPropertyControl_OptionListBase& control, int32_t value) {
    control.SetSelectedOption(value);
    control.UpdateControl();
}
void ControlBench::Choose(PrintPropertyControl_CheckBox& control, bool checked) {
    control.SetChecked(checked);
    control.UpdateControl();
}
void ControlBench::Choose(PrintPropertyControl_Range& control, int32_t value) {
    control.SetCurrentValue(value);
    control.UpdateControl();
}
void ControlBench::Choose(PrintPropertyControl_MeasurementBox& control, int32_t value) {
    control.SetCurrentValue(value);
    control.UpdateControl();
}

std::string State(const PrintPropertyControl& control) {
    std::string out;
    // A control of none of these four kinds leaves the text empty, and the result then starts with
    // the space before "enabled=".
    if (auto box = dynamic_cast<const PrintPropertyControl_CheckBox*>(&control)) {
        out = "checked=" + std::to_string(box->IsChecked());
    } else if (auto list = dynamic_cast<const PrintPropertyControl_OptionListBase*>(&control)) {
        out = "items=" + Values(list->GetOptions()) +
              " sel=" + std::to_string(list->GetSelectedOption());
    } else if (auto range = dynamic_cast<const PrintPropertyControl_Range*>(&control)) {
        out = "range=" + std::to_string(range->GetMinimum()) + ".." +
              std::to_string(range->GetMaximum()) + "/" + std::to_string(range->GetStep()) +
              " default=" + std::to_string(range->GetDefault()) +
              " value=" + std::to_string(range->GetCurrentValue());
    } else if (auto length = dynamic_cast<const PrintPropertyControl_MeasurementBox*>(&control)) {
        out = "limits=" + std::to_string(length->GetMinimum()) + ".." +
              std::to_string(length->GetMaximum()) +
              " value=" + std::to_string(length->GetCurrentValueAsInt());
    }
    return out + " enabled=" + std::to_string(control.IsEnabled()) +
           " visible=" + std::to_string(control.IsVisible());
}

std::string Values(const PrintPropertyOptionList& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i)
        out += (i ? "," : "") + std::to_string(list.GetItem(i).Value);
    return out;
}

std::string Texts(const PrintPropertyOptionList& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i)
        out += (i ? "|" : "") + list.GetItem(i).Text.ToUtf8();
    return out;
}

std::unique_ptr<ControlBench> MakeBench(const std::string& entry) {
    const std::string shipped = "shipped:";
    // compare() clamps to the length of the entry, so one shorter than the prefix counts as inline
    // and does not throw. "shipped:QZ Default ZPL" loses its first 8 characters and looks up "QZ
    // Default ZPL".
    if (entry.compare(0, shipped.size(), shipped) == 0)
        return ControlBench::Shipped(OString::FromUtf8(entry.substr(shipped.size())).c_str());
    return ControlBench::Inline(entry);
}

void RunRoundTrips(const std::vector<RoundTrip>& cases) {
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bench per case keeps one case's choices out of the next.
        auto bench = MakeBench(c.entry);
        PrinterRegistry registry = bench->Registry();
        if (c.stored)
            c.stored(bench->Record(), registry);
        bench->Start();
        PrintPropertyControl* control = c.control(bench->Block());
        // A null control returns from the whole function, so the remaining cases do not run, while
        // a failed EXPECT below lets them go on.
        ASSERT_NE(nullptr, control);
        if (!c.state.empty()) {
            EXPECT_EQ(c.state, State(*control));
        }
        if (c.choose)
            c.choose(bench->Block());
        // Committing every control, not just the chosen one, also shows up another control that
        // overwrites the value.
        bench->CommitAll();
        EXPECT_EQ(c.expected, c.committed(bench->Record(), registry));
    }
}

}  // namespace controltest
