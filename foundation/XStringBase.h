// XStringBase: the buffer that XStringW (UTF-16) and XStringA (code-page text) share: the
// text with a zero character after it on the C heap, its length and capacity in bytes, the
// character size, and a cache for the last conversion to the other width. Every buffer is
// overwritten with zeros before it is freed (XMemory.h). Not thread-safe: a string belongs to
// one thread at a time. Built for the two strings only (XStringBase.cpp).
#pragma once

template <class Derived, class Char, class OtherChar>
class XStringBase {
public:
    virtual ~XStringBase();

    void Assign(const Char* text);
    void Append(const Char* text);
    Derived& operator+=(const Derived& other);
    Derived& operator+=(const Char* text);  // as Append
    void AppendBytes(int byteCount, const void* source);
    void Grow(int extraBytes);
    void Empty(int capacityChars = 0);

    bool HasText() const { return m_nByteLength > 0; }
    bool operator==(const Char* text) const;
    bool operator!=(const Char* text) const { return !(*this == text); }
    bool operator==(const Derived& other) const { return *this == other.m_pBuffer; }
    bool operator!=(const Derived& other) const { return !(*this == other.m_pBuffer); }

    // The string's own formatter (each string's FormatV says what it takes).
    void Format(const Char* format, ...);
    void AppendFormat(const Char* format, ...);

    const Char* GetBuffer() const { return m_pBuffer; }
    const Char* c_str() const { return m_pBuffer; }
    int GetLength() const { return m_nByteLength / m_nCharSize; }
    int GetByteLength() const { return m_nByteLength; }
    int GetByteCapacity() const { return m_nByteCapacity; }
    int GetCharSize() const { return m_nCharSize; }
    int GetConversionLength() const { return m_nConvLength; }

protected:
    XStringBase();
    XStringBase(const XStringBase& other);
    explicit XStringBase(const Char* text);
    XStringBase& operator=(const XStringBase& other);

    void ReleaseCache();
    void AppendChars(const Char* text, int count);
    // The text in the other width, in the conversion cache (valid until the next conversion,
    // Empty or destruction); null when the platform conversion fails.
    const OtherChar* ConvertToOther(unsigned int codePage);

    Char* m_pBuffer;          // text and one zero character; C heap
    int m_nByteLength;        // bytes of text
    int m_nByteCapacity;      // bytes of room, terminator not counted
    int m_nCharSize;          // sizeof(Char)
    OtherChar* m_pConvCache;  // last conversion to the other width (new[]), or null
    int m_nConvLength;        // characters in m_pConvCache
};
