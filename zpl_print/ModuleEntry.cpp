// Entry of the print module: its model creator announced to the framework's factory while
// the module loads (withdrawn at unload), DllMain, and the exports the framework calls to make
// and destroy the module's model and device.
#include "extdev.h"
#include "extmodel.h"

#include "DriverFactory.h"

#include <windows.h>

#include <new>

namespace {

const wchar_t kPrintModelKey[] = L"PRINT_ZPL:PrinterModel";

void RegisterPrintModelCreator() {
    DriverFactory::Register(kPrintModelKey, &extmodel::Create);
}
void UnregisterPrintModelCreator() {
    DriverFactory::Unregister(kPrintModelKey);
}

class ScopedRegistration {
public:
    ScopedRegistration() { RegisterPrintModelCreator(); }
    ~ScopedRegistration() { UnregisterPrintModelCreator(); }
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;
};

const ScopedRegistration s_printModel;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

extern "C" PrinterModel* CreatePrinterModel(const PrinterInfo* info) {
    return PrinterModel::Create(info, PrinterModel::ModulePrint);
}

extern "C" void DestroyPrinterModel(PrinterModel** model) {
    PrinterModel::Destroy(model);
}

// A member that throws while the device is built: what was built is destroyed, the memory
// freed, and the exception passes on (new and the constructor see to all three).
extern "C" extdev* CreatePrtDev(PrinterModel* model) {
    return new extdev(model);
}

extern "C" void DestroyPrtDev(extdev** device) {
    if (device && *device) {
        delete *device;
        *device = nullptr;
    }
}
