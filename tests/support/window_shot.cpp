// Screenshots through a DIB section of the screen area.
#include "window_shot.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace testshot {

bool SaveWindowShot(HWND hwnd, const std::wstring& path) {
    RECT rc;
    if (!GetWindowRect(hwnd, &rc))
        return false;
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    if (cx <= 0 || cy <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, cx, cy, screen, rc.left, rc.top, SRCCOPY);
    GdiFlush();
    const DWORD size = ((static_cast<DWORD>(cx) * 3 + 3) & ~3u) * static_cast<DWORD>(cy);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + size;
    bool ok = false;
    {
        std::ofstream out(path.c_str(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof(file));
        out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
        out.write(static_cast<const char*>(bits), size);
        ok = out.good();
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

bool IsBlank(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return true;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER header;
    memcpy(&file, bytes.data(), sizeof(file));
    memcpy(&header, bytes.data() + sizeof(file), sizeof(header));
    if (file.bfType != 0x4D42 || header.biBitCount != 24 || header.biWidth <= 0)
        return true;
    const size_t stride = (static_cast<size_t>(header.biWidth) * 3 + 3) & ~size_t(3);
    const size_t rows =
        static_cast<size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    if (bytes.size() < file.bfOffBits + stride * rows || rows == 0)
        return true;
    const char* first = bytes.data() + file.bfOffBits;
    for (size_t row = 0; row < rows; ++row) {
        const char* line = first + row * stride;
        for (size_t x = 0; x < static_cast<size_t>(header.biWidth); ++x)
            if (memcmp(line + 3 * x, first, 3) != 0)
                return false;
    }
    return true;
}

}  // namespace testshot
