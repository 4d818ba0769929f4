// Quendril.exe stand-in: the device maker's helper that switches the "Ports" device of one
// COM port on or off. Command line: "COMn 0" (disable) or "COMn 1" (enable), nothing else.
// Asks the class installer for DIF_PROPERTYCHANGE and exits with 0 or the Win32 error.
// With QUENDRIL_LOG set, appends "<arguments> -> <code>" to that file, so tests see every run.
#include <windows.h>
#include <setupapi.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t kPortsClass[] = L"Ports";
const wchar_t kPortNameValue[] = L"PortName";
const size_t kMaxComDigits = 3;

bool IsComName(const wchar_t* name) {
    const size_t n = wcslen(name);
    if (n < 4 || n > 3 + kMaxComDigits || wcsncmp(name, L"COM", 3) != 0)
        return false;
    for (size_t i = 3; i < n; ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return false;
    }
    return true;
}

std::wstring PortName(HDEVINFO devices, SP_DEVINFO_DATA* device) {
    HKEY key = SetupDiOpenDevRegKey(devices, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return std::wstring();
    wchar_t name[MAX_PATH] = {};
    DWORD type = 0, size = sizeof(name) - sizeof(wchar_t);
    const LONG rc =
        RegQueryValueExW(key, kPortNameValue, nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::wstring(name) : std::wstring();
}

unsigned long Switch(const wchar_t* comName, bool enable) {
    DWORD count = 0;
    SetupDiClassGuidsFromNameW(kPortsClass, nullptr, 0, &count);
    if (count == 0)
        return ERROR_NOT_FOUND;
    std::vector<GUID> guids(count);
    if (!SetupDiClassGuidsFromNameW(kPortsClass, guids.data(), count, &count))
        return GetLastError();
    HDEVINFO devices = SetupDiGetClassDevsW(&guids[0], nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return GetLastError();
    unsigned long code = ERROR_NOT_FOUND;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        if (PortName(devices, &device) != comName)
            continue;
        SP_PROPCHANGE_PARAMS change = {};
        change.ClassInstallHeader.cbSize = sizeof(change.ClassInstallHeader);
        change.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
        change.StateChange = enable ? DICS_ENABLE : DICS_DISABLE;
        change.Scope = DICS_FLAG_CONFIGSPECIFIC;
        SetupDiSetClassInstallParamsW(devices, &device, &change.ClassInstallHeader, sizeof(change));
        code = SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, devices, &device) ? ERROR_SUCCESS
                                                                               : GetLastError();
        break;
    }
    SetupDiDestroyDeviceInfoList(devices);
    return code;
}

unsigned long Run(int argc, wchar_t** argv) {
    if (argc != 3 || !IsComName(argv[1]))
        return ERROR_INVALID_PARAMETER;
    if (wcscmp(argv[2], L"0") != 0 && wcscmp(argv[2], L"1") != 0)
        return ERROR_INVALID_PARAMETER;
    return Switch(argv[1], argv[2][0] == L'1');
}

void Log(int argc, wchar_t** argv, unsigned long code) {
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"QUENDRIL_LOG", path, MAX_PATH))
        return;
    FILE* f = _wfopen(path, L"a, ccs=UTF-8");
    if (!f)
        return;
    for (int i = 1; i < argc; ++i)
        fwprintf(f, L"%ls%ls", i > 1 ? L" " : L"", argv[i]);
    fwprintf(f, L" -> %lu\n", code);
    fclose(f);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return ERROR_INVALID_PARAMETER;
    const unsigned long code = Run(argc, argv);
    Log(argc, argv, code);
    LocalFree(argv);
    return static_cast<int>(code);
}
