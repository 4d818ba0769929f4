// Spooler work of the installation tool stand-in; see KestrionSpool.h.
#include "KestrionSpool.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace kestrion {
namespace {

// The spooler names printers, drivers and ports without regard to case.
bool SameName(const wchar_t* a, const std::wstring& b) {
    return a && CompareStringOrdinal(a, -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

const wchar_t kDriverFileName[] = L"kestrion_drv.txt";
const wchar_t kPrintProcessor[] = L"winprint";
const wchar_t kDataType[] = L"RAW";
const DWORD kDriverVersion = 3;

template <class Info>
std::vector<BYTE> Enumerate(BOOL(WINAPI* fn)(LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD),
                            DWORD level, DWORD* count) {
    DWORD needed = 0;
    *count = 0;
    fn(nullptr, level, nullptr, 0, &needed, count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!fn(nullptr, level, buffer.data(), needed, &needed, count))
        *count = 0;
    return buffer;
}

BOOL WINAPI EnumPortsAdapter(LPWSTR, DWORD level, LPBYTE b, DWORD cb, LPDWORD n, LPDWORD r) {
    return EnumPortsW(nullptr, level, b, cb, n, r);
}

// The local printers; error gets why when they could not be listed (no list is no answer).
std::vector<BYTE> Printers(DWORD* count, unsigned long* error) {
    DWORD needed = 0;
    *count = 0;
    *error = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, count)) {
        *count = 0;
        *error = GetLastError() ? GetLastError() : ERROR_INVALID_DATA;
    }
    return buffer;
}

bool DriverExists(const std::wstring& model) {
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count))
        return false;
    const DRIVER_INFO_1W* info = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (SameName(info[i].pName, model))
            return true;
    return false;
}

// The driver's files: one small text file in the temporary folder, copied by the spooler.
unsigned long AddDriver(const std::wstring& model) {
    wchar_t folder[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, folder))
        return GetLastError();
    std::wstring file = std::wstring(folder) + kDriverFileName;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    const char text[] = "driver stand-in\r\n";
    DWORD written = 0;
    WriteFile(h, text, sizeof(text) - 1, &written, nullptr);
    CloseHandle(h);
    DRIVER_INFO_3W info = {};
    info.cVersion = kDriverVersion;
    info.pName = const_cast<wchar_t*>(model.c_str());
    info.pDriverPath = const_cast<wchar_t*>(file.c_str());
    info.pDataFile = const_cast<wchar_t*>(file.c_str());
    info.pConfigFile = const_cast<wchar_t*>(file.c_str());
    info.pDefaultDataType = const_cast<wchar_t*>(kDataType);
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES))
        return GetLastError();
    return 0;
}

}  // namespace

bool PortExists(const std::wstring& port) {
    DWORD count = 0;
    std::vector<BYTE> buffer = Enumerate<PORT_INFO_1W>(EnumPortsAdapter, 1, &count);
    const PORT_INFO_1W* info = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (SameName(info[i].pName, port))
            return true;
    return false;
}

unsigned long InstallPrinter(const std::wstring& name, const std::wstring& model,
                             const std::wstring& port, bool checkPort) {
    DWORD count = 0;
    unsigned long listError = 0;
    std::vector<BYTE> buffer = Printers(&count, &listError);
    if (listError)
        return listError;
    const PRINTER_INFO_2W* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (SameName(printers[i].pPrinterName, name))
            return ERROR_PRINTER_ALREADY_EXISTS;
    if (checkPort && !PortExists(port))
        return ERROR_UNKNOWN_PORT;
    if (!DriverExists(model)) {
        unsigned long error = AddDriver(model);
        if (error)
            return error;
    }
    PRINTER_INFO_2W info = {};
    info.pPrinterName = const_cast<wchar_t*>(name.c_str());
    info.pPortName = const_cast<wchar_t*>(port.c_str());
    info.pDriverName = const_cast<wchar_t*>(model.c_str());
    info.pPrintProcessor = const_cast<wchar_t*>(kPrintProcessor);
    info.pDatatype = const_cast<wchar_t*>(kDataType);
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!h)
        return GetLastError();
    ClosePrinter(h);
    return 0;
}

unsigned long RemovePrinter(const std::wstring& name) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &h, &defaults))
        return GetLastError();
    BOOL ok = DeletePrinter(h);
    unsigned long error = ok ? 0 : GetLastError();
    ClosePrinter(h);
    return error;
}

unsigned long RemoveDriver(const std::wstring& driver) {
    DWORD count = 0;
    unsigned long listError = 0;
    std::vector<BYTE> buffer = Printers(&count, &listError);
    if (listError)
        return listError;
    const PRINTER_INFO_2W* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (SameName(printers[i].pDriverName, driver))
            return ERROR_PRINTER_DRIVER_IN_USE;
    if (!DeletePrinterDriverW(nullptr, nullptr, const_cast<wchar_t*>(driver.c_str())))
        return GetLastError();
    return 0;
}

}  // namespace kestrion
