// Helpers of the services tests: a private temporary folder, whole-file reads, a clock
// that stands still until moved, and a trace folder of the test's own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "XClock.h"

namespace servicestest {

// A fresh folder under the system's temporary folder; removed with its files by the
// destructor.
class TempFolder {
public:
    explicit TempFolder(const wchar_t* stem);
    ~TempFolder();
    const std::wstring& Path() const { return m_path; }
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

void RemoveTree(const std::wstring& folder);
bool ReadFileBytes(const std::wstring& path, std::vector<unsigned char>* bytes);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool PathExists(const std::wstring& path);
// Names of the files directly in a folder, sorted.
std::vector<std::wstring> ListFiles(const std::wstring& folder);
// The UTF-16LE bytes of a text (what a trace line must hold).
std::vector<unsigned char> Utf16(const std::wstring& text);

// A clock that says what it is told.
class FakeClock : public XClock {
public:
    FakeClock();
    void Now(SYSTEMTIME* localTime) override { *localTime = m_now; }
    void Set(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms);
    void SetToRealNow() { GetLocalTime(&m_now); }
    void AdvanceSeconds(long long seconds);
    const SYSTEMTIME& Time() const { return m_now; }

private:
    SYSTEMTIME m_now;
};

}  // namespace servicestest

#include <ostream>

#include "XStringW.h"

// Readable test failures for the foundation's wide string.
void PrintTo(const XStringW& text, std::ostream* out);
