// XStringA: the foundation's narrow string (text in a code page), the twin of XStringW with
// character size 1, a cached wide conversion and the narrow formatter ("%@" takes a
// const XStringA*). Every buffer is overwritten with zeros before it is freed.
#pragma once

#include <windows.h>
#include <cstdarg>

#include "afxstr.h"

class XStringA {
public:
    XStringA();
    XStringA(const XStringA& other);
    XStringA(const char* text);
    virtual ~XStringA();

    static const XStringA& EmptyString();

    XStringA& operator=(const XStringA& other);
    XStringA& operator=(const char* text);  // as Assign
    void Assign(const char* text);
    void Append(const char* text);
    XStringA& operator+=(const XStringA& other);
    XStringA& operator+=(const char* text);
    // Appends this string's text to target and returns target.
    XStringA& AppendTo(XStringA& target) const;
    // Appends a wide text converted to the ANSI code page.
    void AppendWide(const CString& text);
    void AppendBytes(int byteCount, const void* source);
    void Grow(int extraBytes);
    void Empty(int capacityChars = 0);

    bool HasText() const { return m_nByteLength > 0; }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator==(const XStringA& other) const { return *this == other.m_pBuffer; }
    bool operator!=(const XStringA& other) const { return !(*this == other.m_pBuffer); }

    // Wide conversion into the conversion cache; null when the platform conversion fails.
    const wchar_t* GetWide(UINT codePage = CP_ACP);

    // The narrow formatter: as XStringW's, with narrow texts for %s %S (%ls a wide one),
    // %c the low 8 bits, and %@ a const XStringA*.
    void Format(const char* format, ...);
    void AppendFormat(const char* format, ...);
    void FormatV(const char* format, va_list args);

    const char* GetBuffer() const { return m_pBuffer; }
    const char* c_str() const { return m_pBuffer; }
    int GetLength() const { return m_nByteLength; }
    int GetByteLength() const { return m_nByteLength; }
    int GetByteCapacity() const { return m_nByteCapacity; }
    int GetCharSize() const { return m_nCharSize; }
    int GetConversionLength() const { return m_nConvLength; }

private:
    void ReleaseCache();
    void AppendChars(const char* text, int count);

    char* m_pBuffer;        // text and one zero byte; C heap
    int m_nByteLength;
    int m_nByteCapacity;
    int m_nCharSize;        // 1
    wchar_t* m_pConvCache;  // last wide conversion (new[]), or null
    int m_nConvLength;      // wide characters in m_pConvCache
};
