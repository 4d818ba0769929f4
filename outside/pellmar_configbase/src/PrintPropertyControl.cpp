// PrintPropertyControlFactory: what it tells controls comes from its UI object.
#include "PrintPropertyControl.h"

#include "prtui.h"

PrinterModel* PrintPropertyControlFactory::GetModel() const {
    return m_owner->GetModel();
}
const ULocale* PrintPropertyControlFactory::GetLocale() const {
    return &m_owner->GetLocale();
}
PrinterRegistry PrintPropertyControlFactory::GetPrinterRegistry() const {
    return m_owner->GetPrinterRegistry();
}
void* PrintPropertyControlFactory::GetConfig() const {
    return m_owner->GetConfig();
}
