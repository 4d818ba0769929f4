// Screenshots of test windows: the screen area of a window as a 24-bit BMP, and a check
// that a shot shows more than one colour (a window that never painted is blank).
#pragma once
#include <windows.h>

#include <string>

namespace testshot {

bool SaveWindowShot(HWND hwnd, const std::wstring& path);
// True when the BMP file cannot be read or all its pixels have one colour.
bool IsBlank(const std::wstring& path);

}  // namespace testshot
