// ppEpsonVividColors: the six sliders and their controls.
#include "ppEpsonVividColors.h"

#include "ColorControls.h"
#include "PageTable.h"

#include "ColorPageIds.h"

namespace {
// Ties six sliders to the range controls for brightness, contrast, saturation, cyan, magenta and
// yellow. A row of kItems and a case in Adjustment share an index from 0 to 5, so the two must
// keep the same order. A full Refresh loads the sliders from the controls, and Command puts a
// moved slider's position into its control at once. Apply commits the six, while Cancel has to
// initialize the controls again because Command has already changed them.
struct AdjustmentItems {
    int Slider, Label, Value;
};
const AdjustmentItems kItems[ppEpsonVividColors::kAdjustments] = {
    {IDC_VIVID_BRIGHTNESS, IDC_VIVID_BRIGHTNESS_LABEL, IDC_VIVID_BRIGHTNESS_VALUE},
    {IDC_VIVID_CONTRAST, IDC_VIVID_CONTRAST_LABEL, IDC_VIVID_CONTRAST_VALUE},
    {IDC_VIVID_SATURATION, IDC_VIVID_SATURATION_LABEL, IDC_VIVID_SATURATION_VALUE},
    {IDC_VIVID_CYAN, IDC_VIVID_CYAN_LABEL, IDC_VIVID_CYAN_VALUE},
    {IDC_VIVID_MAGENTA, IDC_VIVID_MAGENTA_LABEL, IDC_VIVID_MAGENTA_VALUE},
    {IDC_VIVID_YELLOW, IDC_VIVID_YELLOW_LABEL, IDC_VIVID_YELLOW_VALUE},
};
}  // namespace

ppEpsonVividColors::~ppEpsonVividColors() = default;

PrintPropertyControl_Range* ppEpsonVividColors::Adjustment(int index) const {
    if (!m_controls)
        return nullptr;
    switch (index) {
    case 0:
        return m_controls->Brightness;
    case 1:
        return m_controls->Contrast;
    case 2:
        return m_controls->Saturation;
    case 3:
        return m_controls->Cyan;
    case 4:
        return m_controls->Magenta;
    case 5:
        return m_controls->Yellow;
    default:
        return nullptr;
    }
}

void ppEpsonVividColors::Init() {
    ExtPrintTicketDialogPage::Init();
    for (int i = 0; i < kAdjustments; ++i) {
        m_sliders[i].Bind(this, kItems[i].Slider);
        m_labels[i].Bind(this, kItems[i].Label);
        m_values[i].Bind(this, kItems[i].Value);
        // Comes after both binds, since it joins the slider to the item that shows its value.
        m_sliders[i].LinkControl(m_values[i]);
    }
}

void ppEpsonVividColors::Refresh(bool full) {
    // A partial refresh leaves the sliders alone; their positions are set from the controls only
    // on a full one.
    if (!full || !m_ticketDialogPage)
        return;
    m_ticketDialogPage->DisableCommits(GetGroup());
    for (int i = 0; i < kAdjustments; ++i) {
        PrintPropertyControl_Range* control = Adjustment(i);
        // Called even when the model has no such control; only the step size below needs one.
        m_ticketDialogPage->InitializeDialogControl(m_sliders[i], control);
        // The arrow keys go from one allowed value to the next.
        if (control)
            m_sliders[i].SetLineSize(control->GetStep());
    }
    m_ticketDialogPage->EnableCommits(GetGroup());
}

bool ppEpsonVividColors::Command(uint16_t id, uint16_t /*code*/, uint32_t value) {
    for (int i = 0; i < kAdjustments; ++i) {
        if (id != kItems[i].Slider)
            continue;
        PrintPropertyControl_Range* control = Adjustment(i);
        // A slider without a control is reported as not handled, like an unknown id.
        if (!control)
            return false;
        // The position arrives as the trackbar's signed position in 32 bits.
        control->SetCurrentValue(static_cast<int32_t>(value));
        return true;
    }
    return false;
}

void ppEpsonVividColors::Apply() {
    // Commits before the base Apply, so the base already finds the new values.
    if (m_ticketDialogPage)
        for (int i = 0; i < kAdjustments; ++i)
            m_ticketDialogPage->CommitFromDialog(m_sliders[i], Adjustment(i));
    prtpage::Apply();
}

void ppEpsonVividColors::Cancel() {
    prtpage::Cancel();
    for (int i = 0; i < kAdjustments; ++i)
        if (PrintPropertyControl_Range* control = Adjustment(i))
            control->Initialize();
}

std::string ppEpsonVividColors::HelpTopic() const {
    return pages::HelpTopicOf("ppEpsonVividColors");
}
