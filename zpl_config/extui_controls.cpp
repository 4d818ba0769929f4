// extui: the registrations of the model's property controls, in their order and under their
// model conditions. None are registered yet.
#include "extui.h"

void extui::RegisterModelControls(const extmodel& /*model*/) {}

bool extui::SelectedMediaFeedOptions(uint32_t& /*powerUp*/, uint32_t& /*headClose*/) const {
    return false;
}
