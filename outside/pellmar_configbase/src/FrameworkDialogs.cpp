// The framework's own dialogs of the printer actions.
#include "FrameworkDialogs.h"

#include "FrameworkDialogIds.h"
#include "FrameworkStrings.h"
#include "PrinterActions.h"
#include "prtui.h"

#include <string>

namespace {
// Implements the dialog pages for heat rate, sensor levels, printer tools, cutter type and EPC
// Gen2 tags. A page's WinProc hands its messages to Dispatch together with the MakePage for its
// class. Init binds the controls and fills them from the owner, the model or the registry. Where a
// page has its own Apply, that writes the values back and ends in prtpage::Apply; returning before
// that call keeps the dialog open for a correction. The cutter kinds below serve as control data
// and as the values exchanged with the model.
enum CutterKind { kGuillotine = 1, kRotary = 2 };
}  // namespace

// --- heat rate --------------------------------------------------------------------------------

const wchar_t* const ppHeatRateAdjustment::kTemplate = L"*:TOOLS/^CONFIGURE/DLG_HEATRATEADJUSTMENT";

INT_PTR CALLBACK ppHeatRateAdjustment::WinProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    return Dispatch(hwnd, message, wParam, lParam, &MakePage<ppHeatRateAdjustment>);
}

void ppHeatRateAdjustment::Init() {
    // This order fixes the indexes used everywhere else: 0 and 1 are the DT rates, 2 and 3 the TT
    // rates that are disabled below, and Apply fills its record in the same order.
    static const int kRateIds[4] = {IDC_HEATRATE_DT_HOT, IDC_HEATRATE_DT_COLD, IDC_HEATRATE_TT_HOT,
                                    IDC_HEATRATE_TT_COLD};
    m_name.Bind(this, IDC_HEATRATE_NAME);
    for (int i = 0; i < 4; ++i)
        m_rates[i].Bind(this, kRateIds[i]);
    // Thermal-transfer rates mean nothing to a printer that only prints direct thermal.
    const bool transfer = !(GetOwner() && GetOwner()->IsDirectThermalOnly());
    // Without an owner nothing rules out thermal transfer, so both fields stay enabled.
    m_rates[2].Enable(transfer);
    m_rates[3].Enable(transfer);
}

void ppHeatRateAdjustment::Apply() {
    HeatRateAdjustment record;
    // All four rates go into the record, including the two that may be disabled.
    for (int i = 0; i < 4; ++i) {
        record.Edits[i] = m_rates[i];
        record.Values[i] = m_rates[i].GetInt(0);
    }
    record.Name = m_name.GetText();
    // A missing owner counts as a failed send, so the user gets the message rather than a dialog
    // that ends as if the rates had gone out.
    if (!GetOwner() || !GetOwner()->SendHeatRateAdjustment(record)) {
        Message(IDS_HEAT_RATE_NOT_SENT, IDS_HEAT_RATE_ADJUSTMENT, MB_OK | MB_ICONERROR);
        return;  // stays open
    }
    prtpage::Apply();
}

std::string ppHeatRateAdjustment::HelpTopic() const {
    return "/tools/HeatRateAdjustment.html";
}

// --- sensor levels ----------------------------------------------------------------------------

const wchar_t* const ppSensorAdjustment::kTemplate = L"*:TOOLS/^CONFIGURE/DLG_SENSORADJUSTMENT";
const wchar_t* const ppSensorAdjustment::kSeeThroughLevel = L"Settings:See Through Sensor Level";
const wchar_t* const ppSensorAdjustment::kReflectLevel = L"Settings:Reflect Sensor Level";

INT_PTR CALLBACK ppSensorAdjustment::WinProc(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    return Dispatch(hwnd, message, wParam, lParam, &MakePage<ppSensorAdjustment>);
}

bool ppSensorAdjustment::IsLevel(const OString& text) {
    return UEdit_Measurement::IsDecimal(text, false);
}

void ppSensorAdjustment::Init() {
    m_seeThrough.Bind(this, IDC_SENSOR_SEE_THROUGH);
    m_reflect.Bind(this, IDC_SENSOR_REFLECT);
    const PrinterRegistry registry = GetRegistry();
    // The empty default leaves the field blank when no level is stored.
    m_seeThrough.SetText(registry.GetString(kSeeThroughLevel, OString()));
    m_reflect.SetText(registry.GetString(kReflectLevel, OString()));
}

void ppSensorAdjustment::Apply() {
    // The levels go on to the printer's commands: only numbers are stored.
    const OString seeThrough = m_seeThrough.GetText().Trimmed();
    const OString reflect = m_reflect.GetText().Trimmed();
    // Both levels are checked before either is stored, so one bad entry cannot leave a new level
    // next to an old one. The trimmed text is what gets checked and stored: " 12 " goes in as
    // "12".
    if (!IsLevel(seeThrough) || !IsLevel(reflect)) {
        Message(IDS_SENSOR_LEVEL_INVALID, IDS_SENSOR_ADJUSTMENT, MB_OK | MB_ICONERROR);
        return;  // stays open
    }
    PrinterRegistry registry = GetRegistry();
    registry.SetString(kSeeThroughLevel, seeThrough);
    registry.SetString(kReflectLevel, reflect);
    prtpage::Apply();
}

std::string ppSensorAdjustment::HelpTopic() const {
    return "/tools/SensorAdjustment.html";
}

// --- printer tools ---------------------------------------------------------------------------

const wchar_t* const ppPrinterTools::kTemplate = L"*:TOOLS/DLG_PRINTERTOOLS";

INT_PTR CALLBACK ppPrinterTools::WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(hwnd, message, wParam, lParam, &MakePage<ppPrinterTools>);
}

void ppPrinterTools::Init() {
    const HWND list = GetItem(IDC_TOOLS_LIST);
    // Without the list or an owner there is nothing to fill, and the page opens with what its
    // template holds.
    if (!list || !GetOwner())
        return;
    for (printer_action action : kPrinterActions) {
        // PA_ACTION_1025 is left out whatever the owner supports; the owner is not even asked
        // about it.
        if (action == PA_ACTION_1025 || !GetOwner()->PrinterActionSupported(this, action))
            continue;
        // An action named "Test" with the value 7 is listed as "Test (7)".
        const std::wstring line = GetOwner()->PrinterActionName(action).str() + L" (" +
                                  std::to_wstring(static_cast<unsigned>(action)) + L")";
        // SendMessageW returns only after the list box has handled the text, so the local string
        // lives long enough.
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
}

std::string ppPrinterTools::HelpTopic() const {
    return "/tools/PrinterTools.html";
}

// --- cutters and EPC Gen2 ---------------------------------------------------------------------

const wchar_t* const ppSetCutterType::kTemplate = L"*:TOOLS/^CONFIGURE/DLG_SETCUTTERTYPE";

INT_PTR CALLBACK ppSetCutterType::WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(hwnd, message, wParam, lParam, &MakePage<ppSetCutterType>);
}

void ppSetCutterType::Init() {
    m_type.Bind(this, IDC_CUTTER_TYPE);
    // Each entry carries its cutter kind as data, so selecting and reading back go by kind and not
    // by position in the list.
    m_type.Add(GetString(IDS_CUTTER_GUILLOTINE), kGuillotine);
    m_type.Add(GetString(IDS_CUTTER_ROTARY), kRotary);
    // Falls back to the first entry when there is no model or when its type matches neither entry,
    // as 0 would.
    if (!GetModel() || !m_type.SelectData(GetModel()->ArgoxGetSelectedCutterType()))
        m_type.SetSelection(0);
}

void ppSetCutterType::Apply() {
    // On a restricted page, or without a model, the choice is dropped and the page still finishes
    // normally.
    if (GetModel() && !IsRestricted())
        GetModel()->ArgoxSetSelectedCutterType(m_type.GetSelectedData(kGuillotine));
    prtpage::Apply();
}

std::string ppSetCutterType::HelpTopic() const {
    return "/tools/SetCutterType.html";
}

const wchar_t* const ppCutterSetup_Argox::kTemplate = L"ARGOX:CUTTER_SETUP";

INT_PTR CALLBACK ppCutterSetup_Argox::WinProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    return Dispatch(hwnd, message, wParam, lParam, &MakePage<ppCutterSetup_Argox>);
}

void ppCutterSetup_Argox::Init() {
    // Both buttons are bound to one control object, each with its kind as the value, so Select and
    // GetSelected work in cutter kinds.
    m_cutter.Bind(this, IDC_ARGOX_GUILLOTINE, kGuillotine);
    m_cutter.Bind(this, IDC_ARGOX_ROTARY, kRotary);
    const int32_t current = GetModel() ? GetModel()->ArgoxGetSelectedCutterType() : kGuillotine;
    // Anything but kRotary shows as guillotine: 2 selects rotary, while 0, 1 or 3 select
    // guillotine.
    m_cutter.Select(current == kRotary ? kRotary : kGuillotine);
}

void ppCutterSetup_Argox::Apply() {
    // Writes the same model setting as ppSetCutterType, so whichever page is applied last decides.
    if (GetModel() && !IsRestricted())
        GetModel()->ArgoxSetSelectedCutterType(m_cutter.GetSelected(kGuillotine));
    prtpage::Apply();
}

std::string ppCutterSetup_Argox::HelpTopic() const {
    return "/tools/ArgoxCutterSetup.html";
}

const wchar_t* const ppEPCGen2::kTemplate = L"*:RFID_OPTIONS/^EPC_GEN2";

INT_PTR CALLBACK ppEPCGen2::WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(hwnd, message, wParam, lParam, &MakePage<ppEPCGen2>);
}

void ppEPCGen2::Init() {
    m_lock.Bind(this, IDC_EPC_LOCK_TAG);
    m_killPassword.Bind(this, IDC_EPC_KILL_PASSWORD);
    m_accessPassword.Bind(this, IDC_EPC_ACCESS_PASSWORD);
    // The controls are bound before this test, so without an owner the page still has working,
    // empty fields.
    if (!GetOwner())
        return;
    const RFIDSettings& settings = GetOwner()->GetRFIDSettings();
    // Only the lock bit of the EPC bank's access mask is shown; the other bits have no control
    // here, and Apply preserves them.
    m_lock.SetChecked(
        (settings.EPCGen2_GetAccess(RFIDSettings::BankEPC) & RFIDSettings::AccessLock) != 0);
    // One field stands for both the lock and the unlock password; the lock password is the one
    // shown.
    m_accessPassword.SetText(OString::FromUtf8(settings.EPCGen2_GetLockPassword()));
    m_killPassword.SetText(OString::FromUtf8(settings.EPCGen2_GetKillPassword()));
}

namespace {
// A tag password as the encoding commands take it: up to 8 hexadecimal digits.
bool IsTagPassword(const std::string& text) {
    // An empty text passes, which is how a password is left out. "1A2B3C4D" passes, "123456789" is
    // too long and "12G4" has a letter outside the set. The size counts UTF-8 bytes, but
    // characters beyond ASCII fail the digit test anyway.
    return text.size() <= 8 &&
           text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}
}  // namespace

// Checks the texts trimmed and converted just as Apply stores them. Apply does not repeat the
// check, so this has to succeed first.
bool ppEPCGen2::VerifyOkay() {
    const bool ok = IsTagPassword(m_accessPassword.GetText().Trimmed().ToUtf8()) &&
                    IsTagPassword(m_killPassword.GetText().Trimmed().ToUtf8());
    if (!ok)
        Message(IDS_EPC_PASSWORD_INVALID, IDS_RFID_OPTIONS, MB_OK | MB_ICONERROR);
    return ok;
}

void ppEPCGen2::Apply() {
    if (GetOwner() && !IsRestricted()) {
        // A reference, so the setters below change the owner's settings directly and not a copy.
        RFIDSettings& settings = GetOwner()->GetRFIDSettings();
        const uint32_t before = settings.EPCGen2_GetAccess(RFIDSettings::BankEPC);
        // Sets or clears just the lock bit and carries over every other bit of the mask. The old
        // mask is kept to tell below whether anything changed.
        const uint32_t access = m_lock.IsChecked()
                                    ? before | RFIDSettings::AccessLock
                                    : before & ~static_cast<uint32_t>(RFIDSettings::AccessLock);
        settings.EPCGen2_SetAccess(RFIDSettings::BankEPC, access);
        // The access password locks and unlocks alike.
        const std::string password = m_accessPassword.GetText().Trimmed().ToUtf8();
        settings.EPCGen2_SetLockPassword(password);
        settings.EPCGen2_SetUnlockPassword(password);
        const std::string kill = m_killPassword.GetText().Trimmed().ToUtf8();
        settings.EPCGen2_SetKillPassword(kill);
        // A blank kill password also switches off the request to change it, so clearing the field
        // does not ask for an empty password to be written.
        settings.EPCGen2_SetChangeKillPassword(!kill.empty());
        // An unchanged lock leaves the stored settings as the other tabs left them.
        PrinterRegistry registry = GetRegistry();
        // The order of the test matters: Save runs only when the mask has changed, and the log
        // line is written only when that Save fails. A failure does not stop the page, which goes
        // on to prtpage::Apply.
        if (access != before && !settings.Save(registry))
            GetOwner()->GetPrtUILog()->LogErrorEvent(
                L"EPC Gen2: the printer's registry did not take the settings");
    }
    prtpage::Apply();
}

std::string ppEPCGen2::HelpTopic() const {
    return "/rfid/EPCGen2.html";
}
