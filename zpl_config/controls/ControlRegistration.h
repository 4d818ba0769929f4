// Which property controls a model gets, in the framework's registration order: every step
// has its model condition; a control the model does not get leaves its block entry null.
#pragma once

#include "PropertyControlList.h"
#include "PrintPropertyControl.h"

class extmodel;

// Registers the model's controls with the factory, storing each in its block entry.
void RegisterExtPropertyControls(PrintPropertyControlFactory& factory, PropertyControlBlock& block,
                                 const extmodel& model);
