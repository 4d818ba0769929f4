// Test-only Windows printers of the LPT test bed's prefix, made once per test program with
// the installation tool stand-in and named uniquely per run: one on "COM3:" (attributes
// 0x840, bidirectional support on), one on "COM30:" and one on "LPT1:".
#pragma once

#include <windows.h>

#include <string>

namespace testprinters {

const DWORD kCom3Attributes = 0x840;  // local, bidirectional support
const wchar_t kModel[] = L"QVM Test Line Printer";

struct Printers {
    std::wstring com3, com30, lpt1;
    bool installed = false;
    bool ok() const { return installed; }
    // Puts every printer back on its own port with its first attributes.
    void Reset();
};

// The printers, installed on the first call.
Printers& Get();

std::wstring PortOf(const std::wstring& printer);
DWORD AttributesOf(const std::wstring& printer);
// Sets port and attributes; true when the spooler took them.
bool Set(const std::wstring& printer, const wchar_t* port, DWORD attributes);

}  // namespace testprinters
