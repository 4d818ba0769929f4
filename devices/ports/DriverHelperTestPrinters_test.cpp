// Test-only Windows printers of the LPT test bed (see DriverHelperTestPrinters_test.h).
#include "DriverHelperTestPrinters_test.h"

#include <winspool.h>

#include <vector>

#include "KestrionSpool.h"
#include "test_env.h"

namespace testprinters {

namespace {

const DWORD kLevel = 2;

struct Info {
    std::vector<BYTE> buffer;
    HANDLE printer = nullptr;
    PRINTER_INFO_2W* info() { return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data()); }
    ~Info() {
        if (printer)
            ClosePrinter(printer);
    }
};

bool Query(const std::wstring& name, Info& out) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &out.printer, &defaults))
        return false;
    DWORD needed = 0;
    GetPrinterW(out.printer, kLevel, nullptr, 0, &needed);
    out.buffer.assign(needed ? needed : 1, 0);
    return GetPrinterW(out.printer, kLevel, out.buffer.data(), needed, &needed) != FALSE;
}

}  // namespace

std::wstring PortOf(const std::wstring& printer) {
    Info i;
    if (!Query(printer, i))
        return L"(gone)";
    return i.info()->pPortName ? i.info()->pPortName : L"";
}

DWORD AttributesOf(const std::wstring& printer) {
    Info i;
    return Query(printer, i) ? i.info()->Attributes : 0;
}

bool Set(const std::wstring& printer, const wchar_t* port, DWORD attributes) {
    Info i;
    if (!Query(printer, i))
        return false;
    i.info()->pPortName = const_cast<wchar_t*>(port);
    i.info()->Attributes = attributes;
    i.info()->pSecurityDescriptor = nullptr;
    return SetPrinterW(i.printer, kLevel, i.buffer.data(), 0) != FALSE;
}

void Printers::Reset() {
    Set(com3, L"COM3:", kCom3Attributes);
    Set(com30, L"COM30:", PRINTER_ATTRIBUTE_LOCAL);
    Set(lpt1, L"LPT1:", PRINTER_ATTRIBUTE_LOCAL);
}

Printers& Get() {
    static Printers printers;
    static bool tried = false;
    if (tried)
        return printers;
    tried = true;
    printers.com3 = testenv::UniqueName(L"qvm_com3") + L"_" + std::to_wstring(GetTickCount());
    printers.com30 = printers.com3 + L"_com30";
    printers.lpt1 = printers.com3 + L"_lpt1";
    printers.installed = kestrion::InstallPrinter(printers.com3, kModel, L"COM3:") == 0 &&
                         kestrion::InstallPrinter(printers.com30, kModel, L"COM30:", false) == 0 &&
                         kestrion::InstallPrinter(printers.lpt1, kModel, L"LPT1:") == 0 &&
                         Set(printers.com3, L"COM3:", kCom3Attributes);
    return printers;
}

}  // namespace testprinters
