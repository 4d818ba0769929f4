// Colour controls on the bench: the correction mode and what it enables, the black-to-CMY
// limit, the profile lists over the prefix's installed profiles, and the spot-colour tables
// of the printer's registry.
#include "ColorControls.h"
#include "ControlBench_test_support.h"
#include "EscLabelChoices.h"
#include "EscLabelControls.h"
#include "EscLabelStrings.h"

#include "ModelDatabase.h"

#include "installed_profile.h"
#include "locked_key.h"
#include "test_env.h"

#include <windows.h>
#include <icm.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <utility>

using controltest::ControlBench;

namespace {

const char kEscLabel600[] = R"({"Model": {"Manufacturer": "Epson", "ResolutionY": 600,
    "Inkjet": true}, "Features": {"~Language.ESCLabel": true, "~Media.Settings.Coating":
    ["M1:Matte1", "P1:Plain1", "G1:Glossy1"], "~Color.BlackToCMY.Min": 0,
    "~Color.BlackToCMY.Max": 100}})";
// A CW-C flag without the ESC/Label language: no correction-mode control.
const char kColorWorksWithoutEscLabel[] = R"({"Model": {"Manufacturer": "Epson",
    "ResolutionY": 600, "~CWC6xxxModel": true}, "Features": {}})";

const int32_t kM1 = 0x4D31, kG1 = 0x4731;
const uint16_t kCoatingP1 = 0x5031, kCoatingM1 = 0x4D31, kCoatingG1 = 0x4731;

// The six adjustments and the four profile controls, enabled or not.
struct Enabled {
    bool adjustments[6];
    bool profiles[4];
};
Enabled EnabledState(ControlBench& bench) {
    PrintPropertyControl* adjustments[] = {
        bench.Control<PropertyControl_Brightness>(), bench.Control<PropertyControl_Contrast>(),
        bench.Control<PropertyControl_Saturation>(), bench.Control<PropertyControl_Cyan>(),
        bench.Control<PropertyControl_Magenta>(),    bench.Control<PropertyControl_Yellow>()};
    PrintPropertyControl* profiles[] = {bench.Control<PropertyControl_InputProfile>(),
                                        bench.Control<PropertyControl_Intent>(),
                                        bench.Control<PropertyControl_PrinterProfile>(),
                                        bench.Control<PropertyControl_InputProfile>()};
    Enabled state{};
    for (int i = 0; i < 6; ++i)
        state.adjustments[i] = adjustments[i] && adjustments[i]->IsEnabled();
    for (int i = 0; i < 4; ++i)
        state.profiles[i] = profiles[i] && profiles[i]->IsEnabled();
    return state;
}
bool All(const bool* values, int count, bool wanted) {
    for (int i = 0; i < count; ++i) {
        if (values[i] != wanted)
            return false;
    }
    return true;
}

std::string Name(const wchar_t* field) {
    return OString(field).ToUtf8();
}

}  // namespace

TEST(ColorControls, AnUnmatchedStoredModeThreeReadsZeroBeforeAnyCommit) {
    auto bench = ControlBench::Shipped(L"Epson CW-C4000");
    extconfig& record = bench->Record();
    record.MediaCoatingCode = kG1;
    record.PrintQuality = 5;  // glossy matches only class 3
    record.ColorCorrectionMode = 3;
    bench->Start();
    auto* correction = bench->Control<PropertyControl_EpsonColorCorrectionMode>();
    ASSERT_NE(nullptr, correction);
    EXPECT_EQ(0, record.ColorCorrectionMode);
    EXPECT_EQ("0,1,2", controltest::Values(correction->GetOptions()));
    EXPECT_EQ(0, correction->GetSelectedOption());
}

TEST(ColorControls, TheCommittedModeEnablesTheAdjustmentsOrTheProfiles) {
    for (const wchar_t* model : {L"Epson CW-C4000", L"Epson CW-C6000"}) {
        SCOPED_TRACE(OString(model).ToUtf8());
        auto bench = ControlBench::Shipped(model);
        bench->Record().ColorCorrectionMode = 2;
        bench->Start();
        auto* correction = bench->Control<PropertyControl_EpsonColorCorrectionMode>();
        ASSERT_NE(nullptr, correction);
        Enabled state = EnabledState(*bench);
        EXPECT_TRUE(All(state.adjustments, 6, false));
        EXPECT_TRUE(All(state.profiles, 4, false));

        const struct {
            int32_t mode;
            bool adjustments, profiles;
        } steps[] = {{0, true, false}, {1, false, true}, {2, false, false}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.mode);
            ControlBench::Choose(*correction, step.mode);
            ASSERT_TRUE(correction->Commit());
            EXPECT_EQ(step.mode, bench->Record().ColorCorrectionMode);
            state = EnabledState(*bench);
            EXPECT_TRUE(All(state.adjustments, 6, step.adjustments));
            EXPECT_TRUE(All(state.profiles, 4, step.profiles));
        }
    }
}

TEST(ColorControls, TheAdjustmentsRangeFromMinus25To25InStepsOf5) {
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    bench->Record().Brightness = 40;
    bench->Record().Yellow = -10;
    bench->Start();
    auto* brightness = bench->Control<PropertyControl_Brightness>();
    auto* yellow = bench->Control<PropertyControl_Yellow>();
    ASSERT_TRUE(brightness && yellow);
    for (PrintPropertyControl_Range* range : {static_cast<PrintPropertyControl_Range*>(brightness),
                                              static_cast<PrintPropertyControl_Range*>(yellow)}) {
        EXPECT_EQ(-25, range->GetMinimum());
        EXPECT_EQ(25, range->GetMaximum());
        EXPECT_EQ(5, range->GetStep());
    }
    EXPECT_EQ(25, brightness->GetCurrentValue());
    EXPECT_EQ(-10, yellow->GetCurrentValue());
    ControlBench::Choose(*yellow, 15);
    ASSERT_TRUE(yellow->Commit());
    EXPECT_EQ(15, bench->Record().Yellow);
}

TEST(ColorControls, OutsideTheCWCFamiliesOnlyMatteAndGlossyTakeBlackFromCMY) {
    const struct {
        uint16_t coating;
        int32_t maximum;
    } cases[] = {{kCoatingP1, 0}, {kCoatingM1, 100}, {kCoatingG1, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coating);
        auto bench = ControlBench::Inline(kEscLabel600);
        bench->Record().CoatingCode = c.coating;
        bench->Start();
        auto* ratio = bench->Control<PropertyControl_EpsonBlackCMYratio>();
        ASSERT_NE(nullptr, ratio);
        EXPECT_EQ(c.maximum, ratio->GetMaximum());
        EXPECT_TRUE(ratio->IsEnabled());
    }
    // On CW-C models the printer's default CMY disables the ratio.
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    bench->Start();
    auto* useDefault = bench->Control<PropertyControl_EpsonUseDefaultCMY>();
    auto* ratio = bench->Control<PropertyControl_EpsonBlackCMYratio>();
    ASSERT_TRUE(useDefault && ratio);
    EXPECT_EQ(100, ratio->GetMaximum());
    ControlBench::Choose(*useDefault, true);
    ASSERT_TRUE(useDefault->Commit());
    EXPECT_TRUE(bench->Record().EpsonFlags & extconfig::kEpsonDefaultCmy);
    EXPECT_FALSE(ratio->IsEnabled());
}

TEST(ColorControls, OtherEscLabelModelsSwitchColorCorrectionOnOrOff) {
    auto bench = ControlBench::Inline(kEscLabel600);
    bench->Record().ColorCorrection = 0;
    bench->Start();
    auto* correction = bench->Control<PropertyControl_EpsonColorCorrectionMode>();
    ASSERT_NE(nullptr, correction);
    EXPECT_EQ("1,0", controltest::Values(correction->GetOptions()));
    EXPECT_EQ(0, correction->GetSelectedOption());
    ControlBench::Choose(*correction, 1);
    ASSERT_TRUE(correction->Commit());
    EXPECT_EQ(1, bench->Record().ColorCorrection);
}

TEST(ColorControls, WithoutTheEscLabelLanguageTheColorControlsStayDisabled) {
    auto bench = ControlBench::Inline(kColorWorksWithoutEscLabel);
    bench->Start();
    EXPECT_EQ(nullptr, bench->Control<PropertyControl_EpsonColorCorrectionMode>());
    const Enabled state = EnabledState(*bench);
    EXPECT_NE(nullptr, bench->Control<PropertyControl_Brightness>());
    EXPECT_TRUE(All(state.adjustments, 6, false));
    EXPECT_TRUE(All(state.profiles, 4, false));
}

TEST(ColorControls, WithTheBuiltInProfileAloneEnumerationOffListsTheOneSrgbItem) {
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    extconfig& record = bench->Record();
    record.Flags &= ~extconfig::kFlagAllProfiles;
    wcscpy(record.InputProfile, L"Other.icm");
    wcscpy(record.PrinterProfile, L"Automatic Selection");
    bench->Start();
    auto* input = bench->Control<PropertyControl_InputProfile>();
    auto* printer = bench->Control<PropertyControl_PrinterProfile>();
    ASSERT_TRUE(input && printer);
    ASSERT_EQ(1, input->GetOptions().GetCount());
    EXPECT_TRUE(input->GetOptions().GetItem(0).Text.EqualsNoCase(kSrgbProfileName));
    ASSERT_EQ(1, printer->GetOptions().GetCount());
    EXPECT_EQ(bench->Text(IDS_PROFILE_AUTOMATIC), printer->GetOptions().GetItem(0).Text);

    ASSERT_TRUE(input->Commit());
    ASSERT_TRUE(printer->Commit());
    EXPECT_TRUE(OString(record.InputProfile).EqualsNoCase(kSrgbProfileName))
        << Name(record.InputProfile);
    EXPECT_EQ("Automatic Selection", Name(record.PrinterProfile));
}

TEST(ColorControls, TheIntentListsTheFourIntentsInItsOrder) {
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    bench->Record().Intent = 1;
    bench->Start();
    auto* intent = bench->Control<PropertyControl_Intent>();
    ASSERT_NE(nullptr, intent);
    EXPECT_EQ("0,2,1,3", controltest::Values(intent->GetOptions()));
    EXPECT_EQ(1, intent->GetSelectedOption());
}

namespace {

// Binds tables to the bench's CW-C6000 printer and stores spot-colour tables of one entry
// each in it, by index and name.
void StoreTables(ControlBench& bench, extmodel& tables,
                 std::initializer_list<std::pair<int32_t, const wchar_t*>> stored) {
    ASSERT_TRUE(tables.Bind(ModelDatabase::Shipped(), L"Epson CW-C6000", bench.Registry()));
    const uint8_t entry[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& table : stored)
        ASSERT_TRUE(tables.SaveSpotColorTable(table.first, table.second, sizeof(entry), entry));
}

}  // namespace

TEST(ColorControls, SpotColorTablesListInTheirOrderAndAVanishedNameSelectsNone) {
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    extmodel tables;
    StoreTables(*bench, tables, {{2, L"Brand Red"}, {0, L"Logo Blue"}, {7, L"Sky"}});
    OStringArray order;
    tables.FindSpotColorTable(L"", &order, nullptr, nullptr);
    ASSERT_EQ(3, order.GetCount());

    wcscpy(bench->Record().SpotColorTable, L"Sky");
    bench->Start();
    auto* list = bench->Control<PropertyControl_SpotColorTable>();
    ASSERT_NE(nullptr, list);
    std::string expected = bench->Text(IDS_SPOT_COLOR_TABLE_NONE).ToUtf8();
    int sky = 0;
    for (int i = 0; i < order.GetCount(); ++i) {
        expected += "|" + order[i].ToUtf8();
        if (order[i] == OString(L"Sky"))
            sky = i + 1;
    }
    EXPECT_EQ(expected, controltest::Texts(list->GetOptions()));
    EXPECT_EQ("0,1,2,3", controltest::Values(list->GetOptions()));
    EXPECT_EQ(sky, list->GetSelectedOption());

    // Committing another table stores its name; committing none clears it.
    const int32_t other = sky == 1 ? 2 : 1;
    ControlBench::Choose(*list, other);
    ASSERT_TRUE(list->Commit());
    EXPECT_EQ(order[other - 1].ToUtf8(), Name(bench->Record().SpotColorTable));
    ControlBench::Choose(*list, 0);
    ASSERT_TRUE(list->Commit());
    EXPECT_EQ("", Name(bench->Record().SpotColorTable));

    // A name whose table is gone selects none, in either initialisation.
    wcscpy(bench->Record().SpotColorTable, L"Gone");
    list->ResetControl();
    EXPECT_EQ(0, list->GetSelectedOption());
    EXPECT_EQ(4, list->GetOptions().GetCount());
}

// Tables that are there but cannot be read leave the record's name chosen: committing keeps
// it, and only the user's "none" clears it.
TEST(ColorControls, SpotColorTablesThatCannotBeReadKeepTheRecordsName) {
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    extmodel tables;
    StoreTables(*bench, tables, {{0, L"Sky"}});
    testenv::LockedKey locked(HKEY_LOCAL_MACHINE, std::wstring(ORegistry::kDefaultBase) + L"\\" +
                                                      bench->Registry().GetPrinterName().str() +
                                                      L"\\Settings\\Spot Color\\Mapping Tables");
    ASSERT_TRUE(locked.Locked());
    wcscpy(bench->Record().SpotColorTable, L"Sky");
    bench->Start();
    auto* list = bench->Control<PropertyControl_SpotColorTable>();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(bench->Text(IDS_SPOT_COLOR_TABLE_NONE).ToUtf8() + "|Sky",
              controltest::Texts(list->GetOptions()));
    EXPECT_EQ(1, list->GetSelectedOption());
    ASSERT_TRUE(list->Commit());
    EXPECT_EQ("Sky", Name(bench->Record().SpotColorTable));
    list->ResetControl();
    EXPECT_EQ(1, list->GetSelectedOption()) << "the delayed initialisation alike";
    ControlBench::Choose(*list, 0);
    ASSERT_TRUE(list->Commit());
    EXPECT_EQ("", Name(bench->Record().SpotColorTable));
}

namespace {

using testenv::InstalledProfile;

// Commits both profile controls: the record's input and printer profile after it.
std::string CommittedProfiles(PrintPropertyControl& input, PrintPropertyControl& printer,
                              const extconfig& record) {
    EXPECT_TRUE(input.Commit());
    EXPECT_TRUE(printer.Commit());
    return Name(record.InputProfile) + "|" + Name(record.PrinterProfile);
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

}  // namespace

TEST(ColorControls, AnInstalledProfileIsListedSelectedInAnyCaseAndStoredByItsFileName) {
    InstalledProfile profile;
    ASSERT_TRUE(profile.Installed()) << GetLastError();

    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    extconfig& record = bench->Record();
    record.Flags |= extconfig::kFlagAllProfiles;
    record.ColorCorrectionMode = 1;
    wcscpy(record.InputProfile, Upper(profile.Name()).c_str());
    wcscpy(record.PrinterProfile, Upper(profile.Name()).c_str());
    bench->Start();
    auto* all = bench->Control<PropertyControl_EnumerateAllProfiles>();
    auto* input = bench->Control<PropertyControl_InputProfile>();
    auto* printer = bench->Control<PropertyControl_PrinterProfile>();
    ASSERT_TRUE(all && input && printer);
    EXPECT_TRUE(all->IsChecked());
    EXPECT_TRUE(input->IsEnabled());

    // Both profiles are listed, in the colour system's order.
    const ColorProfilesMap installed(0, true);
    ASSERT_EQ(installed.GetCount(), input->GetOptions().GetCount());
    ASSERT_GE(installed.GetCount(), 2);
    for (int i = 0; i < installed.GetCount(); ++i) {
        EXPECT_EQ(installed.GetProfile(i).displayText, input->GetOptions().GetItem(i).Text);
        EXPECT_EQ(installed.GetProfile(i).displayText, printer->GetOptions().GetItem(i + 1).Text);
    }

    // The record's name in other case selects the profile; a commit stores its file name.
    const int32_t inputChoice = input->GetSelectedOption();
    EXPECT_EQ(OString(profile.Name()), input->GetOptions().GetItem(inputChoice).Text);
    EXPECT_EQ(OString(profile.Name()),
              printer->GetOptions().GetItem(printer->GetSelectedOption()).Text);
    const std::string name = OString(profile.Name()).ToUtf8();
    EXPECT_EQ(name + "|" + name, CommittedProfiles(*input, *printer, record));

    // Enumeration off: the input list falls back to the sRGB item, the printer list to its
    // automatic choice; committing that stores "Automatic Selection".
    ControlBench::Choose(*all, false);
    ASSERT_TRUE(all->Commit(PrintPropertyControl::kCommitFinal));
    EXPECT_FALSE(record.Flags & extconfig::kFlagAllProfiles);
    ASSERT_EQ(1, input->GetOptions().GetCount());
    EXPECT_TRUE(input->GetOptions().GetItem(0).Text.EqualsNoCase(kSrgbProfileName));
    ASSERT_EQ(1, printer->GetOptions().GetCount());
    ASSERT_TRUE(printer->Commit());
    EXPECT_EQ("Automatic Selection", Name(record.PrinterProfile));
}

TEST(ColorControls, AutomaticSelectionSelectsTheFirstPrinterItemEitherWay) {
    InstalledProfile profile;
    ASSERT_TRUE(profile.Installed()) << GetLastError();
    for (bool enumerate : {false, true}) {
        SCOPED_TRACE(enumerate);
        auto bench = ControlBench::Shipped(L"Epson CW-C4000");
        extconfig& record = bench->Record();
        SetFlagBits(record.Flags, extconfig::kFlagAllProfiles, enumerate);
        wcscpy(record.PrinterProfile, L"Automatic Selection");
        bench->Start();
        auto* printer = bench->Control<PropertyControl_PrinterProfile>();
        ASSERT_NE(nullptr, printer);
        EXPECT_EQ(enumerate, printer->GetOptions().GetCount() > 2);
        EXPECT_EQ(0, printer->GetSelectedOption());
        ASSERT_TRUE(printer->Commit());
        EXPECT_EQ("Automatic Selection", Name(record.PrinterProfile));
    }
}

// A profile list the colour system refused holds only the automatic item; a commit then keeps
// the stored printer profile, and the list is made again at the next initialisation.
TEST(ColorControls, AProfileListThatCouldNotBeMadeKeepsTheStoredProfiles) {
    InstalledProfile profile;
    ASSERT_TRUE(profile.Installed()) << GetLastError();
    struct RefusedLists {
        RefusedLists() { ColorProfilesMap::SetListFailureForTest(ERROR_ACCESS_DENIED); }
        ~RefusedLists() { ColorProfilesMap::SetListFailureForTest(0); }
    };
    auto refused = std::make_unique<RefusedLists>();
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    extconfig& record = bench->Record();
    record.Flags |= extconfig::kFlagAllProfiles;
    wcscpy(record.InputProfile, profile.Name().c_str());
    wcscpy(record.PrinterProfile, profile.Name().c_str());
    bench->Start();
    auto* all = bench->Control<PropertyControl_EnumerateAllProfiles>();
    auto* input = bench->Control<PropertyControl_InputProfile>();
    auto* printer = bench->Control<PropertyControl_PrinterProfile>();
    ASSERT_TRUE(all && input && printer);
    EXPECT_EQ(0, input->GetOptions().GetCount());
    ASSERT_EQ(1, printer->GetOptions().GetCount());
    EXPECT_EQ(0, printer->GetSelectedOption());
    const std::string name = OString(profile.Name()).ToUtf8();
    EXPECT_EQ(name + "|" + name, CommittedProfiles(*input, *printer, record));

    // With enumeration off the list never wanted the profiles: its one item is the choice.
    ControlBench::Choose(*all, false);
    ASSERT_TRUE(all->Commit(PrintPropertyControl::kCommitFinal));
    ASSERT_TRUE(printer->Commit());
    EXPECT_EQ("Automatic Selection", Name(record.PrinterProfile));

    // Once the colour system lists again, so do the controls.
    refused.reset();
    wcscpy(record.PrinterProfile, profile.Name().c_str());
    ControlBench::Choose(*all, true);
    ASSERT_TRUE(all->Commit(PrintPropertyControl::kCommitFinal));
    EXPECT_GE(input->GetOptions().GetCount(), 2);
    EXPECT_EQ(OString(profile.Name()),
              printer->GetOptions().GetItem(printer->GetSelectedOption()).Text);
}
