// XStringA: the foundation's narrow string (text in a code page), the twin of XStringW with
// character size 1, a cached wide conversion and the narrow formatter ("%@" takes a
// const XStringA*). Every buffer is overwritten with zeros before it is freed.
#pragma once

#include <windows.h>
#include <cstdarg>

#include "XStringBase.h"
#include "afxstr.h"

class XStringA : public XStringBase<XStringA, char, wchar_t> {
public:
    XStringA() = default;
    XStringA(const XStringA& other) = default;
    XStringA(const char* text) : XStringBase(text) {}
    ~XStringA() override = default;

    static const XStringA& EmptyString();

    XStringA& operator=(const XStringA& other) = default;
    XStringA& operator=(const char* text) {  // as Assign
        Assign(text);
        return *this;
    }
    // Appends this string's text to target and returns target.
    XStringA& AppendTo(XStringA& target) const;
    // Appends a wide text converted to the ANSI code page.
    void AppendWide(const CString& text);

    // Wide conversion into the conversion cache; null when the platform conversion fails.
    const wchar_t* GetWide(UINT codePage = CP_ACP);

    // The narrow formatter: as XStringW's, with narrow texts for %s %S (%ls a wide one),
    // %c the low 8 bits, and %@ a const XStringA*.
    void FormatV(const char* format, va_list args);
};
