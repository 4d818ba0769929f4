// ppEpsonPrinterOptions: prefixes and 7-bit data of ESC/Label printers.
#include "ppEpsonPrinterOptions.h"

#include "EscLabelPageIds.h"
#include "PageTable.h"
#include "PrinterSettingsControls.h"
#include "ZplSettings.h"
#include "EscLabelModel.h"
#include "PageServices.h"

namespace {

// The prefix lists' font: 9-point "Lucida Console", as on the ZPL printer options page.
const int kPrefixFontPoints = 9;
const wchar_t kPrefixFontFace[] = L"Lucida Console";
const int kPointsPerInch = 72;
const int kHighestPrefix = 255;

// These ids, the default prefixes below and the setters in StoreChangedPrefixes are all indexed by
// kFormat, kControl and kHex, so the three lists must keep that order.
const int kPrefixItems[] = {IDC_ESC_FORMAT_PREFIX, IDC_ESC_CONTROL_PREFIX, IDC_ESC_HEX_PREFIX};
const uint8_t kDefaultPrefixes[] = {ZplSettings::kDefaultFormatPrefix,
                                    ZplSettings::kDefaultControlPrefix,
                                    ZplSettings::kDefaultFieldHexPrefix};

HFONT CreatePrefixFont(HWND window) {
    HDC dc = GetDC(window);
    LOGFONTW font{};
    // A negative height asks GDI for the character height rather than the cell height. Nine points
    // at 96 dots per inch give -12, at 144 dots -18.
    font.lfHeight = -MulDiv(kPrefixFontPoints, GetDeviceCaps(dc, LOGPIXELSY), kPointsPerInch);
    ReleaseDC(window, dc);
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynW(font.lfFaceName, kPrefixFontFace, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

}  // namespace

// A control that is given a font does not own it, so the page keeps the font while its lists may
// draw with it and deletes it here.
ppEpsonPrinterOptions::~ppEpsonPrinterOptions() {
    if (m_font)
        DeleteObject(m_font);
}

std::string ppEpsonPrinterOptions::HelpTopic() const {
    return pages::HelpTopicOf("ppEpsonPrinterOptions");
}

void ppEpsonPrinterOptions::Init() {
    prtpage::Init();
    m_font = CreatePrefixFont(GetWindow());
    for (int i = 0; i < kPrefixes; ++i) {
        m_prefixes[i].list.Bind(this, kPrefixItems[i]);
        if (m_font)
            m_prefixes[i].list.SetFont(m_font);
    }
    m_defaults.Bind(this, IDC_ESC_DEFAULT_PREFIXES);
    m_sevenBit.Bind(this, IDC_ESC_7BIT_DATA);
    m_colorNote.Bind(this, IDC_ESC_PREFIX_COLOR_NOTE);
    m_note.Bind(this, IDC_ESC_PREFIX_NOTE);
    m_group.Bind(this, IDC_ESC_PREFIX_GROUP);
    if (!IsCWModel(*this))
        m_colorNote.Show(false);
    // Makes the first Refresh set the check box even when it is not a full one.
    m_checkBoxChanged = true;

    PrinterRegistry registry = GetRegistry();
    // Must come before the prefixes are read, so that the dialog starts from the values as
    // validated.
    ZplSettings::ValidatePrefixSettings(registry);
    const ZplSettings settings(registry);
    const uint8_t stored[] = {settings.FormatPrefix(), settings.ControlPrefix(),
                              settings.FieldHexPrefix()};
    for (int i = 0; i < kPrefixes; ++i)
        m_prefixes[i].stored = m_prefixes[i].current = stored[i];
    m_sevenBitData = settings.Require7BitData();
}

void ppEpsonPrinterOptions::Refresh(bool full) {
    m_refreshing = true;
    if (full) {
        for (Prefix& prefix : m_prefixes) {
            prefix.list.Clear();
            // Code 0 is not offered. The code itself is each item's data, so a prefix is selected
            // and read back by value, whatever its position in the list.
            for (int code = 1; code <= kHighestPrefix; ++code)
                prefix.list.Add(FormatPrefixOption(static_cast<uint32_t>(code), &GetLocale()),
                                static_cast<unsigned char>(code));
            // Selects the current choice, not the stored one, so a full refresh does not undo a
            // change that is not saved yet.
            prefix.list.SelectData(prefix.current);
        }
    }
    if (full || m_checkBoxChanged) {
        m_sevenBit.SetChecked(m_sevenBitData);
        m_checkBoxChanged = false;
    }
    if (full && IsRestricted()) {
        WM_EnableAll(false);
        // The dialog still closes, by its buttons and by Escape: they are not settings.
        WM_Enable(IDOK, true);
        WM_Enable(IDCANCEL, true);
    }
    m_refreshing = false;
}

bool ppEpsonPrinterOptions::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    for (Prefix& prefix : m_prefixes) {
        if (id == prefix.list.GetId() && code == CBN_SELCHANGE) {
            prefix.current = prefix.list.GetSelectedData(0);
            return true;
        }
    }
    if (id == IDC_ESC_DEFAULT_PREFIXES && code == BN_CLICKED) {
        // Changes only the choice on screen; the registry is written in Apply, where a prefix
        // whose default equals its stored value is skipped.
        for (int i = 0; i < kPrefixes; ++i) {
            m_prefixes[i].current = kDefaultPrefixes[i];
            m_prefixes[i].list.SelectData(kDefaultPrefixes[i]);
        }
        return true;
    }
    if (id == IDC_ESC_7BIT_DATA && code == BN_CLICKED) {
        m_sevenBitData = m_sevenBit.IsChecked();
        return true;
    }
    return false;
}

// Compares each choice with its stored value, checks the three together, and only then writes, so
// a refused combination leaves the registry as it was.
bool ppEpsonPrinterOptions::StoreChangedPrefixes() {
    bool changed = false;
    for (const Prefix& prefix : m_prefixes)
        changed = changed || prefix.current != prefix.stored;
    // Unchanged prefixes pass without the check, so changing just the 7-bit box is not refused
    // because of them.
    if (!changed)
        return true;
    if (!ArePrefixesAllowed(m_prefixes[kFormat].current, m_prefixes[kControl].current,
                            m_prefixes[kHex].current))
        return false;
    ZplSettings settings(GetRegistry());
    bool (ZplSettings::*const setters[])(uint8_t) = {&ZplSettings::SetFormatPrefix,
                                                     &ZplSettings::SetControlPrefix,
                                                     &ZplSettings::SetFieldHexPrefix};
    for (int i = 0; i < kPrefixes; ++i) {
        Prefix& prefix = m_prefixes[i];
        // The stored value follows only a write that succeeded; after a failed one the prefix
        // still counts as changed at the next call.
        if (prefix.current != prefix.stored && (settings.*setters[i])(prefix.current))
            prefix.stored = prefix.current;
    }
    return true;
}

void ppEpsonPrinterOptions::Apply() {
    // A restricted page writes no setting and goes straight to the base Apply.
    if (!IsRestricted()) {
        if (!StoreChangedPrefixes()) {
            // Equal prefixes, or one the stream writes itself, would corrupt every later job.
            Message(IDS_ESC_PREFIXES_REFUSED, IDS_ESC_WARNING_CAPTION, MB_ICONWARNING | MB_OK);
            return;  // the dialog stays open
        }
        if (PageServices* ui = PageServicesOf(GetOwner())) {
            // The guard lasts to the end of this block and so covers the whole reload. The reload
            // reads the registry, which is why it comes after StoreChangedPrefixes.
            PageServices::StreamGuard guard(*ui);
            ui->GetCommandStream().LoadCommandPrefixes(GetRegistry());
        }
        ZplSettings(GetRegistry()).SetRequire7BitData(m_sevenBitData);
    }
    prtpage::Apply();
}
