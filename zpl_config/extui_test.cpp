// The UI data object against a memory sink: pages, memory locations, the objects it keeps,
// control registration, which printer actions it offers and what each one writes or opens,
// the heat-rate and media-feed jobs, and the font-download rules with the region choice of
// the default optional font.
#include "extui_test_support.h"

#include "PageProcedures.h"
#include "PrinterActions.h"
#include "PrinterQuery.h"
#include "ZplSettings.h"
#include "extconfig.h"
#include "extmodel.h"

#include "DialogService.h"
#include "DriverSettings.h"
#include "FrameworkDialogs.h"
#include "LocaleInfo.h"
#include "OptionalFontManager.h"
#include "PrinterContextManagers.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace uitest;

namespace {

const char kTestModels[] = R"({
  "ABE Printer": {"Model": {}, "Features": {"~Memory.Options": ["A", "B", "E"]}},
  "ESC 7500": {"Model": {}, "Features": {"~Language.ESCLabel": true}},
  "RFID Gen2": {"Model": {"RFID": true}, "RFID": {"Capabilities": 131072}},
  "RFID Other": {"Model": {"RFID": true}, "RFID": {"Capabilities": 2048}},
  "DOS Names": {"Model": {"~DownloadFont.DOSFileName": true}, "Features": {}},
  "TTF Names": {"Model": {"~Font.Extension.FNT": false}, "Features": {}},
  "Fonts": {"Model": {}, "Features": {"~PossibleInstalledOptions.Fonts": true},
            "FontGroups": {"Printer": {"Swiss Unicode": {"Description": "Swiss 721 Unicode",
              "Type": "TrueType", "CharacterSet": "Unicode", "FileName": "TT0003M_.TTF",
              "~FontGroup": "UnicodeFonts", "Location": "E:"}}}}})";

std::shared_ptr<const ModelDatabase> TestModels() {
    static std::shared_ptr<const ModelDatabase> db = Inline(kTestModels);
    return db;
}

// Records the dialogs, sheets and boxes asked for; answers boxes with a chosen button.
class DialogRecorder {
public:
    explicit DialogRecorder(int boxAnswer = IDOK) {
        DialogService::SetDialogHost([this](const DialogService::DialogRequest& r) {
            dialogs.push_back(r);
            if (onDialog)
                onDialog(r);
            return INT_PTR(IDOK);
        });
        DialogService::SetSheetHost([this](const DialogService::SheetRequest& r) {
            sheets.push_back(r);
            return INT_PTR(IDOK);
        });
        DialogService::SetBoxHost([this, boxAnswer](const DialogService::BoxRequest& r) {
            boxes.push_back(r);
            return boxAnswer;
        });
    }
    ~DialogRecorder() {
        DialogService::SetDialogHost(nullptr);
        DialogService::SetSheetHost(nullptr);
        DialogService::SetBoxHost(nullptr);
    }
    std::vector<DialogService::DialogRequest> dialogs;
    std::vector<DialogService::SheetRequest> sheets;
    std::vector<DialogService::BoxRequest> boxes;
    std::function<void(const DialogService::DialogRequest&)> onDialog;
};

// A page that claims a window (the box host answers before any window is used).
class WindowedPage : public prtpage {
public:
    explicit WindowedPage(prtui* ui) : prtpage(ui) { m_hwnd = reinterpret_cast<HWND>(1); }
};

// The user locale's country and code page, as the seam gives them.
class FakeLocale {
public:
    FakeLocale(const wchar_t* country, int codePage) {
        LocaleInfo::SetSource([country, codePage](LCTYPE type, int) {
            return type == LOCALE_SISO3166CTRYNAME ? OString(country) : OString::FromInt(codePage);
        });
    }
    ~FakeLocale() { LocaleInfo::SetSource(nullptr); }
};

extconfig* Record(TestUi& t) {
    return static_cast<extconfig*>(t.ui->GetConfig());
}

}  // namespace

// --- the object and its pages -----------------------------------------------------------

TEST(ExtUi, AddsTheStockAndOptionsPagesOfItsDialectOnlyWhenAskedFor) {
    const struct {
        const wchar_t* model;
        const wchar_t* stock;
        DLGPROC stockProc;
        const wchar_t* options;
        DLGPROC optionsProc;
    } cases[] = {
        {L"QZ Default ZPL", L"PAGE_STOCK", pageprocs::ppStock(), L"PAGE_OPTIONS",
         pageprocs::ppOptions()},
        {L"Citizen CPLZ 203", L"PAGE_STOCK", pageprocs::ppStock(), L"PAGE_OPTIONS_CITIZEN",
         pageprocs::ppOptions_Citizen()},
        {L"Epson CW-C6000", L"PAGE_STOCK_EPSON_CWC6XXX", pageprocs::ppStockEpsonCWC6XXX(),
         L"PAGE_OPTIONS_EPSON_ESC", pageprocs::ppOptions_EpsonESC()},
        {L"Epson CW-C4000", L"PAGE_STOCK_EPSON_CWC6XXX", pageprocs::ppStockEpsonCWC6XXX(),
         L"PAGE_OPTIONS_EPSON_ESC", pageprocs::ppOptions_EpsonESC()},
        {L"ESC 7500", L"PAGE_STOCK_EPSON_7500", pageprocs::ppStockEpsonESC(),
         L"PAGE_OPTIONS_EPSON_ESC", pageprocs::ppOptions_EpsonESC()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OString(c.model).ToUtf8());
        MemorySpooler sink;
        TestUi t(c.model, &sink, L"USB001",
                 OString(c.model) == L"ESC 7500" ? TestModels() : nullptr);
        EXPECT_EQ(0u, t.ui->AddPages(1, 0));
        EXPECT_TRUE(t.ui->GetPages().empty());
        EXPECT_EQ(2u, t.ui->AddPages(2 | 1, 0));
        ASSERT_EQ(2u, t.ui->GetPages().size());
        EXPECT_EQ(OString(c.stock), t.ui->GetPages()[0].Template);
        EXPECT_EQ(c.stockProc, t.ui->GetPages()[0].Procedure);
        EXPECT_EQ(OString(c.options), t.ui->GetPages()[1].Template);
        EXPECT_EQ(c.optionsProc, t.ui->GetPages()[1].Procedure);
    }
}

TEST(ExtUi, MemoryLocationsFollowTheModelsOptionsWithTheirTexts) {
    MemorySpooler sink;
    TestUi t(L"ABE Printer", &sink, L"USB001", TestModels());
    MemoryLocations record;
    t.ui->GetMemoryLocations(record);
    EXPECT_EQ((std::vector<int32_t>{8192, 0, 999, 0, 999}),
              std::vector<int32_t>(record.Values, record.Values + 5));
    // The model's drives, then RAM.
    EXPECT_EQ((std::vector<int32_t>{'A', 'B', 'E', 'R'}), record.CacheLetters);
    EXPECT_EQ(record.CacheLetters, record.StorageLetters);
    const char texts[] = "Memory Card A,Memory Card B,Flash Memory,RAM";
    EXPECT_EQ(texts, record.CacheTexts.Join(L",").ToUtf8());
    EXPECT_EQ(texts, record.StorageTexts.Join(L",").ToUtf8());
}

namespace {
// The callback table the base holds.
class TableUi : public extui {
public:
    const DriverConfigCallbacks* Table() const { return m_configFunctions; }
};
}  // namespace

TEST(ExtUi, KeepsItsFirstFileSystemAndCallbackTable) {
    MemorySpooler sink;
    TestUi t(L"QZ Default ZPL", &sink);
    FileSystem* fs = t.ui->GetPrinterFileSystem();
    ASSERT_NE(nullptr, fs);
    EXPECT_EQ(fs, t.ui->GetPrinterFileSystem());
    EXPECT_NE(nullptr, t.ui->GetConfig());  // made through the published table at init
    EXPECT_EQ(&t.ui->GetCommandStream(), t.ui->GetStream());

    TableUi ui;
    ui.InitConfigFunctions();
    const DriverConfigCallbacks* first = ui.Table();
    ASSERT_NE(nullptr, first);
    DriverConfigFunctions expected{};
    GetDriverConfigDependencies(&expected);
    EXPECT_EQ(expected.Create, first->Create);
    EXPECT_EQ(expected.Free, first->Free);
    EXPECT_EQ(expected.Reset, first->Reset);
    EXPECT_EQ(expected.Validate, first->Validate);
    EXPECT_EQ(expected.GetSize, first->GetSize);
    ui.InitConfigFunctions();
    EXPECT_EQ(first, ui.Table());
}

TEST(ExtUi, RegisteringControlsFillsTheDriverObjectsAndResetsTheRecordInModeTwo) {
    MemorySpooler sink;
    TestUi t(L"QZ Default ZPL", &sink);
    EXPECT_EQ(nullptr, t.ui->GetConfiguration());
    const PropertyControlBlock& block = t.ui->GetControls();
    const void* const* entries = reinterpret_cast<const void* const*>(&block);
    for (unsigned i = 0; i < kPropertyControlCount; ++i)
        EXPECT_EQ(nullptr, entries[i]) << i;

    const int32_t defaultDarkness = Record(t)->DarknessLevelRelative;
    Record(t)->DarknessLevelRelative = defaultDarkness + 7;
    t.ui->RegisterPropertyControls(0);
    EXPECT_EQ(defaultDarkness + 7, Record(t)->DarknessLevelRelative);
    Configuration* first = t.ui->GetConfiguration();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(t.ui->GetModel(), t.ui->GetDriverObjects().GetExtModel());
    EXPECT_EQ(t.ui.get(), t.ui->GetDriverObjects().GetPrtUi());
    EXPECT_EQ(t.Registry().GetPrinterName(),
              t.ui->GetDriverObjects().GetRegistry().GetPrinterName());

    t.ui->RegisterPropertyControls(extui::kRegisterResetRecord);
    EXPECT_EQ(defaultDarkness, Record(t)->DarknessLevelRelative);
    EXPECT_NE(nullptr, t.ui->GetConfiguration());
}

// --- which actions are offered ----------------------------------------------------------

TEST(ExtUiActions, TheShippedModelsAreOfferedTheirActionsWithTheirFlags) {
    const wchar_t* const models[] = {
        L"QZ Default ZPL", L"QZ RV300",         L"QZ Industrial 300 RFID", L"QZ Kiosk 203",
        L"Argox PPLZ 203", L"Citizen CPLZ 203", L"Godex GZPL 203",         L"Korrand ZPL 203",
        L"HPRT ZPL 203",   L"Gprinter ZPL 203", L"Epson CW-C4000",         L"Epson CW-C6000"};
    const struct {
        uint32_t action;
        uint32_t answers[12];  // in the order of models; 0 is the base's answer
    } table[] = {
        {PA_CUT, {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1}},
        {PA_FEED, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {PA_RESET, {17, 17, 17, 17, 17, 17, 17, 17, 17, 0, 17, 17}},
        {PA_FACTORY_DEFAULTS, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {PA_CALIBRATE, {17, 17, 17, 17, 17, 17, 17, 17, 17, 0, 17, 17}},
        {PA_PRINT_CONFIGURATION, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {PA_MEMORY, {0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {PA_RFID_OPTIONS, {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {PA_INFORMATION, {35, 35, 35, 35, 35, 35, 35, 35, 35, 0, 35, 35}},
        {PA_CONFIGURE, {19, 19, 19, 0, 0, 19, 19, 0, 0, 0, 19, 19}},
        {PA_LIST_ALL_FILES, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {PA_LIST_FONTS, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {PA_LIST_FORMATS, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {PA_LIST_GRAPHICS, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {PA_LIST_RESIDENT_FONTS, {1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1}},
        {PA_LIST_RESIDENT_BARCODES, {1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1}},
        {PA_SENSOR_GRAPH, {17, 17, 17, 17, 0, 17, 0, 0, 17, 0, 0, 0}},
        {PA_SET_LABEL_LENGTH, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
        {PA_SETUP_CUTTER, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {PA_COMMUNICATIONS_DIAGNOSTICS, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {PA_PRINTER_OPTIONS, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {PA_HEAT_RATE_ADJUSTMENT, {0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {PA_SENSOR_ADJUSTMENT, {0, 0, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0}},
        {PA_POWER_MANAGEMENT, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {PA_ACTION_1025, {35, 35, 35, 35, 35, 35, 0, 0, 35, 0, 35, 35}},
        {PA_ARGOX_CUTTER_SETUP, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {PA_SAVE_SETTINGS, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {PA_NOZZLE_CHECK, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {PA_CLEAN_HEAD, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1}},
        {PA_PRINT_SPOT_COLOR_SAMPLES, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {PA_SET_CUTTER_TYPE, {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    static_assert(sizeof(table) / sizeof(table[0]) == 31, "every action the module answers");
    for (size_t m = 0; m < 12; ++m) {
        MemorySpooler sink;  // a port that answers queries
        TestUi t(models[m], &sink);
        Record(t)->FeedMode = extconfig::kFeedCut;
        for (const auto& row : table)
            EXPECT_EQ(row.answers[m], t.ui->PrinterActionSupported(t.page.get(), row.action))
                << OString(models[m]).ToUtf8() << " action " << row.action;
    }
}

TEST(ExtUiActions, CuttingAndConfiguringDependOnTheRecordAndThePort) {
    MemorySpooler sink;
    TestUi cutter(L"QZ RV300", &sink);
    Record(cutter)->FeedMode = -1;
    EXPECT_EQ(0u, cutter.ui->PrinterActionSupported(cutter.page.get(), PA_CUT));
    Record(cutter)->FeedMode = extconfig::kFeedCut;
    EXPECT_EQ(1u, cutter.ui->PrinterActionSupported(cutter.page.get(), PA_CUT));
    EXPECT_EQ(0u, cutter.ui->PrinterActionSupported(nullptr, PA_CUT));  // no record to read

    TestUi unreadable(L"Epson CW-C6000", nullptr, L"USB001");
    EXPECT_EQ(0u, unreadable.ui->PrinterActionSupported(unreadable.page.get(), PA_CONFIGURE));
}

// --- what the actions write -----------------------------------------------------------------

TEST(ExtUiActions, EveryJobActionWritesItsGoldenJob) {
    for (const JobCase& c : JobCases()) {
        SCOPED_TRACE(c.what);
        MemorySpooler sink;
        TestUi t(c.model, &sink, L"USB001", DatabaseFor(c.model));
        if (c.controlPrefix)
            ZplSettings(t.Registry()).SetControlPrefix(static_cast<uint8_t>(c.controlPrefix));
        t.ui->PrinterAction(nullptr, c.action);
        ASSERT_EQ(1u, sink.Jobs().size());
        EXPECT_EQ(c.jobName, sink.Jobs()[0].Name.ToUtf8());
        EXPECT_EQ(c.bytes, sink.Jobs()[0].Bytes);
        const auto& actions = t.ui->GetCommandStream().GetCacheActions();
        ASSERT_EQ(c.cacheActions.size(), actions.size());
        for (size_t i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(c.cacheActions[i].Kind, actions[i].Kind);
            EXPECT_EQ(c.cacheActions[i].Value, actions[i].Value);
        }
    }
}

TEST(ExtUiActions, TheCutterSetupsLanguageSetvarGoesOnlyWithAJobOfItsDialog) {
    const std::string setvar = "! U1 setvar \"device.languages\" \"zpl\"\r\n";
    for (const bool dialogSends : {false, true}) {
        SCOPED_TRACE(dialogSends ? "the dialog sends a job" : "the dialog sends nothing");
        DialogRecorder recorder;
        MemorySpooler sink;
        TestUi t(L"Setvar ZPL", &sink, L"USB001", DatabaseFor(L"Setvar ZPL"));
        recorder.onDialog = [&](const DialogService::DialogRequest&) {
            if (!dialogSends)
                return;
            extstream& stream = t.ui->GetCommandStream();
            stream.StartJob(L"Cutter", 0);
            stream << "^XA^MMC^XZ";
            stream.EndJob();
        };
        t.ui->PrinterAction(t.page.get(), PA_SETUP_CUTTER);
        ASSERT_EQ(1u, recorder.dialogs.size());
        ASSERT_EQ(dialogSends ? 1u : 0u, sink.Jobs().size());
        if (dialogSends) {
            EXPECT_EQ(setvar + "^XA^MMC^XZ", sink.Jobs()[0].Bytes);
        }
        t.ui->PrinterAction(nullptr, PA_CALIBRATE);
        ASSERT_FALSE(sink.Jobs().empty());
        EXPECT_EQ(setvar + "~JC", sink.Jobs().back().Bytes) << "one setvar, its own";
    }
}

TEST(ExtUiActions, ErasingActionsAskFirstOnAPageWithAWindow) {
    const struct {
        uint32_t action;
        int answer;
        bool sends;
    } cases[] = {
        {PA_RESET, IDNO, false},
        {PA_RESET, IDYES, true},
        {PA_FACTORY_DEFAULTS, IDNO, false},
        {PA_FACTORY_DEFAULTS, IDYES, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action * 10 + c.answer);
        DialogRecorder recorder(c.answer);
        MemorySpooler sink;
        TestUi t(L"QZ Default ZPL", &sink);
        WindowedPage page(t.ui.get());
        t.ui->PrinterAction(&page, c.action);
        ASSERT_EQ(1u, recorder.boxes.size());
        EXPECT_EQ(UINT(MB_YESNO), recorder.boxes[0].Flags & MB_TYPEMASK);
        EXPECT_EQ(t.ui->PrinterActionName(c.action), recorder.boxes[0].Caption);
        EXPECT_EQ(c.sends ? 1u : 0u, sink.Jobs().size());
        EXPECT_EQ(c.sends && c.action == PA_RESET ? 1u : 0u,
                  t.ui->GetCommandStream().GetCacheActions().size());
    }
    // A page without a window (device access) runs the action as asked.
    DialogRecorder recorder(IDNO);
    MemorySpooler sink;
    TestUi t(L"QZ Default ZPL", &sink);
    t.ui->PrinterAction(t.page.get(), PA_FACTORY_DEFAULTS);
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_EQ(1u, sink.Jobs().size());
}

TEST(ExtUiActions, DialogActionsOpenTheirTemplateWithItsProcedure) {
    const struct {
        const wchar_t* model;
        uint32_t action;
        const wchar_t* templateName;
        DLGPROC procedure;
    } cases[] = {
        {L"QZ Default ZPL", PA_MEMORY, L"DLG_MEMORYFORMAT", pageprocs::ppMemoryFormat()},
        {L"QZ Default ZPL", PA_INFORMATION, L"*:^INFORMATION", pageprocs::ppPrinterInformation()},
        {L"QZ Default ZPL", PA_CONFIGURE, L"DLG_CONFIGURE", pageprocs::ppConfigurePrinter()},
        {L"QZ Default ZPL", PA_PRINTER_OPTIONS, L"DLG_PRINTEROPTIONS",
         pageprocs::ppPrinterOptions()},
        {L"Epson CW-C6000", PA_PRINTER_OPTIONS, L"DLG_EPSON_PRINTEROPTIONS",
         pageprocs::ppEpsonPrinterOptions()},
        {L"QZ Default ZPL", PA_HEAT_RATE_ADJUSTMENT, L"*:TOOLS/^CONFIGURE/DLG_HEATRATEADJUSTMENT",
         &ppHeatRateAdjustment::WinProc},
        {L"Citizen CPLZ 203", PA_SENSOR_ADJUSTMENT, L"*:TOOLS/^CONFIGURE/DLG_SENSORADJUSTMENT",
         &ppSensorAdjustment::WinProc},
        {L"QZ Default ZPL", PA_POWER_MANAGEMENT, L"DLG_POWERMANAGEMENT",
         pageprocs::ppPowerManagement()},
        {L"Argox PPLZ 203", PA_ARGOX_CUTTER_SETUP, L"ARGOX:CUTTER_SETUP",
         &ppCutterSetup_Argox::WinProc},
        {L"Epson CW-C4000", PA_CLEAN_HEAD, L"DLG_CLEANPRINTHEAD", pageprocs::ppCleanPrintHead()},
        {L"Epson CW-C6000", PA_PRINT_SPOT_COLOR_SAMPLES, L"DLG_EPSON_PRINT_SAMPLES",
         pageprocs::ppEpsonPrintSpotColorSamples()},
        {L"QZ Industrial 300 RFID", PA_SET_CUTTER_TYPE, L"*:TOOLS/^CONFIGURE/DLG_SETCUTTERTYPE",
         &ppSetCutterType::WinProc},
        {L"QZ Industrial 300 RFID", PA_SETUP_CUTTER, L"*:TOOLS/^CONFIGURE/DLG_SETCUTTERTYPE",
         &ppSetCutterType::WinProc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OString(c.model).ToUtf8() + " " + std::to_string(c.action));
        DialogRecorder recorder;
        MemorySpooler sink;
        TestUi t(c.model, &sink);
        t.ui->PrinterAction(t.page.get(), c.action);
        ASSERT_EQ(1u, recorder.dialogs.size());
        EXPECT_EQ(OString(c.templateName), recorder.dialogs[0].Template);
        EXPECT_EQ(c.procedure, recorder.dialogs[0].Procedure);
        EXPECT_TRUE(sink.Jobs().empty());
    }
    // Without a page (device access) the dialog opens all the same.
    DialogRecorder recorder;
    MemorySpooler sink;
    TestUi t(L"QZ Default ZPL", &sink);
    t.ui->PrinterAction(nullptr, PA_INFORMATION);
    EXPECT_EQ(1u, recorder.dialogs.size());
}

TEST(ExtUiActions, TheSpotColourSampleDialogSeesTheGreyReferenceWhileItIsOpen) {
    DialogRecorder recorder;
    MemorySpooler sink;
    TestUi t(L"Epson CW-C6000", &sink);
    std::vector<int> during;
    bool present = false;
    recorder.onDialog = [&](const DialogService::DialogRequest&) {
        uintptr_t address = 0;
        present = t.ui->GetUserData(L"ReferenceColor", address);
        if (present && address) {
            const uint8_t* color = reinterpret_cast<const uint8_t*>(address);
            during.assign(color, color + 3);
        }
    };
    t.ui->PrinterAction(t.page.get(), PA_PRINT_SPOT_COLOR_SAMPLES);
    EXPECT_TRUE(present);
    EXPECT_EQ((std::vector<int>{127, 127, 127}), during);
    uintptr_t after = 0;
    EXPECT_FALSE(t.ui->GetUserData(L"ReferenceColor", after));
}

TEST(ExtUiActions, TheRfidSheetHasTheGen2PageOnlyForGen2Tags) {
    const struct {
        const wchar_t* model;
        size_t pages;
    } cases[] = {{L"RFID Gen2", 3}, {L"RFID Other", 2}};
    for (const auto& c : cases) {
        DialogRecorder recorder;
        MemorySpooler sink;
        TestUi t(c.model, &sink, L"USB001", TestModels());
        t.ui->PrinterAction(t.page.get(), PA_RFID_OPTIONS);
        ASSERT_EQ(1u, recorder.sheets.size());
        const auto& sheet = recorder.sheets[0];
        EXPECT_EQ("RFID Options", sheet.Caption.ToUtf8());
        EXPECT_EQ(1u, sheet.Options);
        ASSERT_EQ(c.pages, sheet.Pages.size());
        EXPECT_EQ(OString(L"RFIDOPTIONS_GENERAL"), sheet.Pages[0].Template);
        EXPECT_EQ(OString(L"RFIDOPTIONS_ERRORHANDLING"), sheet.Pages[1].Template);
        EXPECT_EQ(pageprocs::ppRFIDOptions(), sheet.Pages[1].Procedure);
        if (c.pages == 3) {
            EXPECT_EQ(OString(L"*:RFID_OPTIONS/^EPC_GEN2"), sheet.Pages[2].Template);
            EXPECT_EQ(&ppEPCGen2::WinProc, sheet.Pages[2].Procedure);
        }
    }
}

TEST(ExtUiActions, SensorAdjustmentStoresDefaultsOnlyWhereNoLevelIsStored) {
    DialogRecorder recorder;
    MemorySpooler sink;
    TestUi t(L"Citizen CPLZ 203", &sink);
    ZplSettings settings(t.Registry());
    settings.SetSeeThroughSensorLevel(L"2.25");
    t.ui->PrinterAction(t.page.get(), PA_SENSOR_ADJUSTMENT);
    EXPECT_EQ("2.25", settings.SeeThroughSensorLevel().ToUtf8());
    EXPECT_EQ("1.5", settings.ReflectSensorLevel().ToUtf8());
    EXPECT_EQ(1u, recorder.dialogs.size());
}

TEST(ExtUiActions, EscLabelConfigurationOpensTheMediaDialogInsideItsJob) {
    const struct {
        const wchar_t* model;
        const char* query;
        const wchar_t* templateName;
    } cases[] = {
        {L"Epson CW-C6000", kEscLabelMediaQueries[1], L"DLG_EPSON_CONFIGURE_MEDIA"},
        {L"Epson CW-C4000", kEscLabelMediaQueries[0], L"DLG_EPSON_CONFIGURE_MEDIA_CWC4XXX"},
    };
    for (const auto& c : cases) {
        DialogRecorder recorder;
        MemorySpooler sink;
        const std::string reply = "\x02^S(CLM,D,x^S(CWR,P,N\x03\r\n";
        sink.SetReply(c.query, reply);
        TestUi t(c.model, &sink);
        bool jobOpen = false;
        recorder.onDialog = [&](const DialogService::DialogRequest&) {
            jobOpen = t.ui->GetCommandStream().IsJobOpen();
        };
        t.ui->PrinterAction(t.page.get(), PA_CONFIGURE);
        ASSERT_EQ(1u, recorder.dialogs.size());
        EXPECT_EQ(OString(c.templateName), recorder.dialogs[0].Template);
        EXPECT_EQ(pageprocs::ppConfigureMedia_EpsonESC(), recorder.dialogs[0].Procedure);
        EXPECT_TRUE(jobOpen);
        EXPECT_FALSE(t.ui->GetCommandStream().IsJobOpen());
        EXPECT_EQ(2u, sink.Requests().size());  // asked twice
        ASSERT_NE(nullptr, t.ui->GetConfiguration());
        EXPECT_EQ(reply, t.ui->GetConfiguration()->GetReply());
        EXPECT_TRUE(recorder.boxes.empty());
    }
}

TEST(ExtUiActions, AFailingMediaQueryShowsItsMessageAndOpensNothing) {
    DialogRecorder recorder;
    MemorySpooler sink;
    sink.SetUnreachable(true);
    TestUi t(L"Epson CW-C6000", &sink);
    t.ui->PrinterAction(t.page.get(), PA_CONFIGURE);
    EXPECT_TRUE(recorder.dialogs.empty());
    ASSERT_EQ(1u, recorder.boxes.size());
    EXPECT_EQ(t.ui->GetString(10622), recorder.boxes[0].Text);
    EXPECT_EQ(t.ui->GetString(10611), recorder.boxes[0].Caption);
    EXPECT_EQ(UINT(MB_ICONERROR), recorder.boxes[0].Flags & MB_ICONMASK);
    EXPECT_TRUE(sink.Jobs().empty());
}

TEST(ExtUiActions, EscLabelOnlyActionsDoNothingElsewhere) {
    for (uint32_t action : {uint32_t(PA_NOZZLE_CHECK), uint32_t(PA_CLEAN_HEAD)}) {
        DialogRecorder recorder;
        MemorySpooler sink;
        TestUi t(L"QZ Default ZPL", &sink);
        t.ui->PrinterAction(t.page.get(), action);
        EXPECT_TRUE(sink.Jobs().empty());
        EXPECT_TRUE(recorder.dialogs.empty());
    }
}

// --- the heat-rate and media-feed jobs ------------------------------------------------------

namespace {
HeatRateAdjustment HeatRecord(const wchar_t* name, const wchar_t* a, const wchar_t* b,
                              const wchar_t* c, const wchar_t* d) {
    HeatRateAdjustment r;
    r.Name = name;
    const wchar_t* texts[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        r.Edits[i].SetText(texts[i]);
        r.Values[i] = OString(texts[i]).ToInt();
    }
    return r;
}
}  // namespace

TEST(ExtUiJobs, HeatRateWritesItsLinesAndStoresTheValuesWithAndWithoutThermalTransfer) {
    const struct {
        const wchar_t* model;
        std::string bytes;
        bool tt;
    } cases[] = {
        {L"QZ Default ZPL",
         "~!!\r\nDT HOT HEATRATE ADJUST:10\t%\r\nDT COLD HEATRATE ADJUST:-5\t%\r\n"
         "TT HOT HEATRATE ADJUST:+3\t%\r\nTT COLD HEATRATE ADJUST:0\t%\r\nEND\r\n",
         true},
        {L"QZ Kiosk 203",
         "~!!\r\nDT HOT HEATRATE ADJUST:10\t%\r\nDT COLD HEATRATE ADJUST:-5\t%\r\nEND\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OString(c.model).ToUtf8());
        MemorySpooler sink;
        TestUi t(c.model, &sink);
        EXPECT_TRUE(t.ui->SendHeatRateAdjustment(HeatRecord(L"Label", L"10", L"-5", L"+3", L"0")));
        ASSERT_EQ(1u, sink.Jobs().size());
        EXPECT_EQ("Heat Rate Adjustment", sink.Jobs()[0].Name.ToUtf8());
        EXPECT_EQ(c.bytes, sink.Jobs()[0].Bytes);
        ZplSettings s(t.Registry());
        EXPECT_EQ(10, s.HeatRate(L"Label", false, true, 99));
        EXPECT_EQ(-5, s.HeatRate(L"Label", false, false, 99));
        EXPECT_EQ(c.tt ? 3 : 99, s.HeatRate(L"Label", true, true, 99));
        EXPECT_EQ(c.tt ? 0 : 99, s.HeatRate(L"Label", true, false, 99));
    }
}

TEST(ExtUiJobs, HeatRateRefusesTextsThatAreNotNumbersAndNamesThatLeaveTheKey) {
    const struct {
        const char* what;
        HeatRateAdjustment record;
    } cases[] = {
        {"commands typed into a box", HeatRecord(L"Label", L"1\r\nEND\r\n~JR", L"0", L"0", L"0")},
        {"letters", HeatRecord(L"Label", L"0", L"12a", L"0", L"0")},
        {"an empty box", HeatRecord(L"Label", L"0", L"0", L"", L"0")},
        {"a lone sign", HeatRecord(L"Label", L"0", L"0", L"0", L"-")},
        {"two signs", HeatRecord(L"Label", L"--1", L"0", L"0", L"0")},
        {"a slash in the name", HeatRecord(L"a/b", L"0", L"0", L"0", L"0")},
        {"a backslash in the name", HeatRecord(L"..\\b", L"0", L"0", L"0", L"0")},
        {"a colon in the name", HeatRecord(L"Settings:x", L"0", L"0", L"0", L"0")},
        {"a control character in the name", HeatRecord(L"a\nb", L"0", L"0", L"0", L"0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySpooler sink;
        TestUi t(L"QZ Default ZPL", &sink);
        EXPECT_FALSE(t.ui->SendHeatRateAdjustment(c.record));
        EXPECT_TRUE(sink.Jobs().empty());
        EXPECT_EQ(99, ZplSettings(t.Registry()).HeatRate(L"Label", false, true, 99));
    }
}

TEST(ExtUiJobs, MediaFeedSendsTheStoredOptionsUnlessRestrictedOrEscLabel) {
    const struct {
        const wchar_t* model;
        uint32_t powerUp, headClose;
        bool restricted;
        std::string bytes;  // empty: no job
    } cases[] = {
        {L"QZ Default ZPL", 2, 0, false, "^XA\r\n^JUR^MFL,F^JUS\r\n^XZ\r\n"},
        {L"QZ Default ZPL", 1, 3, false, "^XA\r\n^JUR^MFN,C^JUS\r\n^XZ\r\n"},
        {L"QZ Default ZPL", 2, 0, true, ""},
        {L"Epson CW-C6000", 2, 0, false, ""},
    };
    for (const auto& c : cases) {
        MemorySpooler sink;
        TestUi t(c.model, &sink);
        ZplSettings settings(t.Registry());
        settings.SetMediaFeedPowerUp(c.powerUp);
        settings.SetMediaFeedHeadClose(c.headClose);
        t.ui->SetRestricted(c.restricted);
        EXPECT_TRUE(t.ui->SendMediaFeedConfiguration());
        if (c.bytes.empty()) {
            EXPECT_TRUE(sink.Jobs().empty());
            continue;
        }
        ASSERT_EQ(1u, sink.Jobs().size());
        EXPECT_EQ("Configuration", sink.Jobs()[0].Name.ToUtf8());
        EXPECT_EQ(c.bytes, sink.Jobs()[0].Bytes);
    }
}

// --- font-download rules ------------------------------------------------------------------

TEST(ExtUiFonts, DownloadNamesAreCheckedAndGetTheirExtensionAndLocation) {
    const struct {
        const wchar_t* model;
        uint32_t kind;
        const wchar_t* name;
        bool ok;
        const char* fileName;
        const char* fullPath;
    } cases[] = {
        {L"QZ Default ZPL", 1, L"abc.ttf", true, "ABC.FNT", "E:ABC.FNT"},
        {L"QZ Default ZPL", 0, L"  font1 ", true, "FONT1.FNT", "E:FONT1.FNT"},
        {L"QZ Default ZPL", 0, L"ab.c.ttf", true, "AB.FNT", "E:AB.FNT"},
        {L"QZ Default ZPL", 0, L"ABCDEFGH", true, "ABCDEFGH.FNT", "E:ABCDEFGH.FNT"},
        {L"QZ Default ZPL", 0, L"ABCDEFGHI", false, "", ""},
        {L"Korrand ZPL 203", 0, L"ABCDEFGHI", true, "ABCDEFGHI.FNT", "E:ABCDEFGHI.FNT"},
        {L"QZ Default ZPL", 0, L"A_B", false, "", ""},
        {L"Korrand ZPL 203", 0, L"a_b", true, "A_B.FNT", "E:A_B.FNT"},
        {L"Korrand ZPL 203", 0, L"ABCDEFGHIJKLMNOPQRSTU", false, "", ""},
        {L"QZ Default ZPL", 0, L"", false, "", ""},
        {L"QZ Default ZPL", 0, L".ttf", false, "", ""},
        {L"QZ Default ZPL", 0, L"a-b", false, "", ""},
        {L"Epson CW-C6000", 0, L"abc", true, "ABC.TTF", "E:ABC.TTF"},
        {L"TTF Names", 1, L"abc", true, "ABC.TTF", "E:ABC.TTF"},
        {L"TTF Names", 0, L"abc", true, "ABC.FNT", "E:ABC.FNT"},
        {L"DOS Names", 0, L"a-b", true, "a-b.FNT", "E:a-b.FNT"},
        {L"DOS Names", 0, L"a*b", false, "", ""},
        {L"DOS Names", 0, L"a|b", false, "", ""},
        {L"DOS Names", 0, L"a\"b", false, "", ""},
        {L"DOS Names", 0, L"a?b", false, "", ""},
        {L"DOS Names", 0, L"a^b", false, "", ""},  // a command prefix
        {L"DOS Names", 0, L"a~b", false, "", ""},
        {L"DOS Names", 0, L"a,b", false, "", ""},  // a parameter separator
        {L"DOS Names", 0,
         L"a\x01"
         L"b",
         false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OString(c.model).ToUtf8() + " \"" + OString(c.name).ToUtf8() + "\"");
        MemorySpooler sink;
        const bool inline_ = OString(c.model).EndsWith(L"Names");
        TestUi t(c.model, &sink, L"USB001", inline_ ? TestModels() : nullptr);
        FontDownloadValidateParameters p;
        p.FontKind = c.kind;
        p.Location = L'E';
        p.FileName = c.name;
        EXPECT_EQ(c.ok, t.ui->FontDownload_ValidateName(p));
        if (c.ok) {
            EXPECT_EQ(c.fileName, p.FileName.ToUtf8());
            EXPECT_EQ(c.fullPath, p.FullPath.ToUtf8());
        } else {
            EXPECT_EQ(OString(c.name), p.FileName);
        }
    }
}

TEST(ExtUiFonts, DownloadParametersCutTheNameOrExplainTheLimit) {
    const struct {
        const wchar_t* model;
        const wchar_t* name;
        bool ok;
        const char* fileName;
        const char* fullPath;
        const char* message;
    } cases[] = {
        {L"QZ Default ZPL", L"abc.ttf", true, "abc", "R:abc", ""},
        {L"QZ Default ZPL", L"ABCDEFGHI", false, "ABCDEFGHI", "",
         "The file name must have 1 to 8 characters."},
        {L"Korrand ZPL 203", L"ABCDEFGHI", true, "ABCDEFGHI", "R:ABCDEFGHI", ""},
        {L"Korrand ZPL 203", L"ABCDEFGHIJKLMNOPQRSTUV", false, "ABCDEFGHIJKLMNOPQRSTUV", "",
         "The file name must have 1 to 20 characters."},
        {L"QZ Default ZPL", L"a~b", false, "a~b", "", "The file name must have 1 to 8 characters."},
        {L"QZ Default ZPL", L"E:*", false, "E:*", "", "The file name must have 1 to 8 characters."},
        {L"QZ Default ZPL", L"a\\b", false, "a\\b", "",
         "The file name must have 1 to 8 characters."},
        {L"QZ Default ZPL", L"caf\u00e9", false, "caf\xc3\xa9", "",
         "The file name must have 1 to 8 characters."},
        {L"Argox PPLZ 203", L"any long name.ttf", true, "any long name.ttf", "", ""},
        {L"Argox PPLZ 203", L"a^XZ", false, "a^XZ", "",
         "The file name must have 1 to 8 characters."},
        {L"Argox PPLZ 203", L"a\r\nb", false, "a\r\nb", "",
         "The file name must have 1 to 8 characters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OString(c.model).ToUtf8() + " \"" + OString(c.name).ToUtf8() + "\"");
        MemorySpooler sink;
        TestUi t(c.model, &sink);
        FontDownloadValidateParameters p;
        p.Location = L'R';
        p.FileName = c.name;
        EXPECT_EQ(c.ok, t.ui->FontDownload_ValidateParameters(p));
        EXPECT_EQ(c.fileName, p.FileName.ToUtf8());
        EXPECT_EQ(c.fullPath, p.FullPath.ToUtf8());
        EXPECT_EQ(c.message, p.Message.ToUtf8());
        EXPECT_EQ(c.ok ? "" : "Use only letters and digits in the file name.",
                  p.SecondMessage.ToUtf8());
    }
}

TEST(ExtUiFonts, DownloadLocationsListMemoryThenOptionalFontPlaces) {
    MemorySpooler sink;
    TestUi t(L"ABE Printer", &sink, L"USB001", TestModels());
    FontDownloadSettings s;
    t.ui->FontDownload_GetSettings(s);
    EXPECT_EQ(1, s.Flags);
    EXPECT_EQ(8, s.MaxNameLength);
    EXPECT_EQ(L'R', s.DefaultLocation);
    EXPECT_EQ((std::vector<wchar_t>{L'A', L'B', L'E', L'R'}), s.Locations);
    EXPECT_EQ("Memory Card A,Memory Card B,Flash Memory,RAM", s.LocationTexts.Join(L",").ToUtf8());

    TestUi korrand(L"Korrand ZPL 203", &sink);
    FontDownloadSettings k;
    korrand.ui->FontDownload_GetSettings(k);
    EXPECT_EQ(20, k.MaxNameLength);
}

TEST(ExtUiFonts, TheDefaultOptionalFontIsChosenByCodePageOrRegion) {
    const struct {
        const wchar_t* country;
        int codePage;
        bool selects;
    } cases[] = {
        {L"de", 1252, true},  {L"DE", 1252, true}, {L"US", 1252, false}, {L"US", 1250, true},
        {L"us", 1251, true},  {L"JP", 932, false}, {L"GB", 1252, true},  {L"gb", 1252, true},
        {L"ZA", 1252, true},  {L"ma", 1252, true}, {L"AE", 1252, true},  {L"ye", 1252, true},
        {L"BR", 1252, false}, {L"US", 1255, true}, {L"US", 1258, false}, {L"", 1252, false},
        {L"UK", 1252, false},  // not the ISO code of the United Kingdom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OString(c.country).ToUtf8() + " " + std::to_string(c.codePage));
        FakeLocale locale(c.country, c.codePage);
        MemorySpooler sink;
        TestUi t(L"Fonts", &sink, L"USB001", TestModels());
        OptionalFontInfo info;
        EXPECT_EQ(c.selects, t.ui->SelectDefaultOptionalFont(info));
        if (c.selects) {
            EXPECT_EQ("Swiss Unicode", info.GetName().ToUtf8());
            EXPECT_EQ("Printer", info.GetFontGroup().ToUtf8());
            EXPECT_EQ("Swiss 721 Unicode", info.GetDescription().ToUtf8());
            EXPECT_EQ("TrueType", info.GetType().ToUtf8());
            EXPECT_EQ("Unicode", info.GetCharacterSet().ToUtf8());
            EXPECT_EQ("TT0003M_.TTF", info.GetFileName().ToUtf8());
            EXPECT_EQ("UnicodeFonts", info.GetOptionalFontGroup().ToUtf8());
            EXPECT_EQ(L'E', info.GetLocation());
        }
    }
}

TEST(ExtUiFonts, StartUpsAddTheDefaultFontOnceAndClearTheGodexEscape) {
    FakeLocale locale(L"FR", 1252);
    MemorySpooler sink;
    TestUi t(L"Fonts", &sink, L"USB001", TestModels());
    t.ui->InitializePrinterInstance();
    t.ui->InitializePrinterInstance();
    EXPECT_EQ(1u, t.ui->GetOptionalFontManager().GetCount());
    EXPECT_EQ("UnicodeFonts", t.ui->GetModel()->GetExpansionFontGroups().Join(L",").ToUtf8());
    OptionalFontManager stored;
    stored.Load(t.ui->GetModel());
    ASSERT_EQ(1u, stored.GetCount());
    EXPECT_EQ("TT0003M_.TTF", stored.GetAt(0)->GetFileName().ToUtf8());

    TestUi godex(L"Godex GZPL 203", &sink);
    DriverSettings before;
    before.Load(godex.Registry());
    EXPECT_EQ(DriverSettings::kDefaultEscapeCharacter, before.GetEscapeCharacter());
    godex.ui->InitializePrinterInstance();
    DriverSettings after;
    after.Load(godex.Registry());
    EXPECT_EQ(0, after.GetEscapeCharacter());
}

TEST(ExtUi, TextSizesWhoseArgumentsLeaveTheSignedRangeAreRefused) {
    MemorySpooler sink;
    TestUi registered(L"QZ Default ZPL", &sink);  // the creators the binding needs
    PrinterModelContextManager& manager = PrinterModelContextManager::GetInstance();
    HANDLE context = manager.CreatePrinterModelContext(L"QZ Default ZPL", L"", L"", new extui);
    ASSERT_NE(nullptr, context);
    const uint32_t wrapped = 0xFFFFFFFFu;
    const struct {
        const char* what;
        uint32_t resolution, height, width;
    } cases[] = {
        {"height", 203, wrapped, 0},
        {"width", 203, 12, wrapped},
        {"resolution", wrapped, 12, 0},
        {"a product past MulDiv's range", 0x7FFFFFFF, 0x7FFFFFFF, 0},
    };
    for (const auto& c : cases) {
        uint32_t width = 7, height = 7;
        EXPECT_EQ(ContextInvalidArgument,
                  manager.ComputeTextSize(context, L"Label", false, c.resolution, c.resolution,
                                          L"Arial", c.height, c.width, &width, &height))
            << c.what;
        EXPECT_EQ(7u, width) << c.what;
    }
    uint32_t width = 0, height = 0;
    EXPECT_EQ(ContextOk, manager.ComputeTextSize(context, L"Label", false, 203, 203, L"Arial", 12,
                                                 0, &width, &height));
    EXPECT_NEAR(height, 12 * 203 / 72, 12);
    delete manager.DestroyPrinterModelContext(context);
}
