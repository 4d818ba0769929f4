// Screenshots of test windows: the screen area of a window as a 24-bit BMP, and a check
// that a shot shows more than one colour (a window that never painted is blank).
#pragma once
#include <windows.h>

#include <string>

namespace testshot {

bool SaveWindowShot(HWND hwnd, const std::wstring& path);
// True when the BMP file cannot be read or all its pixels have one colour.
bool IsBlank(const std::wstring& path);
// The colour of a shot's pixel (x from the left, y from the top); CLR_INVALID when the file
// cannot be read or the pixel is outside it.
COLORREF Pixel(const std::wstring& path, int x, int y);

}  // namespace testshot
