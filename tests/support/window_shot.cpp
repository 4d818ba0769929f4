// Screenshots through a DIB section of the screen area.
#include "window_shot.h"

#include "test_env.h"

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

namespace {
// A shot as saved above: 24 bits a pixel, rows padded to four bytes.
struct Shot {
    std::vector<char> bytes;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER header;
    size_t stride = 0, rows = 0;
    bool bottomUp = true;
};

bool Load(const std::wstring& path, Shot& shot) {
    const std::string raw = testenv::ReadFileBytes(path);
    shot.bytes.assign(raw.begin(), raw.end());
    if (shot.bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return false;
    memcpy(&shot.file, shot.bytes.data(), sizeof(shot.file));
    memcpy(&shot.header, shot.bytes.data() + sizeof(shot.file), sizeof(shot.header));
    if (shot.file.bfType != 0x4D42 || shot.header.biBitCount != 24 || shot.header.biWidth <= 0)
        return false;
    shot.stride = (static_cast<size_t>(shot.header.biWidth) * 3 + 3) & ~size_t(3);
    shot.bottomUp = shot.header.biHeight > 0;
    shot.rows = static_cast<size_t>(shot.bottomUp ? shot.header.biHeight : -shot.header.biHeight);
    return shot.rows != 0 && shot.bytes.size() >= shot.file.bfOffBits + shot.stride * shot.rows;
}
}  // namespace

bool IsBlank(const std::wstring& path) {
    Shot shot;
    if (!Load(path, shot))
        return true;
    const char* first = shot.bytes.data() + shot.file.bfOffBits;
    for (size_t row = 0; row < shot.rows; ++row) {
        const char* line = first + row * shot.stride;
        for (size_t x = 0; x < static_cast<size_t>(shot.header.biWidth); ++x)
            if (memcmp(line + 3 * x, first, 3) != 0)
                return false;
    }
    return true;
}

COLORREF Pixel(const std::wstring& path, int x, int y) {
    Shot shot;
    if (!Load(path, shot) || x < 0 || y < 0 || x >= shot.header.biWidth ||
        static_cast<size_t>(y) >= shot.rows)
        return CLR_INVALID;
    const size_t row = shot.bottomUp ? shot.rows - 1 - static_cast<size_t>(y) : y;
    const unsigned char* pixel = reinterpret_cast<const unsigned char*>(
        shot.bytes.data() + shot.file.bfOffBits + row * shot.stride + static_cast<size_t>(x) * 3);
    return RGB(pixel[2], pixel[1], pixel[0]);
}

}  // namespace testshot
