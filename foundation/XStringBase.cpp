// XStringBase (see XStringBase.h), made for XStringA and XStringW.
#include "XStringBase.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "XMemory.h"
#include "XStringA.h"
#include "XStringW.h"

namespace {
inline size_t Length(const char* text) {
    return strlen(text);
}
inline size_t Length(const wchar_t* text) {
    return wcslen(text);
}
inline int Compare(const char* a, const char* b) {
    return strcmp(a, b);
}
inline int Compare(const wchar_t* a, const wchar_t* b) {
    return wcscmp(a, b);
}
// The platform conversion in either direction; without a target it answers the size.
inline int Convert(UINT codePage, const char* text, int length, wchar_t* target, int size) {
    return MultiByteToWideChar(codePage, 0, text, length, target, size);
}
inline int Convert(UINT codePage, const wchar_t* text, int length, char* target, int size) {
    return WideCharToMultiByte(codePage, 0, text, length, target, size, nullptr, nullptr);
}
}  // namespace

template <class D, class C, class O>
XStringBase<D, C, O>::XStringBase()
    : m_pBuffer(static_cast<C*>(XAllocZeroed(sizeof(C)))), m_nByteLength(0), m_nByteCapacity(0),
      m_nCharSize((int)sizeof(C)), m_pConvCache(nullptr), m_nConvLength(0) {}

template <class D, class C, class O>
XStringBase<D, C, O>::XStringBase(const XStringBase& other) : XStringBase() {
    if (other.m_nByteLength > 0) {
        Grow(other.m_nByteLength);
        AppendBytes(other.m_nByteLength, other.m_pBuffer);
    }
}

template <class D, class C, class O>
XStringBase<D, C, O>::XStringBase(const C* text) : XStringBase() {
    if (text) {
        int bytes = (int)(Length(text) * sizeof(C));
        Grow(bytes);
        AppendBytes(bytes, text);
    }
}

template <class D, class C, class O>
XStringBase<D, C, O>::~XStringBase() {
    ReleaseCache();
    XWipeFree(m_pBuffer, (size_t)(m_nByteLength + m_nCharSize));
    m_pBuffer = nullptr;
}

template <class D, class C, class O>
void XStringBase<D, C, O>::ReleaseCache() {
    if (m_pConvCache)
        XWipeDeleteArray(m_pConvCache, (size_t)m_nConvLength + 1);
    m_pConvCache = nullptr;
    m_nConvLength = 0;
}

template <class D, class C, class O>
XStringBase<D, C, O>& XStringBase<D, C, O>::operator=(const XStringBase& other) {
    if (this == &other)
        return *this;
    Empty(other.GetLength());
    AppendBytes(other.m_nByteLength, other.m_pBuffer);
    return *this;
}

template <class D, class C, class O>
void XStringBase<D, C, O>::Assign(const C* text) {
    if (!text) {
        Empty(0);
        return;
    }
    D copy(text);  // text may point into this string
    Empty(copy.GetLength());
    AppendBytes(copy.m_nByteLength, copy.m_pBuffer);
}

template <class D, class C, class O>
void XStringBase<D, C, O>::Append(const C* text) {
    if (text)
        AppendBytes((int)(Length(text) * sizeof(C)), text);
}

template <class D, class C, class O>
D& XStringBase<D, C, O>::operator+=(const D& other) {
    AppendBytes((int)(Length(other.m_pBuffer) * sizeof(C)), other.m_pBuffer);
    return static_cast<D&>(*this);
}

template <class D, class C, class O>
D& XStringBase<D, C, O>::operator+=(const C* text) {
    Append(text);
    return static_cast<D&>(*this);
}

template <class D, class C, class O>
void XStringBase<D, C, O>::AppendChars(const C* text, int count) {
    AppendBytes(count * (int)sizeof(C), text);
}

template <class D, class C, class O>
void XStringBase<D, C, O>::AppendBytes(int byteCount, const void* source) {
    if (byteCount <= 0 || !source)
        return;
    const char* src = static_cast<const char*>(source);
    const char* own = reinterpret_cast<const char*>(m_pBuffer);
    size_t ownSize = (size_t)(m_nByteCapacity + 1) * (size_t)m_nCharSize;
    if (src >= own && src < own + ownSize) {
        // Source inside the own buffer, which growing may move: go through a copy.
        D copy;
        copy.AppendBytes(byteCount, source);
        AppendBytes(byteCount, copy.m_pBuffer);
        return;
    }
    if (m_nByteCapacity < m_nByteLength + byteCount)
        Grow(byteCount);
    char* dst = reinterpret_cast<char*>(m_pBuffer) + m_nByteLength;
    memcpy(dst, src, (size_t)byteCount);
    m_nByteLength += byteCount;
    memset(dst + byteCount, 0, (size_t)m_nCharSize);
}

template <class D, class C, class O>
void XStringBase<D, C, O>::Grow(int extraBytes) {
    if (extraBytes < 0)
        extraBytes = 0;
    int newCapacity = m_nByteLength + extraBytes;
    if (m_nByteCapacity >= newCapacity && m_pBuffer)
        return;
    size_t newSize = (size_t)(newCapacity + 1) * (size_t)m_nCharSize;
    m_pBuffer = static_cast<C*>(XGrowBlock(m_pBuffer, (size_t)m_nByteLength, newSize));
    m_nByteCapacity = newCapacity;
}

template <class D, class C, class O>
void XStringBase<D, C, O>::Empty(int capacityChars) {
    if (m_nByteLength == 0)
        return;
    if (capacityChars < 0)
        capacityChars = 0;
    XWipeFree(m_pBuffer, (size_t)(m_nByteLength + m_nCharSize));
    ReleaseCache();
    m_nByteCapacity = capacityChars * m_nCharSize;
    m_pBuffer = static_cast<C*>(XAllocZeroed((size_t)(m_nByteCapacity + 1) * (size_t)m_nCharSize));
    m_nByteLength = 0;
}

template <class D, class C, class O>
bool XStringBase<D, C, O>::operator==(const C* text) const {
    static const C kEmpty[1] = {};
    const C* t = text ? text : kEmpty;
    return Compare(m_pBuffer, t) == 0 && (size_t)GetLength() == Length(t);
}

template <class D, class C, class O>
const O* XStringBase<D, C, O>::ConvertToOther(unsigned int codePage) {
    ReleaseCache();
    if (m_nByteLength == 0) {
        m_pConvCache = new O[1]();
        return m_pConvCache;
    }
    const int length = GetLength();
    const int size = Convert(codePage, m_pBuffer, length, nullptr, 0);
    if (size <= 0)
        return nullptr;
    m_pConvCache = new O[(size_t)size + 1]();
    const int done = Convert(codePage, m_pBuffer, length, m_pConvCache, size);
    if (done <= 0) {
        // Wiped at once rather than kept until the next conversion.
        XWipeDeleteArray(m_pConvCache, (size_t)size + 1);
        m_pConvCache = nullptr;
        return nullptr;
    }
    m_nConvLength = done;
    m_pConvCache[done] = 0;
    return m_pConvCache;
}

template <class D, class C, class O>
void XStringBase<D, C, O>::Format(const C* format, ...) {
    Empty(0);
    va_list args;
    va_start(args, format);
    static_cast<D*>(this)->FormatV(format, args);
    va_end(args);
}

template <class D, class C, class O>
void XStringBase<D, C, O>::AppendFormat(const C* format, ...) {
    va_list args;
    va_start(args, format);
    static_cast<D*>(this)->FormatV(format, args);
    va_end(args);
}

template class XStringBase<XStringA, char, wchar_t>;
template class XStringBase<XStringW, wchar_t, char>;
