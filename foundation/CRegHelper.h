// CRegHelper: stateless reads (and the one delete) of values under HKEY_LOCAL_MACHINE in a
// chosen registry view: view32 true opens with KEY_WOW64_32KEY, false with KEY_WOW64_64KEY.
// The wrappers without a view take the process's own (32-bit view inside a WOW64 process).
// Failures answer type 0 / false / empty and write a trace line. Any thread may call them.
#pragma once

#include <windows.h>

#include "XStringW.h"

class CRegHelper {
public:
    // The view flag of the process: true inside a 32-bit process on 64-bit Windows.
    static bool ProcessView();

    // The value's type (REG_SZ 1, REG_BINARY 3, REG_DWORD 4, REG_MULTI_SZ 7, REG_QWORD 11),
    // 0 when the key cannot be opened or the value is missing.
    static DWORD GetValueType(const XStringW& subkey, const XStringW& name, bool view32);
    static DWORD GetValueType(const XStringW& subkey, const XStringW& name) {
        return GetValueType(subkey, name, ProcessView());
    }
    // Reads the value by its type: REG_SZ as text; REG_MULTI_SZ as its non-empty strings each
    // followed by "\n"; REG_DWORD / REG_QWORD (low 32 bits) as number and "%u" text;
    // REG_BINARY up to 10 bytes, number = bytes read. Returns the type, 0 on failure, and 0
    // too when the data could not be read (a REG_DWORD of 8 bytes, a value that grew).
    static DWORD GetValue(const XStringW& subkey, const XStringW& name, XStringW& text,
                          DWORD& number, bool view32);
    // Text of a REG_SZ or REG_MULTI_SZ value; empty for other types or when missing.
    static XStringW GetString(const XStringW& subkey, const XStringW& name);
    static XStringW GetStringView(const XStringW& subkey, const XStringW& name, bool view32);
    // The same into out; true for REG_SZ and REG_MULTI_SZ.
    static bool QueryString(const XStringW& subkey, const XStringW& name, XStringW& out);
    // REG_DWORD or REG_QWORD through its decimal text (XStringW::ToNumber); false and number
    // untouched for other types and missing values.
    static bool GetNumber(const XStringW& subkey, const XStringW& name, int& number);

    // Deletes the key parent\child with its values (it must have no subkeys of its own);
    // true when it was deleted.
    static bool DeleteSubKey(const XStringW& parent, const XStringW& child, bool view32);
    static bool DeleteSubKey(const XStringW& parent, const XStringW& child) {
        return DeleteSubKey(parent, child, ProcessView());
    }
};
