// The model questions the ESC/Label pages ask of their page's model.
#pragma once

#include "extmodel.h"
#include "prtpage.h"

// The page's model as the driver's (null for another kind).
inline const extmodel* ExtModelOf(const prtpage& page) {
    return dynamic_cast<const extmodel*>(page.GetModel());
}
// A CW model: CW-C6xxx or CW-C4xxx.
inline bool IsCWModel(const prtpage& page) {
    const extmodel* model = ExtModelOf(page);
    return model && model->IsCWCModel();
}
inline bool IsCWC4xxxModel(const prtpage& page) {
    const extmodel* model = ExtModelOf(page);
    return model && model->IsCWC4xxxModel();
}
