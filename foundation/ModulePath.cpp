// ModulePath: the program's path, folder and name, file tests and the WOW64 question.
#include "ModulePath.h"

#include <windows.h>

#include <cwchar>

namespace {

const int kModulePathChars = 1024;

}  // namespace

namespace ModulePath {

XStringW Path(bool fullPath) {
    wchar_t path[kModulePathChars + 1] = {};
    GetModuleFileNameW(nullptr, path, kModulePathChars);
    XStringW full(path);
    SecureZeroMemory(path, sizeof(path));
    if (fullPath)
        return full;
    const wchar_t* slash = wcsrchr(full.c_str(), L'\\');
    return slash ? XStringW(slash + 1) : full;
}

XStringW Folder() {
    XStringW full = Path(true);
    const wchar_t* text = full.c_str();
    const wchar_t* slash = wcsrchr(text, L'\\');
    return slash ? full.Left(static_cast<int>(slash - text)) : XStringW();
}

XStringW Name() {
    return Path(false);
}

bool FileExists(const XStringW& path, bool relativeToProgram) {
    XStringW full;
    if (relativeToProgram) {
        XStringW folder = Folder();
        full.Format(L"%@\\%@", &folder, &path);
    } else {
        full = path;
    }
    HANDLE file = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool IsWow64() {
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64))
        return false;
    return wow64 != FALSE;
}

}  // namespace ModulePath
