// ULocale: string-table lookups in this library's own resources.
#include "ULocale.h"

#include "BaseModule.h"

namespace {
const char s_anchor = 0;  // an address inside this library
}  // namespace

HMODULE ConfigBaseModule() {
    static HMODULE module = [] {
        HMODULE m = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&s_anchor), &m);
        return m;
    }();
    return module;
}

OString ULocale::GetString(uint32_t id) const {
    // A string-table entry holds at most 4097 characters.
    wchar_t buffer[4098];
    int n = LoadStringW(ConfigBaseModule(), id, buffer,
                        static_cast<int>(sizeof(buffer) / sizeof(buffer[0])));
    return n > 0 ? OString(buffer, static_cast<size_t>(n)) : OString();
}
