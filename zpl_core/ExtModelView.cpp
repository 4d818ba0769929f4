// Binds a private extmodel to a framework model's entry when the model is not one itself.
#include "ExtModelView.h"

ExtModelView::ExtModelView(const PrinterModel& model)
    : m_model(dynamic_cast<const extmodel*>(&model)) {
    if (m_model)
        return;
    m_bound.reset(new extmodel());
    // An unbound copy (the model has no database entry) answers every question with its default.
    m_bound->Bind(model.GetDatabase(), model.GetModelName(), model.GetRegistry(),
                  &model.GetPrinterInfo());
    m_model = m_bound.get();
}
