// Kestrion.exe stand-in: the three command lines the installer runs through cmd /c:
//   install /name:"printer" /model:"driver" /port:"port"
//   remove /printer:"printer"
//   remove /driver:"driver"
// Exit code 0 or the Win32 error. With KESTRION_LOG set, appends "<arguments> -> <code>"
// to that file, so tests see every run.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "KestrionSpool.h"

namespace {

bool Option(const wchar_t* arg, const wchar_t* name, std::wstring& value) {
    size_t n = wcslen(name);
    if (_wcsnicmp(arg, name, n) != 0)
        return false;
    value = arg + n;
    return true;
}

void Log(int argc, wchar_t** argv, unsigned long code) {
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"KESTRION_LOG", path, MAX_PATH))
        return;
    FILE* f = _wfopen(path, L"a, ccs=UTF-8");
    if (!f)
        return;
    for (int i = 1; i < argc; ++i)
        fwprintf(f, L"%ls[%ls]", i > 1 ? L" " : L"", argv[i]);
    fwprintf(f, L" -> %lu\n", code);
    fclose(f);
}

unsigned long Run(int argc, wchar_t** argv) {
    if (argc < 3)
        return ERROR_INVALID_PARAMETER;
    std::wstring name, model, port, printer, driver;
    if (_wcsicmp(argv[1], L"install") == 0) {
        for (int i = 2; i < argc; ++i) {
            if (!Option(argv[i], L"/name:", name) && !Option(argv[i], L"/model:", model) &&
                !Option(argv[i], L"/port:", port))
                return ERROR_INVALID_PARAMETER;
        }
        if (name.empty() || model.empty() || port.empty())
            return ERROR_INVALID_PARAMETER;
        return kestrion::InstallPrinter(name, model, port);
    }
    if (_wcsicmp(argv[1], L"remove") == 0 && argc == 3) {
        if (Option(argv[2], L"/printer:", printer) && !printer.empty())
            return kestrion::RemovePrinter(printer);
        if (Option(argv[2], L"/driver:", driver) && !driver.empty())
            return kestrion::RemoveDriver(driver);
    }
    return ERROR_INVALID_PARAMETER;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return ERROR_INVALID_PARAMETER;
    unsigned long code = Run(argc, argv);
    Log(argc, argv, code);
    LocalFree(argv);
    return static_cast<int>(code);
}
