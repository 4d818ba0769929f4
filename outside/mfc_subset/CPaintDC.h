// Device contexts of the class-library stand-in: CDC over an HDC and CPaintDC, which
// brackets a WM_PAINT handler with BeginPaint and EndPaint.
#pragma once

#include "CWnd.h"

class CDC {
public:
    CDC() : m_hDC(nullptr) {}
    virtual ~CDC() {}
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

    HDC m_hDC;

private:
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};
