// ppEpsonPrintSpotColorSamples: the ten edits, the reference's HSL text and swatch, the
// estimate's question and the printing.
#include "ppEpsonPrintSpotColorSamples.h"

#include "PageTable.h"
#include "SpotColorSampleControls.h"
#include "UserData.h"
#include "extconfig.h"
#include "PageServices.h"

#include "ColorPageIds.h"
#include "ColorUtility.h"
#include "SpotColorSamples.h"

#include <windows.h>

namespace {
// Runs the dialog that prints a grid of colour samples around one reference colour. An index from
// 0 to 9 ties together the dialog item, the edit and the range control, so kEditIds, the table in
// Control and the enum's positions must keep the same order. Init puts the opener's colour into
// the controls, Refresh fills the edits from them, and Command writes typed values back and marks
// edits to be refilled. VerifyOkay and Apply both build their request from the controls' current
// values through Description and SettingsOf, first to estimate the label count and then to print.
const int kEditIds[ppEpsonPrintSpotColorSamples::kEdits] = {
    IDC_SAMPLE_RED,
    IDC_SAMPLE_GREEN,
    IDC_SAMPLE_BLUE,
    IDC_SAMPLE_HUE_STEP_SIZE,
    IDC_SAMPLE_HUE_STEPS,
    IDC_SAMPLE_SATURATION_STEP_SIZE,
    IDC_SAMPLE_SATURATION_STEPS,
    IDC_SAMPLE_LUMINANCE_STEP_SIZE,
    IDC_SAMPLE_LUMINANCE_STEPS,
    IDC_SAMPLE_WARNING_THRESHOLD,
};
// Positions in the table above.
enum : int {
    kRed = 0,
    kGreen = 1,
    kBlue = 2,
    // Step size and step count alternate from here to kLastStep, for hue, saturation and luminance
    // in turn. Description relies on this order, and the default button resets exactly this range.
    kFirstStep = 3,
    kLastStep = 8,
    kThreshold = 9,
};
const wchar_t kDescriptionFormat[] = L"hsl -h %d:%d -s %d:%d -l %d:%d %d,%d,%d";
const size_t kDescriptionMax = 255;
// Written as an escape, so the character does not depend on the encoding the source is read in.
const wchar_t kDegreeSign = L'\u00B0';
}  // namespace

ppEpsonPrintSpotColorSamples::~ppEpsonPrintSpotColorSamples() = default;

PrintPropertyControl_Range* ppEpsonPrintSpotColorSamples::Control(int index) const {
    if (!m_controls)
        return nullptr;
    PrintPropertyControl_Range* const controls[kEdits] = {
        m_controls->SpotColorSampleReferenceR,
        m_controls->SpotColorSampleReferenceG,
        m_controls->SpotColorSampleReferenceB,
        m_controls->HueStepSize,
        m_controls->HueSteps,
        m_controls->SaturationStepSize,
        m_controls->SaturationSteps,
        m_controls->LuminanceStepSize,
        m_controls->LuminanceSteps,
        m_controls->SpotColorPrintWarningThreshold,
    };
    // An index outside 0-9 gives null just like a missing control, and Value turns both into 0.
    return index >= 0 && index < kEdits ? controls[index] : nullptr;
}

int ppEpsonPrintSpotColorSamples::Value(int index) const {
    const PrintPropertyControl_Range* control = Control(index);
    return control ? control->GetCurrentValue() : 0;
}

OString ppEpsonPrintSpotColorSamples::HslText(int red, int green, int blue) {
    const HslColor hsl = ColorUtility::Rgb2Hsl(red, green, blue);
    return OString::Format(L"HSL(%d", hsl.Hue) + kDegreeSign +
           OString::Format(L", %d%%, %d%%)", hsl.Saturation, hsl.Luminance);
}

void ppEpsonPrintSpotColorSamples::Init() {
    ExtPrintTicketDialogPage::Init();
    uintptr_t reference = 0;
    if (GetOwner() && GetOwner()->GetUserData(pages::kReferenceColor, reference) && reference) {
        // Three bytes, red, green and blue, at the offsets kRed to kBlue. Their values go into the
        // controls here, so the page does not use the address after this loop.
        const uint8_t* color = reinterpret_cast<const uint8_t*>(reference);
        for (int i = kRed; i <= kBlue; ++i)
            if (PrintPropertyControl_Range* control = Control(i))
                control->SetCurrentValue(color[i]);
    }
    for (int i = 0; i < kEdits; ++i) {
        m_edits[i].Bind(this, kEditIds[i]);
        m_editRefresh[i] = false;
    }
    m_hsl.Bind(this, IDC_SAMPLE_HSL);
    m_swatch.Bind(this, IDC_SAMPLE_SWATCH);
    m_defaultSteps.Bind(this, IDC_SAMPLE_DEFAULT_STEPS);
    m_refreshing = false;
    m_swatchRefresh = false;
}

void ppEpsonPrintSpotColorSamples::ShowHsl() {
    m_hsl.SetText(HslText(Value(kRed), Value(kGreen), Value(kBlue)));
}

void ppEpsonPrintSpotColorSamples::RedrawSwatch() const {
    if (m_swatch.GetHandle())
        InvalidateRect(m_swatch.GetHandle(), nullptr, TRUE);
}

void ppEpsonPrintSpotColorSamples::Refresh(bool full) {
    if (m_ticketDialogPage)
        m_ticketDialogPage->DisableCommits(GetGroup());
    // While this is set, Command ignores EN_UPDATE, so filling an edit is not taken for typing and
    // written back to its control.
    m_refreshing = true;
    for (int i = 0; i < kEdits; ++i) {
        if (!full && !m_editRefresh[i])
            continue;
        m_editRefresh[i] = false;
        if (m_ticketDialogPage)
            m_ticketDialogPage->InitializeDialogControl(m_edits[i], Control(i));
    }
    if (full || m_swatchRefresh) {
        RedrawSwatch();
        m_swatchRefresh = false;
    }
    // A partial refresh can leave the text alone, because Command renews it whenever a reference
    // edit changes.
    if (full)
        ShowHsl();
    if (m_ticketDialogPage)
        m_ticketDialogPage->EnableCommits(GetGroup());
    m_refreshing = false;
}

bool ppEpsonPrintSpotColorSamples::OnDrawItem(const DRAWITEMSTRUCT* item) {
    if (!item || item->CtlID != IDC_SAMPLE_SWATCH)
        return false;
    const COLORREF color = RGB(Value(kRed), Value(kGreen), Value(kBlue));
    HBRUSH brush = CreateSolidBrush(color);
    // The pen has the fill's colour, so Rectangle draws no visible border around the swatch.
    HPEN pen = CreatePen(PS_SOLID, 0, color);
    HGDIOBJ oldBrush = SelectObject(item->hDC, brush);
    HGDIOBJ oldPen = SelectObject(item->hDC, pen);
    Rectangle(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right,
              item->rcItem.bottom);
    // GDI objects must not be deleted while selected into a device context, so the old pair goes
    // back first.
    SelectObject(item->hDC, oldPen);
    SelectObject(item->hDC, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    return true;
}

bool ppEpsonPrintSpotColorSamples::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    for (int i = 0; i < kEdits; ++i) {
        if (id != kEditIds[i])
            continue;
        const bool reference = i <= kBlue;
        if (code == EN_UPDATE && !m_refreshing) {
            if (m_ticketDialogPage)
                m_ticketDialogPage->SetFromDialog(m_edits[i], Control(i));
            if (reference) {
                ShowHsl();
                RedrawSwatch();
            }
            return true;
        }
        if (code == EN_KILLFOCUS) {
            // Refilling waits for the loss of focus so that typing is not disturbed. The next
            // Refresh then shows the value the control holds, which may differ from the typed
            // text.
            m_editRefresh[i] = true;
            if (reference)
                m_swatchRefresh = true;
        }
        return false;
    }
    if (id == IDC_SAMPLE_DEFAULT_STEPS && code == BN_CLICKED) {
        if (ShowMessageBox(GetString(IDS_SAMPLE_DEFAULT_STEPS),
                           GetString(IDS_SAMPLE_DEFAULT_STEPS_CAPTION),
                           MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
        // Covers positions 3 to 8 only: the reference colour and the warning threshold keep their
        // values.
        for (int i = kFirstStep; i <= kLastStep; ++i) {
            if (PrintPropertyControl_Range* control = Control(i))
                control->SetCurrentValue(control->GetDefault());
            // The controls have their defaults at once, but the edits show them only after the
            // next Refresh.
            m_editRefresh[i] = true;
        }
        return true;
    }
    return false;
}

// Builds the grid's text from the controls, the steps first and the reference last. Hue 10 by 3,
// saturation 5 by 2, luminance 5 by 1 around 128, 128, 128 gives "hsl -h 10:3 -s 5:2 -l 5:1
// 128,128,128".
OString ppEpsonPrintSpotColorSamples::Description() const {
    const int hueSize = kFirstStep;  // then hue steps, and the same for saturation and luminance
    OString text = OString::Format(kDescriptionFormat, Value(hueSize), Value(hueSize + 1),
                                   Value(hueSize + 2), Value(hueSize + 3), Value(hueSize + 4),
                                   Value(hueSize + 5), Value(kRed), Value(kGreen), Value(kBlue));
    // Nine 32-bit numbers take at most 99 characters and the fixed text 21, so this format stays
    // within 120; the cut matters only if the format grows.
    return text.GetLength() > static_cast<int>(kDescriptionMax) ? text.Left(kDescriptionMax) : text;
}

namespace {
// The record still belongs to the page, so the result must not outlive it. Without a record the
// size is 0 as well.
SamplePrinterSettings SettingsOf(const prtpage& page) {
    SamplePrinterSettings settings;
    if (const prtui* ui = page.GetOwner())
        settings.Printer = ui->GetPrinterInfo();
    settings.Record = static_cast<const prtconfig*>(page.GetConfig());
    settings.RecordSize = settings.Record ? GetDriverConfigSize() : 0;
    return settings;
}
}  // namespace

bool ppEpsonPrintSpotColorSamples::VerifyOkay() {
    const SamplePrinterSettings settings = SettingsOf(*this);
    const int pages =
        SpotColorSamples::EstimatePages(settings.Printer.PrinterName, Description(), settings);
    // With a threshold of 50, 49 labels print without a question and 50 ask. Without a threshold
    // control Value gives 0, so an estimate of 0 or more asks.
    if (pages < Value(kThreshold))
        return true;
    return ShowMessageBox(OString::Format(GetString(IDS_SAMPLE_PAGES_WARNING).c_str(), pages),
                          GetString(IDS_SAMPLE_CAPTION), MB_YESNO | MB_ICONWARNING) == IDYES;
}

void ppEpsonPrintSpotColorSamples::Apply() {
    if (m_ticketDialogPage)
        for (int i = 0; i < kEdits; ++i)
            m_ticketDialogPage->CommitFromDialog(m_edits[i], Control(i));
    prtpage::Apply();
    // Taken afresh after the commits and the base Apply, not kept from VerifyOkay, which ran on
    // the state before them.
    const SamplePrinterSettings settings = SettingsOf(*this);
    try {
        SpotColorSamples::Print(settings.Printer.PrinterName, Description(), settings);
    } catch (const PrinterException& failure) {
        // A failed print is only reported: the ten values are already committed and stay so.
        ShowMessageBox(failure.GetMessage(), GetString(IDS_SAMPLE_CAPTION), MB_OK | MB_ICONERROR);
    }
}

void ppEpsonPrintSpotColorSamples::Cancel() {
    prtpage::Cancel();
    // Pages under this one share these controls: what was typed here must not stay in them.
    for (int i = 0; i < kEdits; ++i)
        if (PrintPropertyControl_Range* control = Control(i))
            control->Initialize();
}

std::string ppEpsonPrintSpotColorSamples::HelpTopic() const {
    return pages::HelpTopicOf("ppEpsonPrintSpotColorSamples");
}
