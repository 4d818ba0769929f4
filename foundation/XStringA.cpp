// XStringA (see XStringA.h): the narrow twin of XStringW, character size 1, with a cached
// wide conversion. Every buffer is zeroed before it is released.
#include "XStringA.h"

#include <cstring>

#include "XMemory.h"
#include "XStringFormat.h"

XStringA::XStringA()
    : m_pBuffer(static_cast<char*>(XAllocZeroed(1))),
      m_nByteLength(0),
      m_nByteCapacity(0),
      m_nCharSize(1),
      m_pConvCache(nullptr),
      m_nConvLength(0) {}

XStringA::XStringA(const XStringA& other) : XStringA() {
    if (other.m_nByteLength > 0) {
        Grow(other.m_nByteLength);
        AppendBytes(other.m_nByteLength, other.m_pBuffer);
    }
}

XStringA::XStringA(const char* text) : XStringA() {
    if (text) {
        int bytes = (int)strlen(text);
        Grow(bytes);
        AppendBytes(bytes, text);
    }
}

XStringA::~XStringA() {
    ReleaseCache();
    XWipeFree(m_pBuffer, (size_t)m_nByteLength + 1);
    m_pBuffer = nullptr;
}

const XStringA& XStringA::EmptyString() {
    static const XStringA empty("");
    return empty;
}
static const XStringA& s_emptyA = XStringA::EmptyString();

void XStringA::ReleaseCache() {
    if (m_pConvCache) XWipeDeleteArray(m_pConvCache, (size_t)m_nConvLength + 1);
    m_pConvCache = nullptr;
    m_nConvLength = 0;
}

XStringA& XStringA::operator=(const XStringA& other) {
    if (this == &other) return *this;
    Empty(other.m_nByteLength);
    AppendBytes(other.m_nByteLength, other.m_pBuffer);
    return *this;
}

XStringA& XStringA::operator=(const char* text) {
    Assign(text);
    return *this;
}

void XStringA::Assign(const char* text) {
    if (!text) {
        Empty(0);
        return;
    }
    XStringA copy(text);
    Empty(copy.m_nByteLength);
    AppendBytes(copy.m_nByteLength, copy.m_pBuffer);
}

void XStringA::Append(const char* text) {
    if (text) AppendBytes((int)strlen(text), text);
}

XStringA& XStringA::operator+=(const XStringA& other) {
    AppendBytes((int)strlen(other.m_pBuffer), other.m_pBuffer);
    return *this;
}

XStringA& XStringA::operator+=(const char* text) {
    Append(text);
    return *this;
}

XStringA& XStringA::AppendTo(XStringA& target) const {
    target += *this;
    return target;
}

void XStringA::AppendWide(const CString& text) {
    if (text.IsEmpty()) return;
    int size = WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return;
    char* tmp = static_cast<char*>(XAllocZeroed((size_t)size + 1));
    int done = WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), tmp, size, nullptr, nullptr);
    if (done > 0) {
        tmp[done] = 0;
        Append(tmp);
    }
    XWipeFree(tmp, (size_t)size + 1);
}

void XStringA::AppendChars(const char* text, int count) { AppendBytes(count, text); }

void XStringA::AppendBytes(int byteCount, const void* source) {
    if (byteCount <= 0 || !source) return;
    const char* src = static_cast<const char*>(source);
    if (src >= m_pBuffer && src < m_pBuffer + m_nByteCapacity + 1) {
        XStringA copy;
        copy.AppendBytes(byteCount, source);
        AppendBytes(byteCount, copy.m_pBuffer);
        return;
    }
    if (m_nByteCapacity < m_nByteLength + byteCount) Grow(byteCount);
    memcpy(m_pBuffer + m_nByteLength, src, (size_t)byteCount);
    m_nByteLength += byteCount;
    m_pBuffer[m_nByteLength] = 0;
}

void XStringA::Grow(int extraBytes) {
    if (extraBytes < 0) extraBytes = 0;
    int newCapacity = m_nByteLength + extraBytes;
    if (m_nByteCapacity >= newCapacity && m_pBuffer) return;
    m_pBuffer = static_cast<char*>(XGrowBlock(m_pBuffer, (size_t)m_nByteLength, (size_t)newCapacity + 1));
    m_nByteCapacity = newCapacity;
}

void XStringA::Empty(int capacityChars) {
    if (m_nByteLength == 0) return;
    if (capacityChars < 0) capacityChars = 0;
    XWipeFree(m_pBuffer, (size_t)m_nByteLength + 1);
    ReleaseCache();
    m_nByteCapacity = capacityChars;
    m_pBuffer = static_cast<char*>(XAllocZeroed((size_t)m_nByteCapacity + 1));
    m_nByteLength = 0;
}

bool XStringA::operator==(const char* text) const {
    const char* t = text ? text : "";
    return strcmp(m_pBuffer, t) == 0 && (size_t)m_nByteLength == strlen(t);
}

const wchar_t* XStringA::GetWide(UINT codePage) {
    ReleaseCache();
    if (m_nByteLength == 0) {
        m_pConvCache = new wchar_t[1]();
        return m_pConvCache;
    }
    int size = MultiByteToWideChar(codePage, 0, m_pBuffer, m_nByteLength, nullptr, 0);
    if (size <= 0) return nullptr;
    m_pConvCache = new wchar_t[(size_t)size + 1]();
    int done = MultiByteToWideChar(codePage, 0, m_pBuffer, m_nByteLength, m_pConvCache, size);
    if (done <= 0) {
        XWipeDeleteArray(m_pConvCache, (size_t)size + 1);
        m_pConvCache = nullptr;
        return nullptr;
    }
    m_nConvLength = done;
    m_pConvCache[done] = 0;
    return m_pConvCache;
}

void XStringA::Format(const char* format, ...) {
    Empty(0);
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void XStringA::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

namespace xformat {
template <>
void AppendOther<XStringA>(XStringA& out, const wchar_t* text) {
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return;
    char* tmp = new char[(size_t)n]();
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, tmp, n, nullptr, nullptr) > 0) out.Append(tmp);
    XWipeDeleteArray(tmp, (size_t)n);
}
template <>
void AppendOther<XStringA>(XStringA&, const char*) {}
}  // namespace xformat

void XStringA::FormatV(const char* format, va_list args) { xformat::FormatV<char>(*this, format, args); }
