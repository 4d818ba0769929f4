// Kestrion.exe stand-in: the three command lines the installer runs through cmd /c:
//   install /name:"printer" /model:"driver" /port:"port"
//   remove /printer:"printer"
//   remove /driver:"driver"
// Exit code 0 or the Win32 error. With KESTRION_LOG set, appends "<arguments> -> <code>"
// to that file, so tests see every run.
//
// Faults for tests, as rules separated by ";" in three variables. A rule is a command word,
// optionally followed by a space and the start of one of the run's arguments (without case):
// "install", "install /port:10.231.7.3", "remove /driver:".
//   KESTRION_FAIL  a matching run does nothing and ends with 1603 (ERROR_INSTALL_FAILURE)
//   KESTRION_IDLE  a matching run does nothing and ends with 0, as if it had done its work
//   KESTRION_HANG  a matching run logs "-> holding", does nothing until the manual-reset
//                  event named by KESTRION_RELEASE is set (at most ten minutes), then ends
//                  with 1223 (ERROR_CANCELLED)
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "KestrionSpool.h"

namespace {

const unsigned long kFailCode = 1603;      // ERROR_INSTALL_FAILURE
const unsigned long kReleasedCode = 1223;  // ERROR_CANCELLED
const DWORD kHoldLimitMs = 600000;

bool Option(const wchar_t* arg, const wchar_t* name, std::wstring& value) {
    size_t n = wcslen(name);
    if (_wcsnicmp(arg, name, n) != 0)
        return false;
    value = arg + n;
    return true;
}

std::wstring Variable(const wchar_t* name) {
    wchar_t value[4096] = {};
    DWORD n = GetEnvironmentVariableW(name, value, 4096);
    return n > 0 && n < 4096 ? std::wstring(value) : std::wstring();
}

void Log(int argc, wchar_t** argv, const wchar_t* result) {
    const std::wstring path = Variable(L"KESTRION_LOG");
    if (path.empty())
        return;
    FILE* f = _wfopen(path.c_str(), L"a, ccs=UTF-8");
    if (!f)
        return;
    for (int i = 1; i < argc; ++i)
        fwprintf(f, L"%ls[%ls]", i > 1 ? L" " : L"", argv[i]);
    fwprintf(f, L" -> %ls\n", result);
    fclose(f);
}

void LogCode(int argc, wchar_t** argv, unsigned long code) {
    Log(argc, argv, std::to_wstring(code).c_str());
}

bool RuleMatches(const std::wstring& rule, int argc, wchar_t** argv) {
    const size_t space = rule.find(L' ');
    const std::wstring command = rule.substr(0, space);
    if (command.empty() || _wcsicmp(command.c_str(), argv[1]) != 0)
        return false;
    if (space == std::wstring::npos)
        return true;
    const std::wstring start = rule.substr(space + 1);
    for (int i = 2; i < argc; ++i)
        if (_wcsnicmp(argv[i], start.c_str(), start.size()) == 0)
            return true;
    return false;
}

// True when a rule of the variable matches this run.
bool Faulted(const wchar_t* variable, int argc, wchar_t** argv) {
    const std::wstring rules = Variable(variable);
    size_t begin = 0;
    while (begin <= rules.size()) {
        size_t end = rules.find(L';', begin);
        if (end == std::wstring::npos)
            end = rules.size();
        if (RuleMatches(rules.substr(begin, end - begin), argc, argv))
            return true;
        begin = end + 1;
    }
    return false;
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

// A run held by KESTRION_HANG: waits for the test's release, then ends having done nothing.
unsigned long Hold(int argc, wchar_t** argv) {
    Log(argc, argv, L"holding");
    const std::wstring name = Variable(L"KESTRION_RELEASE");
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, name.empty() ? nullptr : name.c_str());
    if (release) {
        (void)WaitForSingleObject(release, kHoldLimitMs);  // released or given up: the same
        CloseHandle(release);
    }
    return kReleasedCode;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return ERROR_INVALID_PARAMETER;
    unsigned long code;
    if (argc >= 2 && Faulted(L"KESTRION_HANG", argc, argv))
        code = Hold(argc, argv);
    else if (argc >= 2 && Faulted(L"KESTRION_FAIL", argc, argv))
        code = kFailCode;
    else if (argc >= 2 && Faulted(L"KESTRION_IDLE", argc, argv))
        code = 0;
    else
        code = Run(argc, argv);
    LogCode(argc, argv, code);
    LocalFree(argv);
    return static_cast<int>(code);
}
