// ULocale: string-table lookups in this library's own resources.
#include "ULocale.h"

#include "UWindow.h"

#include <windows.h>

OString ULocale::GetString(uint32_t id) const {
    // A string-table entry holds at most 4097 characters.
    wchar_t buffer[4098];
    int n = LoadStringW(UDialog::FrameworkModule(), id, buffer,
                        static_cast<int>(sizeof(buffer) / sizeof(buffer[0])));
    return n > 0 ? OString(buffer, static_cast<size_t>(n)) : OString();
}
