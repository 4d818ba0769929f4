// XStringW: the foundation's UTF-16 string. Buffer, byte length and byte capacity, a cached
// narrow conversion (XStringBase.h), and an own printf-style formatter with "%@" for a
// string object. Not thread-safe: a string belongs to one thread at a time.
#pragma once

#include <windows.h>
#include <cstdarg>

#include "XStringBase.h"
#include "afxstr.h"

class XStringWList;

class XStringW : public XStringBase<XStringW, wchar_t, char> {
public:
    XStringW() = default;
    XStringW(const XStringW& other) = default;
    XStringW(const wchar_t* text) : XStringBase(text) {}
    ~XStringW() override = default;

    // The process-wide empty string (lives until process exit).
    static const XStringW& EmptyString();

    XStringW& operator=(const XStringW& other) = default;
    XStringW& operator=(const wchar_t* text) {  // as Assign
        Assign(text);
        return *this;
    }
    // Heap copy (new[], caller deletes[]) of the text; returns its length, 0 for an empty string.
    int CopyBuffer(wchar_t** copy) const;

    friend XStringW operator+(const XStringW& a, const XStringW& b);
    friend XStringW operator+(const XStringW& a, const wchar_t* b);
    static XStringW Concat(const wchar_t* text, const XStringW& s);
    XStringW WithCRLF() const;

    XStringW Left(int count) const;
    XStringW Mid(int start, int count = 0) const;
    XStringW Right(int count) const;
    XStringW Substring(int start, int end = -1) const;
    int Find(const wchar_t* pattern, int start = 0) const;
    XStringW& TrimRight();
    XStringW& TrimLeft();
    XStringW& MakeLower();
    void DeleteAt(int index);
    // Splits at any one character of delimiters (a set); copies go into out (emptied first).
    void Split(XStringWList& out, const wchar_t* delimiters, bool skipEmpty) const;
    void Split(XStringWList& out, const XStringW& delimiters, bool skipEmpty) const;

    int ToInt() const;
    int ToNumber() const;
    bool IsHexText() const;
    CString ToCString() const;

    // Narrow conversion into the conversion cache (valid until the next conversion, Empty or
    // destruction); null when the platform conversion fails.
    const char* GetMultiByte(UINT codePage = CP_ACP);

    // Formatter: %d %i %u %o %x %X (32-bit; "ll"/"I64" 64-bit, "z"/"I" pointer size) and
    // %f %F %g %G %e %E (double) with flags, width and precision; %c %C one character;
    // %s %S a wide text (%hs a narrow one), flags and width ignored; %@ a const XStringW*
    // (pass &str), flags and width ignored; %p a pointer; %% a percent sign.
    void FormatV(const wchar_t* format, va_list args);
};
