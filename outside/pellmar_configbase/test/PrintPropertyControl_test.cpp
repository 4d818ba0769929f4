// The property-control family of the configuration base: what the factory does with
// registered controls, the framework's commit rule, option-list selection, range and
// measurement fitting, and the texts it makes for drivers' lists.
#include "PrintPropertyControl.h"
#include "PrintTicketDialogPage.h"

#include "prtui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A control that records what the framework calls on it.
class Recording : public PrintPropertyControl_CheckBox {
public:
    explicit Recording(std::string* log, const char* key) : m_log(log), m_key(key) {}
    // Non-zero DelayedFlags is what makes the framework call Initialize_DelayedConfig after
    // Initialize_Derived. Only the key "delayed" sets it, so the log can show both paths side by
    // side.
    void GetControlConfiguration(PrintPropertyControlConfig& config) override {
        config.Key = m_key;
        config.DelayedFlags = m_key == "delayed" ? 1 : 0;
    }
    void UpdateControl() override { *m_log += "update " + m_key + ";"; }

protected:
    void Initialize_Derived() override { *m_log += "init " + m_key + ";"; }
    void Initialize_DelayedConfig() override { *m_log += "delayed " + m_key + ";"; }
    void Commit_Derived(int32_t type) override {
        *m_log += "commit " + m_key + " " + std::to_string(type) + ";";
    }

private:
    std::string* m_log;
    std::string m_key;
};

// The makers below are handed over as plain function pointers, which can't capture anything, so
// the log they pass on has to live at namespace scope. Whoever uses it must clear it first.
std::string g_log;
// Returns a bare new object; the factory it is registered with takes ownership, so the test never
// deletes it.
PrintPropertyControl_CheckBox* MakeFirst() {
    return new Recording(&g_log, "first");
}
PrintPropertyControl_CheckBox* MakeDelayed() {
    return new Recording(&g_log, "delayed");
}
// A plain range leaves the configuration's Key empty, which is how the listener in the test below
// recognises it.
PrintPropertyControl_Range* MakeRange() {
    return new PrintPropertyControl_Range();
}

}  // namespace

// Follows three controls through the order the framework needs: register, attach, initialise,
// commit. The listener records the registrations, and g_log records the calls that reach the two
// recording controls.
TEST(PrintPropertyControl, RegisteredControlsAreOwnedAttachedInitialisedAndCommittedInOrder) {
    g_log.clear();
    prtui ui;
    PrintPropertyControlFactory& factory = ui.GetPropertyControlFactory();
    std::vector<std::string> order;
    // The listener is called during each successful registration and reads the key through the
    // control's own configuration. It captures the local vector by reference, so it has to be
    // taken off again before the test returns.
    PrintPropertyControlGroup_Bindings::SetListener([&](PrintPropertyControl& control) {
        PrintPropertyControlConfig config;
        control.GetControlConfiguration(config);
        order.push_back(config.Key.empty() ? "range" : config.Key);
    });
    PrintPropertyControl_CheckBox* first = nullptr;
    PrintPropertyControl_CheckBox* delayed = nullptr;
    PrintPropertyControl_Range* range = nullptr;
    EXPECT_TRUE(
        PrintPropertyControlGroup_Bindings::RegisterControl(&factory, &first, &MakeFirst, false));
    EXPECT_TRUE(PrintPropertyControlGroup_Bindings::RegisterControl(&factory, &delayed,
                                                                    &MakeDelayed, false));
    EXPECT_TRUE(
        PrintPropertyControlGroup_Bindings::RegisterControl(&factory, &range, &MakeRange, false));
    // Without a maker the registration answers false, does not reach the listener and adds no
    // control. The pointer from the earlier registration also survives, as the comparison with the
    // first owned control shows.
    EXPECT_FALSE(
        PrintPropertyControlGroup_Bindings::RegisterControl(&factory, &first, nullptr, false));
    PrintPropertyControlGroup_Bindings::SetListener(nullptr);
    EXPECT_EQ((std::vector<std::string>{"first", "delayed", "range"}), order);
    ASSERT_EQ(3u, factory.GetControls().size());
    EXPECT_EQ(first, factory.GetControls()[0].get());

    // Nothing reaches Commit_Derived before initialisation.
    EXPECT_FALSE(first->Commit());
    // Attaching hands each control its way to the prtui and its locale, and comes before
    // initialisation so that both are there when a control sets itself up.
    factory.AttachControls();
    EXPECT_EQ(&ui, first->GetDriverObjects().GetPrtUi());
    EXPECT_EQ(&ui.GetLocale(), first->GetLocale());
    factory.InitializeControls();
    factory.CommitControls(PrintPropertyControl::kCommitFinal);
    // The control passed in is the one refreshed, not the one the call is made on: the log gains
    // "update delayed", not "update first".
    first->UpdateControl(delayed);
    // A reset runs the argument's whole initialisation again, the delayed step included, and
    // commits nothing. The null in the next call adds nothing to the log.
    first->ResetControl(delayed);
    first->ResetControl(nullptr);
    // The early Commit left no trace here, and kCommitFinal reaches Commit_Derived as 2. Controls
    // are initialised and committed in the order of registration.
    EXPECT_EQ("init first;init delayed;delayed delayed;commit first 2;commit delayed 2;"
              "update delayed;init delayed;delayed delayed;",
              g_log);
}

// Covers the selection rule of an option list from empty, through valid and unknown values, to
// empty again. An empty list answers 0 as its selected option, so callers need HasSelection to
// tell that from a real 0.
TEST(PrintPropertyControl, AValueNotAmongTheItemsLeavesTheFirstSelected) {
    PrintPropertyOptionList list;
    EXPECT_FALSE(list.HasSelection());
    EXPECT_EQ(0, list.GetSelectedOption());
    list.AddOption(-1, L"printer");
    list.AddOption(3, L"cut");
    // AddOption answers the position of the new item, here 2, which SetItemProperty then takes.
    const int index = list.AddOption(5, L"partial");
    list.SetItemProperty(index, L"NativeVal", L"K");
    EXPECT_EQ(-1, list.GetSelectedOption());  // the first item until one is chosen
    list.SetSelectedOption(5);
    EXPECT_EQ(5, list.GetSelectedOption());
    EXPECT_EQ(2, list.GetSelectedIndex());
    // 4 is not among -1, 3 and 5. The selection goes back to the first item, -1, instead of
    // staying on 5.
    list.SetSelectedOption(4);
    EXPECT_EQ(-1, list.GetSelectedOption());
    // Only asks whether a value is among the items, so a caller can check before selecting and
    // avoid the fallback.
    EXPECT_TRUE(list.ValidateSelectionValue(3));
    EXPECT_FALSE(list.ValidateSelectionValue(4));
    EXPECT_EQ(L"K", list.GetItem(2).Properties.at(L"NativeVal").str());
    list.ClearOptions();
    EXPECT_FALSE(list.HasSelection());
    EXPECT_EQ(0, list.GetCount());
}

TEST(PrintPropertyControl, RangesAndMeasurementsFitValuesOntoTheNearerBound) {
    struct Case {
        int32_t minimum, maximum, value, fitted;
    };
    // One value inside its range, one above, one below, and one above a range that ends at zero:
    // 10 in -30 to 0 becomes 0.
    const Case cases[] = {{0, 30, 12, 12}, {0, 30, 99, 30}, {1, 9999, 0, 1}, {-30, 0, 10, 0}};
    for (const Case& c : cases) {
        PrintPropertyControl_Range range;
        range.SetMinimum(c.minimum);
        range.SetMaximum(c.maximum);
        range.SetCurrentValue(c.value);
        EXPECT_EQ(c.fitted, range.GetCurrentValue()) << c.value;
    }

    // Limits in dots are kept in microns at the resolution set; values in microns.
    struct Length {
        int32_t resolution, minimumDots, maximumDots, value;
        int32_t minimum, maximum, fitted;
    };
    // A limit becomes dots * 25400 / resolution, rounded: 120 dots at 203 per inch are 15014.8, so
    // 15015 microns, and 35 dots at 600 are 1481.7, so 1482. The value 20000 then comes down to
    // 15015.
    const Length lengths[] = {{203, -120, 120, 20000, -15015, 15015, 15015},
                              {300, 0, 300, -5, 0, 25400, 0},
                              {600, 0, 35, 1000, 0, 1482, 1000}};
    for (const Length& l : lengths) {
        PrintPropertyControl_MeasurementBox box;
        // No limits have been set yet, so even a large value is kept as it is.
        EXPECT_EQ(123456, (box.SetCurrentValue(123456), box.GetCurrentValueAsInt()));
        box.SetInternalMeasurementType(Pellmar::PrintTicketLib::PrintTicketMeasurement::kMicrons);
        // Set ahead of the limits, which are given in dots and need the resolution to become
        // microns.
        box.SetResolution(l.resolution);
        box.SetMinimum(l.minimumDots, Pellmar::PrintTicketLib::PrintTicketMeasurement::kDots);
        box.SetMaximum(l.maximumDots, Pellmar::PrintTicketLib::PrintTicketMeasurement::kDots);
        box.SetCurrentValue(l.value);
        EXPECT_EQ(l.minimum, box.GetMinimum());
        EXPECT_EQ(l.maximum, box.GetMaximum());
        EXPECT_EQ(l.fitted, box.GetCurrentValueAsInt());
        box.Clear();  // no limits again
        box.SetCurrentValue(-70000);
        EXPECT_EQ(-70000, box.GetCurrentValueAsInt());
    }
}

TEST(PrintPropertyControl, ListTextsForSpeedsHexAndControlCharacters) {
    // Speeds come in microns per second: 50800 / 25400 is 2 inches, and 50.8 mm rounds to 51.
    // Inches keep their fraction, as 38100 gives 1.5.
    EXPECT_EQ(L"2 ips (51 mm/s)", PrintTicketDialogPage::CreateSpeedString(50800, nullptr).str());
    EXPECT_EQ(L"1.5 ips (38 mm/s)", PrintTicketDialogPage::CreateSpeedString(38100, nullptr).str());
    // At least two upper-case digits: 94 is 5 * 16 + 14, and 13 gets a leading zero.
    EXPECT_EQ(L"0x5E", FormatHex(94).str());
    EXPECT_EQ(L"0x0D", FormatHex(13).str());
    struct Case {
        uint32_t code;
        bool control;
        const wchar_t* name;
    };
    // Both edges of each block are probed: codes 0 to 31 and 127 count as control characters,
    // while 32, 126 and 128 do not and get an empty name.
    const Case cases[] = {{0, true, L"NUL"}, {13, true, L"CR"}, {31, true, L"US"},
                          {32, false, L""},  {126, false, L""}, {127, true, L"DEL"},
                          {128, false, L""}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.control, ControlCharacters::IsControlCharacter(c.code)) << c.code;
        EXPECT_EQ(c.name, ControlCharacters::ToName(c.code).str()) << c.code;
    }
}
