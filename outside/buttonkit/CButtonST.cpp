// Painting and dialog-manager answers of the CButtonST stand-in.
#include "CButtonST.h"

CButtonST::CButtonST()
    : m_hIcon(nullptr), m_bOwnIcon(false), m_cxIcon(0), m_cyIcon(0), m_bDrawBorder(FALSE),
      m_bDrawFlatFocus(FALSE), m_bDrawTransparent(FALSE), m_bIsDefault(FALSE),
      m_hBackground(nullptr), m_backgroundSize() {}

CButtonST::~CButtonST() {
    FreeBackground();
    if (m_bOwnIcon && m_hIcon)
        ::DestroyIcon(m_hIcon);
}

DWORD CButtonST::SetIcon(int nIconId) {
    int cx = ::GetSystemMetrics(SM_CXSMICON);
    int cy = ::GetSystemMetrics(SM_CYSMICON);
    HICON icon = (HICON)::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIconId), IMAGE_ICON,
                                     cx, cy, LR_DEFAULTCOLOR);
    if (!icon)
        return BTNST_INVALIDRESOURCE;
    DWORD result = SetIcon(icon);
    m_bOwnIcon = true;
    return result;
}

DWORD CButtonST::SetIcon(HICON hIcon) {
    if (m_bOwnIcon && m_hIcon)
        ::DestroyIcon(m_hIcon);
    m_bOwnIcon = false;
    m_hIcon = hIcon;
    m_cxIcon = m_cyIcon = 0;
    ICONINFO info;
    if (hIcon && ::GetIconInfo(hIcon, &info)) {
        BITMAP bm;
        if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof(bm), &bm)) {
            m_cxIcon = bm.bmWidth;
            m_cyIcon = bm.bmHeight;
        } else if (info.hbmMask && ::GetObjectW(info.hbmMask, sizeof(bm), &bm)) {
            m_cxIcon = bm.bmWidth;
            m_cyIcon = bm.bmHeight / 2;
        }
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
    }
    Repaint(TRUE);
    return BTNST_OK;
}

DWORD CButtonST::DrawBorder(BOOL bEnable, BOOL bRepaint) {
    m_bDrawBorder = bEnable;
    Repaint(bRepaint);
    return BTNST_OK;
}

DWORD CButtonST::DrawFlatFocus(BOOL bDrawFlatFocus, BOOL bRepaint) {
    m_bDrawFlatFocus = bDrawFlatFocus;
    Repaint(bRepaint);
    return BTNST_OK;
}

DWORD CButtonST::DrawTransparent(BOOL bRepaint) {
    m_bDrawTransparent = TRUE;
    FreeBackground();
    Repaint(bRepaint);
    return BTNST_OK;
}

void CButtonST::FreeBackground() {
    if (m_hBackground)
        ::DeleteObject(m_hBackground);
    m_hBackground = nullptr;
}

void CButtonST::Repaint(BOOL bRepaint) {
    if (bRepaint && m_hWnd)
        Invalidate();
}

void CButtonST::PreSubclassWindow() {
    UINT type = GetButtonStyle() & BS_TYPEMASK;
    m_bIsDefault = (type == BS_DEFPUSHBUTTON);
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

LRESULT CButtonST::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE: {
        // Answer as a push button, so that the dialog manager moves the default to the
        // focused button and Enter clicks it.
        LRESULT code = CButton::WindowProc(message, wParam, lParam);
        code &= ~(LRESULT)(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
        return code | DLGC_BUTTON | (m_bIsDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    case BM_SETSTYLE: {
        // The dialog manager sets BS_DEFPUSHBUTTON / BS_PUSHBUTTON: keep it as our default
        // mark and stay owner-drawn.
        m_bIsDefault = ((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        WPARAM style = (wParam & ~(WPARAM)BS_TYPEMASK) | BS_OWNERDRAW;
        LRESULT result = CButton::WindowProc(message, style, lParam);
        Invalidate();
        return result;
    }
    case WM_ERASEBKGND:
        return TRUE;  // DrawItem paints every pixel
    default:
        return CButton::WindowProc(message, wParam, lParam);
    }
}

void CButtonST::PaintBackground(HDC hdc, const RECT& rc) {
    SIZE size = {rc.right - rc.left, rc.bottom - rc.top};
    if (!m_bDrawTransparent) {
        ::FillRect(hdc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    if (m_hBackground && (m_backgroundSize.cx != size.cx || m_backgroundSize.cy != size.cy))
        FreeBackground();
    if (!m_hBackground) {
        // The parent paints the background of its controls with the brush it returns for
        // WM_CTLCOLORBTN (the dialog brush when it does not answer).
        HWND parent = ::GetParent(m_hWnd);
        HDC memory = ::CreateCompatibleDC(hdc);
        m_hBackground = ::CreateCompatibleBitmap(hdc, size.cx, size.cy);
        HGDIOBJ old = ::SelectObject(memory, m_hBackground);
        HBRUSH brush =
            parent ? (HBRUSH)::SendMessageW(parent, WM_CTLCOLORBTN, (WPARAM)memory, (LPARAM)m_hWnd)
                   : nullptr;
        if (!brush)
            brush = ::GetSysColorBrush(COLOR_BTNFACE);
        RECT whole = {0, 0, size.cx, size.cy};
        ::FillRect(memory, &whole, brush);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        m_backgroundSize = size;
    }
    HDC memory = ::CreateCompatibleDC(hdc);
    HGDIOBJ old = ::SelectObject(memory, m_hBackground);
    ::BitBlt(hdc, rc.left, rc.top, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

void CButtonST::DrawItem(LPDRAWITEMSTRUCT dis) {
    HDC hdc = dis->hDC;
    RECT rc = dis->rcItem;
    bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    bool focused = (dis->itemState & ODS_FOCUS) != 0;

    PaintBackground(hdc, rc);

    if (m_bDrawBorder) {
        if (m_bIsDefault && !disabled) {
            ::FrameRect(hdc, &rc, (HBRUSH)::GetStockObject(BLACK_BRUSH));
            ::InflateRect(&rc, -1, -1);
        }
        ::DrawEdge(hdc, &rc, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
    RECT content = rc;
    ::InflateRect(&content, -4, -3);
    if (pressed)
        ::OffsetRect(&content, 1, 1);

    if (m_hIcon) {
        int x = content.left + 2;
        int y = content.top + ((content.bottom - content.top) - m_cyIcon) / 2;
        ::DrawStateW(hdc, nullptr, nullptr, (LPARAM)m_hIcon, 0, x, y, m_cxIcon, m_cyIcon,
                     DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL));
        content.left = x + m_cxIcon + 2;
    }

    wchar_t text[128] = {};
    ::GetWindowTextW(m_hWnd, text, (int)(sizeof(text) / sizeof(text[0])));
    HGDIOBJ oldFont = ::SelectObject(hdc, (HFONT)SendMessage(WM_GETFONT));
    int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    if (disabled) {
        RECT shadow = content;
        ::OffsetRect(&shadow, 1, 1);
        ::SetTextColor(hdc, ::GetSysColor(COLOR_3DHILIGHT));
        ::DrawTextW(hdc, text, -1, &shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SetTextColor(hdc, ::GetSysColor(COLOR_GRAYTEXT));
    } else {
        ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNTEXT));
    }
    ::DrawTextW(hdc, text, -1, &content, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SetBkMode(hdc, oldMode);
    ::SelectObject(hdc, oldFont);

    if (m_bDrawFlatFocus && focused) {
        RECT focus = rc;
        ::InflateRect(&focus, -3, -3);
        ::DrawFocusRect(hdc, &focus);
    }
}
