// A plug-in for the factory tests: registers its creator while the DLL loads and removes it
// while the DLL unloads, as the driver plug-ins do.
#include "DriverFactory.h"
#include "PrinterModel.h"

#include <windows.h>

namespace {
const wchar_t kKey[] = L"TEST_PLUGIN:PrinterModel";

class PluginModel : public PrinterModel {
public:
    OString GetManufacturerName() const override { return L"From plug-in"; }
};

void* CreateModel() {
    return static_cast<PrinterModel*>(new PluginModel());
}

struct Registration {
    Registration() { DriverFactory::Register(kKey, CreateModel); }
    ~Registration() { DriverFactory::Unregister(kKey); }
} g_registration;
}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}
