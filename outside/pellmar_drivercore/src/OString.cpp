// OString and OStringArray: the framework's wide text and text list.
#include "OString.h"

#include <windows.h>

#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <stdexcept>

const wchar_t* const OString::EndOfLine = L"\r\n";

namespace {
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}
}  // namespace

OString::OString(const wchar_t* text) : m_text(text ? text : L"") {}
OString::OString(const wchar_t* text, size_t length)
    : m_text(text ? std::wstring(text, length) : std::wstring()) {}

OString OString::FromUtf8(const std::string& bytes) {
    if (bytes.empty())
        return OString();
    int n =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], n);
    return OString(std::move(w));
}

OString OString::FromLatin1(const std::string& bytes) {
    return FromLatin1(bytes.data(), bytes.size());
}

OString OString::FromLatin1(const void* bytes, size_t length) {
    std::wstring w;
    w.reserve(length);
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i)
        w += static_cast<wchar_t>(p[i]);
    return OString(std::move(w));
}

std::string OString::ToUtf8() const {
    if (m_text.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, m_text.data(), static_cast<int>(m_text.size()), nullptr,
                                0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, m_text.data(), static_cast<int>(m_text.size()), &s[0], n,
                            nullptr, nullptr);
    return s;
}

std::string OString::ToLatin1() const {
    std::string s;
    s.reserve(m_text.size());
    for (wchar_t c : m_text)
        s += static_cast<char>(c < 256 ? c : L'?');
    return s;
}

OString OString::FromInt(long long value) {
    return OString(std::to_wstring(value));
}

OString OString::Format(const wchar_t* format, ...) {
    if (!format)
        return OString();
    std::wstring buffer(256, L'\0');
    for (;;) {
        va_list args;
        va_start(args, format);
        int n = _vsnwprintf(&buffer[0], buffer.size(), format, args);
        va_end(args);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            return OString(std::move(buffer));
        }
        if (buffer.size() > (1u << 24))
            return OString();
        buffer.resize(buffer.size() * 2);
    }
}

wchar_t OString::GetAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_text.size()
               ? m_text[static_cast<size_t>(index)]
               : L'\0';
}

int OString::Find(const OString& what, int start) const {
    if (start < 0)
        start = 0;
    size_t p = m_text.find(what.m_text, static_cast<size_t>(start));
    return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int OString::Find(wchar_t ch, int start) const {
    if (start < 0)
        start = 0;
    size_t p = m_text.find(ch, static_cast<size_t>(start));
    return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int OString::ReverseFind(wchar_t ch) const {
    size_t p = m_text.rfind(ch);
    return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

bool OString::StartsWith(const OString& prefix) const {
    return m_text.compare(0, prefix.m_text.size(), prefix.m_text) == 0;
}

bool OString::EndsWith(const OString& suffix) const {
    return m_text.size() >= suffix.m_text.size() &&
           m_text.compare(m_text.size() - suffix.m_text.size(), suffix.m_text.size(),
                          suffix.m_text) == 0;
}

OString OString::Mid(int start, int count) const {
    if (start < 0)
        start = 0;
    if (static_cast<size_t>(start) >= m_text.size() || count == 0)
        return OString();
    size_t n = count < 0 ? std::wstring::npos : static_cast<size_t>(count);
    return OString(m_text.substr(static_cast<size_t>(start), n));
}

OString OString::Left(int count) const {
    return count <= 0 ? OString() : Mid(0, count);
}

OString OString::Right(int count) const {
    if (count <= 0)
        return OString();
    if (static_cast<size_t>(count) >= m_text.size())
        return *this;
    return OString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

OString& OString::TrimLeft() {
    size_t i = 0;
    while (i < m_text.size() && IsBlank(m_text[i]))
        ++i;
    m_text.erase(0, i);
    return *this;
}

OString& OString::TrimRight() {
    size_t n = m_text.size();
    while (n > 0 && IsBlank(m_text[n - 1]))
        --n;
    m_text.resize(n);
    return *this;
}

OString& OString::Trim() {
    return TrimRight().TrimLeft();
}

OString& OString::MakeLower() {
    if (!m_text.empty())
        CharLowerBuffW(&m_text[0], static_cast<DWORD>(m_text.size()));
    return *this;
}

OString& OString::MakeUpper() {
    if (!m_text.empty())
        CharUpperBuffW(&m_text[0], static_cast<DWORD>(m_text.size()));
    return *this;
}

OString& OString::Replace(const OString& from, const OString& to) {
    if (from.IsEmpty())
        return *this;
    size_t pos = 0;
    while ((pos = m_text.find(from.m_text, pos)) != std::wstring::npos) {
        m_text.replace(pos, from.m_text.size(), to.m_text);
        pos += to.m_text.size();
    }
    return *this;
}

OString OString::Trimmed() const {
    OString c(*this);
    return c.Trim();
}
OString OString::Lower() const {
    OString c(*this);
    return c.MakeLower();
}
OString OString::Upper() const {
    OString c(*this);
    return c.MakeUpper();
}

int OString::Compare(const OString& other) const {
    return m_text.compare(other.m_text);
}

int OString::CompareNoCase(const OString& other) const {
    int r = CompareStringOrdinal(m_text.c_str(), static_cast<int>(m_text.size()),
                                 other.m_text.c_str(), static_cast<int>(other.m_text.size()), TRUE);
    return r == 0 ? Lower().Compare(other.Lower()) : r - 2;  // CSTR_LESS_THAN 1, EQUAL 2, GREATER 3
}

int OString::ToInt() const {
    return static_cast<int>(std::wcstol(m_text.c_str(), nullptr, 10));
}
long long OString::ToInt64() const {
    return std::wcstoll(m_text.c_str(), nullptr, 10);
}
double OString::ToDouble() const {
    return std::wcstod(m_text.c_str(), nullptr);
}

void OString::Split(const OString& delimiters, OStringArray& out) const {
    out.RemoveAll();
    size_t start = 0;
    for (size_t i = 0; i <= m_text.size(); ++i) {
        if (i == m_text.size() || delimiters.m_text.find(m_text[i]) != std::wstring::npos) {
            if (i > start)
                out.Add(OString(m_text.substr(start, i - start)));
            start = i + 1;
        }
    }
}

int OStringArray::Add(const OString& text) {
    m_items.push_back(text);
    return GetCount() - 1;
}

void OStringArray::InsertAt(int index, const OString& text) {
    if (index < 0 || index > GetCount())
        throw std::out_of_range("OStringArray index");
    m_items.insert(m_items.begin() + index, text);
}

void OStringArray::RemoveAt(int index) {
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("OStringArray index");
    m_items.erase(m_items.begin() + index);
}

const OString& OStringArray::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("OStringArray index");
    return m_items[static_cast<size_t>(index)];
}

void OStringArray::SetAt(int index, const OString& text) {
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("OStringArray index");
    m_items[static_cast<size_t>(index)] = text;
}

OString& OStringArray::operator[](int index) {
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("OStringArray index");
    return m_items[static_cast<size_t>(index)];
}

int OStringArray::Find(const OString& text, bool ignoreCase) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (ignoreCase ? m_items[i].EqualsNoCase(text) : m_items[i] == text)
            return static_cast<int>(i);
    return -1;
}

OString OStringArray::Join(const OString& separator) const {
    OString r;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i)
            r += separator;
        r += m_items[i];
    }
    return r;
}
