// extui: the registrations of the model's property controls, in their order and under their
// model conditions, and what the media-feed job reads of two of them.
#include "extui.h"

#include "ControlRegistration.h"
#include "PrinterSettingsControls.h"

void extui::RegisterModelControls(const extmodel& model) {
    // A second registration replaces the controls of the first, which would commit too.
    GetPropertyControlFactory().DestroyControls();
    m_controls = PropertyControlBlock();
    RegisterExtPropertyControls(GetPropertyControlFactory(), m_controls, model);
}

bool extui::SelectedMediaFeedOptions(uint32_t& powerUp, uint32_t& headClose) const {
    const PropertyControl_PowerUp* powerUpControl = m_controls.PowerUp;
    const PropertyControl_HeadClose* headCloseControl = m_controls.HeadClose;
    if (!powerUpControl || !headCloseControl || !powerUpControl->IsInitialized() ||
        !headCloseControl->IsInitialized())
        return false;
    powerUp = static_cast<uint32_t>(powerUpControl->GetSelectedOption());
    headClose = static_cast<uint32_t>(headCloseControl->GetSelectedOption());
    return true;
}
