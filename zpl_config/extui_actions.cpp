// extui: which printer actions the module offers and how it performs them, and the two jobs
// of the framework's dialogs (heat rate and media feed). Every job goes through the command
// stream under the stream's lock, named by the framework's action name.
#include "extui.h"

#include "PageProcedures.h"
#include "PrinterActions.h"
#include "PrinterQuery.h"
#include "UserData.h"
#include "ZplSettings.h"
#include "extconfig.h"
#include "extmodel.h"

#include "FrameworkDialogs.h"
#include "FrameworkStrings.h"
#include "UniThermUtility.h"
#include "prtPropSheet.h"
#include "prtpage.h"

namespace {
// Tag-type bit of EPC Gen 2 tags, which have a page of their own in the RFID sheet.
const uint32_t kTagTypeEpcGen2 = 0x20000;
// The spot-colour sample dialog's starting colour: red, green and blue 127.
const uint8_t kReferenceColorGrey[3] = {127, 127, 127};
const uint32_t kRfidSheetOptions = 1;
const int kDiagnosticsBytes = 256;

// A page to open a dialog over: the caller's, or one without a window.
class AnyPage {
public:
    AnyPage(prtpage* page, prtui* ui)
        : m_own(page ? nullptr : new prtpage(ui)), m_page(page ? page : m_own.get()) {}
    prtpage* operator->() const { return m_page; }
    prtpage* get() const { return m_page; }

private:
    std::unique_ptr<prtpage> m_own;
    prtpage* m_page;
};

// A text the heat-rate dialog may send: an optional sign and at least one digit.
bool IsHeatRateText(const OString& text) {
    int i = text[0] == L'+' || text[0] == L'-' ? 1 : 0;
    if (i >= text.GetLength())
        return false;
    for (; i < text.GetLength(); ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

// A heat-rate set name that can stand in a registry value name.
bool IsHeatRateSetName(const OString& name) {
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        if (c == L'/' || c == L'\\' || c == L':' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// The media-feed letter of a power-up or head-close option.
char MediaFeedLetter(uint32_t option) {
    switch (option) {
    case 1:
        return 'N';
    case 2:
        return 'L';
    case 3:
        return 'C';
    default:
        return 'F';
    }
}
}  // namespace

uint32_t extui::PrinterActionSupported(prtpage* page, uint32_t action) {
    const extmodel* m = GetExtModel();
    if (!m)
        return prtui::PrinterActionSupported(page, action);
    const uint32_t base = prtui::PrinterActionSupported(page, action);
    const uint32_t offered = kActionOffered;
    const uint32_t flags3 = kActionOffered | kActionFlag2;
    const uint32_t flags17 = kActionOffered | kActionFlag16;
    const uint32_t flags19 = kActionOffered | kActionFlag2 | kActionFlag16;
    const uint32_t flags35 = kActionOffered | kActionFlag2 | kActionFlag32;
    const uint32_t flags51 = kActionOffered | kActionFlag2 | kActionFlag16 | kActionFlag32;
    switch (action) {
    case PA_CUT: {
        const extconfig* record = page ? static_cast<const extconfig*>(page->GetConfig()) : nullptr;
        return m->HasCutter() && record && record->FeedMode != extconfig::kFeedPrinter ? offered
                                                                                       : base;
    }
    case PA_FEED:
    case PA_FACTORY_DEFAULTS:
    case PA_PRINT_CONFIGURATION:
    case PA_LIST_ALL_FILES:
    case PA_LIST_FORMATS:
    case PA_LIST_GRAPHICS:
    case PA_SAVE_SETTINGS:
        return offered;
    case PA_RESET:
    case PA_CALIBRATE:
        return m->IsGprinterZPLLanguage() ? base : flags17;
    case PA_MEMORY:
        return m->SupportsJBCommand() ? flags19 : base;
    case PA_RFID_OPTIONS:
        return m->HasRFID() ? flags3 : base;
    case PA_INFORMATION:
        return m->IsGprinterZPLLanguage() ? base : flags35;
    case PA_CONFIGURE:
        if (m->IsArgoxPPLZ() || m->IsKorrandZPLLanguage() || m->IsHPRTZPLLanguage() ||
            m->IsGprinterZPLLanguage() || m->IsKioskPrinter())
            return base;
        if (m->IsESCLabelLanguage() && !IsPortReadable())
            return base;
        return flags19;
    case PA_LIST_FONTS:
        return m->IsGraphicsOnly() ? base : offered;
    case PA_LIST_RESIDENT_FONTS:
    case PA_LIST_RESIDENT_BARCODES:
        return m->IsArgoxPPLZ() || m->IsKorrandZPLLanguage() || m->IsGraphicsOnly() ? base
                                                                                    : offered;
    case PA_SENSOR_GRAPH:
        return m->IsArgoxPPLZ() || m->IsGZPLLanguage() || m->IsKorrandZPLLanguage() ||
                       m->IsESCLabelLanguage() || m->IsGprinterZPLLanguage()
                   ? base
                   : flags17;
    case PA_SET_LABEL_LENGTH:
        return m->IsESCLabelLanguage() ? base : offered;
    case PA_COMMUNICATIONS_DIAGNOSTICS:
        return m->SupportsHexDump() ? offered : base;
    case PA_PRINTER_OPTIONS:
        return flags3;
    case PA_HEAT_RATE_ADJUSTMENT:
        return m->SupportsHeatRateAdjustment() ? flags19 : base;
    case PA_SENSOR_ADJUSTMENT:
        return m->SupportsCitizenAutoCalibrate() ? flags19 : base;
    case PA_POWER_MANAGEMENT:
        return m->SupportsPowerOptions() ? flags51 : base;
    case PA_ACTION_1025:
        return m->IsGZPLLanguage() || m->IsKorrandZPLLanguage() || m->IsGprinterZPLLanguage()
                   ? base
                   : flags35;
    case PA_ARGOX_CUTTER_SETUP:
        return m->ArgoxSupportsGuillotineCutter() && m->ArgoxSupportsRotaryCutter() ? flags19
                                                                                    : base;
    case PA_NOZZLE_CHECK:
        return m->IsESCLabelLanguage() ? offered : base;
    case PA_CLEAN_HEAD:
        if (m->IsCWC4xxxModel())
            return flags3;
        return m->IsESCLabelLanguage() ? offered : base;
    case PA_PRINT_SPOT_COLOR_SAMPLES:
        return m->IsCWC6xxxModel() || m->IsCWC4xxxModel() ? offered : base;
    case PA_SET_CUTTER_TYPE:
        return m->HasFabulousCutter() ? flags3 : base;
    default:
        return base;
    }
}

bool extui::ConfirmErase(prtpage* page, uint32_t action, uint32_t textId) {
    // Device-access callers have no window: they chose the action themselves.
    if (!page || !page->GetWindow())
        return true;
    return page->ShowMessageBox(GetString(textId), PrinterActionName(action),
                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void extui::RunJobAction(uint32_t action) {
    const extmodel& m = *GetExtModel();
    const bool esc = m.IsESCLabelLanguage();
    m_stream.StartJob(PrinterActionName(action), 0);
    switch (action) {
    case PA_CUT:
        m_stream.WriteFeedSequence();
        break;
    case PA_FEED:
        m_stream.SendConfiguration();
        m_stream.WriteControlCommand("PH");
        break;
    case PA_RESET:
        SendLanguageSetvar();
        m_stream.WriteControlCommand("JR");
        break;
    case PA_FACTORY_DEFAULTS:
        if (m.SupportsCitizenFactoryReset()) {
            m_stream.WriteControlCommand("!!");
            m_stream << endl << "FACTORY DEFAULT" << endl << "END" << endl;
        } else {
            m_stream.SendConfiguration();
            m_stream.BeginFormat();
            m_stream.WriteFormatCommand("JUF");
            m_stream.EndFormat();
        }
        break;
    case PA_CALIBRATE:
        SendLanguageSetvar();
        m_stream.WriteControlCommand("JC");
        break;
    case PA_PRINT_CONFIGURATION:
        SendLanguageSetvar();
        m_stream.WriteControlCommand("WC");
        break;
    case PA_LIST_ALL_FILES:
    case PA_LIST_FONTS:
    case PA_LIST_FORMATS:
    case PA_LIST_GRAPHICS:
    case PA_LIST_RESIDENT_FONTS:
    case PA_LIST_RESIDENT_BARCODES: {
        const char* pattern = "*:*.*";
        switch (action) {
        case PA_LIST_FONTS:
            pattern = "*:*.FNT";
            break;
        case PA_LIST_FORMATS:
            pattern = esc ? "*:*.FMT" : "*:*.ZPL";
            break;
        case PA_LIST_GRAPHICS:
            pattern = esc ? "*:*.PNG" : "*:*.GRF";
            break;
        case PA_LIST_RESIDENT_FONTS:
            pattern = esc ? "Z:*.TTF" : "Z:*.FNT";
            break;
        case PA_LIST_RESIDENT_BARCODES:
            pattern = "Z:*.BAR";
            break;
        default:
            break;
        }
        m_stream.SendConfiguration();
        m_stream.BeginFormat();
        m_stream.WriteFormatCommand("WD");
        m_stream << pattern;
        if (action == PA_LIST_FONTS)
            m_stream << endl;
        m_stream.EndFormat();
        if (action == PA_LIST_FONTS && m.SupportsOptionalFonts()) {
            m_stream.BeginFormat();
            m_stream.WriteFormatCommand("WD");
            m_stream << "*:*.TTF" << endl;
            m_stream.EndFormat();
        }
        break;
    }
    case PA_SENSOR_GRAPH:
        SendLanguageSetvar();
        m_stream.WriteControlCommand("JG");
        break;
    case PA_SET_LABEL_LENGTH:
        SendLanguageSetvar();
        m_stream.WriteControlCommand("JL");
        break;
    case PA_COMMUNICATIONS_DIAGNOSTICS:
        SendLanguageSetvar();
        m_stream.WriteControlCommand("JD");
        for (int b = 0; b < kDiagnosticsBytes; ++b)
            m_stream.WriteBYTE(static_cast<uint8_t>(b));
        m_stream.WriteControlCommand("JE");
        break;
    case PA_SAVE_SETTINGS:
        SendLanguageSetvar();
        m_stream.BeginFormat();
        m_stream.WriteFormatCommand("JUS");
        m_stream << endl;
        m_stream.EndFormat();
        break;
    case PA_NOZZLE_CHECK:
        m_stream.WriteControlCommand("W(PNC");
        break;
    case PA_CLEAN_HEAD:
        m_stream.WriteControlCommand("J(C");
        break;
    default:
        break;
    }
    m_stream.EndJob();
    if (action == PA_RESET)
        SendCacheAction('R');
}

void extui::PrinterAction(prtpage* page, uint32_t action) {
    extmodel* m = GetExtModel();
    if (!m) {
        prtui::PrinterAction(page, action);
        return;
    }
    StreamGuard guard(*this);
    m_stream.SetModel(m);
    m_stream.LoadSettings();
    const bool esc = m->IsESCLabelLanguage();
    AnyPage over(page, this);
    switch (action) {
    case PA_RESET:
        if (ConfirmErase(page, action, IDS_CONFIRM_RESET))
            RunJobAction(action);
        break;
    case PA_FACTORY_DEFAULTS:
        if (ConfirmErase(page, action, IDS_CONFIRM_FACTORY_DEFAULTS))
            RunJobAction(action);
        break;
    case PA_CUT:
    case PA_FEED:
    case PA_CALIBRATE:
    case PA_PRINT_CONFIGURATION:
    case PA_LIST_ALL_FILES:
    case PA_LIST_FONTS:
    case PA_LIST_FORMATS:
    case PA_LIST_GRAPHICS:
    case PA_LIST_RESIDENT_FONTS:
    case PA_LIST_RESIDENT_BARCODES:
    case PA_SENSOR_GRAPH:
    case PA_SET_LABEL_LENGTH:
    case PA_COMMUNICATIONS_DIAGNOSTICS:
    case PA_SAVE_SETTINGS:
        RunJobAction(action);
        break;
    case PA_NOZZLE_CHECK:
        if (esc)
            RunJobAction(action);
        break;
    case PA_CLEAN_HEAD:
        if (m->IsCWC4xxxModel())
            over->DialogModal(L"DLG_CLEANPRINTHEAD", pageprocs::ppCleanPrintHead());
        else if (esc)
            RunJobAction(action);
        break;
    case PA_MEMORY:
        over->DialogModal(L"DLG_MEMORYFORMAT", pageprocs::ppMemoryFormat());
        break;
    case PA_RFID_OPTIONS:
        ShowRfidOptions(over.get());
        break;
    case PA_INFORMATION:
        over->DialogModal(L"*:^INFORMATION", pageprocs::ppPrinterInformation());
        break;
    case PA_CONFIGURE:
        if (esc)
            ConfigureEscLabelMedia(over.get());
        else
            over->DialogModal(L"DLG_CONFIGURE", pageprocs::ppConfigurePrinter());
        break;
    case PA_SETUP_CUTTER:
        // Written outside any job, for a job the dialog sends; what no job took is dropped,
        // or it would go out with an unrelated later job, beside that job's own setvar.
        SendLanguageSetvar();
        over->DialogModal(L"*:TOOLS/^CONFIGURE/DLG_SETCUTTERTYPE", &ppSetCutterType::WinProc);
        if (!m_stream.IsJobOpen())
            m_stream.AbortJob();
        break;
    case PA_PRINTER_OPTIONS:
        if (esc)
            over->DialogModal(L"DLG_EPSON_PRINTEROPTIONS", pageprocs::ppEpsonPrinterOptions());
        else
            over->DialogModal(L"DLG_PRINTEROPTIONS", pageprocs::ppPrinterOptions());
        break;
    case PA_HEAT_RATE_ADJUSTMENT:
        over->DialogModal(L"*:TOOLS/^CONFIGURE/DLG_HEATRATEADJUSTMENT",
                          &ppHeatRateAdjustment::WinProc);
        break;
    case PA_SENSOR_ADJUSTMENT:
        ApplySensorLevelDefaults();
        over->DialogModal(L"*:TOOLS/^CONFIGURE/DLG_SENSORADJUSTMENT", &ppSensorAdjustment::WinProc);
        break;
    case PA_POWER_MANAGEMENT:
        over->DialogModal(L"DLG_POWERMANAGEMENT", pageprocs::ppPowerManagement());
        break;
    case PA_ARGOX_CUTTER_SETUP:
        over->DialogModal(L"ARGOX:CUTTER_SETUP", &ppCutterSetup_Argox::WinProc);
        break;
    case PA_PRINT_SPOT_COLOR_SAMPLES: {
        // The dialog reads its starting colour (the address of three bytes) while it is open.
        pages::ScopedUserData reference(*this, pages::kReferenceColor, kReferenceColorGrey);
        over->DialogModal(L"DLG_EPSON_PRINT_SAMPLES", pageprocs::ppEpsonPrintSpotColorSamples());
        break;
    }
    case PA_SET_CUTTER_TYPE:
        over->DialogModal(L"*:TOOLS/^CONFIGURE/DLG_SETCUTTERTYPE", &ppSetCutterType::WinProc);
        break;
    default:
        prtui::PrinterAction(page, action);
        break;
    }
}

void extui::ShowRfidOptions(prtpage* page) {
    const uint32_t tagTypes = UniThermUtility::GetRFIDTagTypes(m_model->GetRFIDCapabilities());
    prtPropSheet sheet;
    sheet.Init(this, kRfidSheetOptions);
    sheet.SetCaption(GetString(IDS_RFID_OPTIONS));
    sheet.AddPage(L"RFIDOPTIONS_GENERAL", pageprocs::ppRFIDOptions());
    sheet.AddPage(L"RFIDOPTIONS_ERRORHANDLING", pageprocs::ppRFIDOptions());
    if (tagTypes & kTagTypeEpcGen2)
        sheet.AddPage(L"*:RFID_OPTIONS/^EPC_GEN2", &ppEPCGen2::WinProc);
    sheet.Display(page->GetWindow());
}

void extui::ConfigureEscLabelMedia(prtpage* page) {
    if (!m_configuration)
        m_configuration.reset(new Configuration(&m_stream, page, &m_locale));
    try {
        // Asked twice; the second reply is the one kept.
        for (int i = 0; i < 2; ++i) {
            m_configuration->SetPage(page);
            m_configuration->QueryPrinterConfiguration();
        }
    } catch (const PrinterQueryException&) {
        page->ShowMessageBox(GetString(IDS_MEDIA_CONFIGURATION_FAILED),
                             GetString(IDS_QUERY_MEDIA_CONFIGURATION), MB_ICONERROR);
        return;
    }
    // The media page writes its settings into this job, which ends when the dialog closes.
    m_stream.StartJob(PrinterActionName(PA_CONFIGURE), 0);
    page->DialogModal(GetExtModel()->IsCWC4xxxModel() ? L"DLG_EPSON_CONFIGURE_MEDIA_CWC4XXX"
                                                      : L"DLG_EPSON_CONFIGURE_MEDIA",
                      pageprocs::ppConfigureMedia_EpsonESC());
    m_stream.EndJob();
}

void extui::ApplySensorLevelDefaults() {
    const extmodel& m = *GetExtModel();
    ZplSettings settings(GetPrinterRegistry());
    if (settings.SeeThroughSensorLevel().IsEmpty())
        settings.SetSeeThroughSensorLevel(m.GetCitizenSeeThroughDefault());
    if (settings.ReflectSensorLevel().IsEmpty())
        settings.SetReflectSensorLevel(m.GetCitizenReflectDefault());
}

bool extui::SendHeatRateAdjustment(const HeatRateAdjustment& record) {
    const extmodel* m = GetExtModel();
    if (!m)
        return false;
    // The texts go into the printer's command stream and the name into registry value names:
    // a text that is not a number, or a name that would reach another key, sends nothing.
    const bool tt = m->SupportsThermalTransfer();
    OString texts[4];
    for (int i = 0; i < 4; ++i) {
        texts[i] = record.Edits[i].GetText().Trimmed();
        const bool used = i < HeatRateAdjustment::ThermalTransferHot || tt;
        if (used && !IsHeatRateText(texts[i]))
            return false;
    }
    if (!IsHeatRateSetName(record.Name))
        return false;
    StreamGuard guard(*this);
    ZplSettings settings(GetPrinterRegistry());
    static const char* const kLines[4] = {"DT HOT HEATRATE ADJUST:", "DT COLD HEATRATE ADJUST:",
                                          "TT HOT HEATRATE ADJUST:", "TT COLD HEATRATE ADJUST:"};
    m_stream.StartJob(GetString(IDS_HEAT_RATE_ADJUSTMENT), 0);
    m_stream.WriteControlCommand("!!");
    m_stream << "\r\n";
    for (int i = 0; i < 4; ++i) {
        const bool thermalTransfer = i >= HeatRateAdjustment::ThermalTransferHot;
        if (thermalTransfer && !tt)
            break;
        m_stream << kLines[i] << texts[i] << "\t%\r\n";
        // Both values of a method go to the registry once both lines are written.
        if (i % 2 == 1) {
            settings.SetHeatRate(record.Name, thermalTransfer, true, record.Values[i - 1]);
            settings.SetHeatRate(record.Name, thermalTransfer, false, record.Values[i]);
        }
    }
    m_stream << "END\r\n";
    return m_stream.EndJob();
}

bool extui::SendMediaFeedConfiguration() {
    const extmodel* m = GetExtModel();
    if (!m || m->IsESCLabelLanguage())
        return true;
    uint32_t powerUp = 0, headClose = 0;
    if (!SelectedMediaFeedOptions(powerUp, headClose)) {
        // Without the two controls, the values they would show.
        ZplSettings settings(GetPrinterRegistry());
        powerUp = settings.MediaFeedPowerUp();
        headClose = settings.MediaFeedHeadClose();
    }
    if (IsRestricted())
        return true;
    StreamGuard guard(*this);
    m_stream.SetModel(GetModel());
    m_stream.LoadSettings();
    m_stream.StartJob(L"Configuration", 0);
    m_stream.BeginFormat();
    m_stream.WriteFormatCommand("JUR");
    const char options[] = {'M', 'F', MediaFeedLetter(powerUp), ',', MediaFeedLetter(headClose), 0};
    m_stream.WriteFormatCommand(options);
    m_stream.WriteFormatCommand("JUS");
    m_stream << endl;
    m_stream.WriteFormatCommand("XZ");
    m_stream << endl;
    return m_stream.EndJob();
}
