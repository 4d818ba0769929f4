// The property-control framework's objects that a driver's UI object holds: the factory that
// makes controls (and tells them the model, UI object, locale, registry and record), the block
// of driver objects every control reaches, and the page object that binds dialog items to
// controls (nothing bound yet: the pages come with the page base).
#pragma once
#include "pellmar_configbase_api.h"

#include "ORegistry.h"

#include <cstdint>

class prtui;
class PrinterModel;
class ULocale;

class PELLMAR_CONFIGBASE_API PrintPropertyControlFactory {
public:
    explicit PrintPropertyControlFactory(prtui* owner) : m_owner(owner) {}
    PrinterModel* GetModel() const;
    prtui* GetPrtUi() const { return m_owner; }
    const ULocale* GetLocale() const;
    PrinterRegistry GetPrinterRegistry() const;
    void* GetConfig() const;
    void SetConfigurationType(int32_t type) { m_configurationType = type; }
    int32_t GetConfigurationType() const { return m_configurationType; }

private:
    prtui* m_owner;
    int32_t m_configurationType = 0;
};

class PELLMAR_CONFIGBASE_API PrintPropertyControl_DriverObjects {
public:
    void SetExtModel(PrinterModel* model) { m_model = model; }
    void SetPrtUi(prtui* ui) { m_ui = ui; }
    void SetLocale(const ULocale* locale) { m_locale = locale; }
    void SetRegistry(const PrinterRegistry& registry) { m_registry = registry; }
    void SetConfig(void* config) { m_config = config; }
    PrinterModel* GetExtModel() const { return m_model; }
    prtui* GetPrtUi() const { return m_ui; }
    const ULocale* GetLocale() const { return m_locale; }
    const PrinterRegistry& GetRegistry() const { return m_registry; }
    void* GetConfig() const { return m_config; }

private:
    PrinterModel* m_model = nullptr;
    prtui* m_ui = nullptr;
    const ULocale* m_locale = nullptr;
    PrinterRegistry m_registry;
    void* m_config = nullptr;
};

class PELLMAR_CONFIGBASE_API PrintTicketDialogPage {
public:
    PrintTicketDialogPage() = default;
    virtual ~PrintTicketDialogPage() = default;
};
