// CButtonST of the button-kit stand-in: an owner-drawn push button with an icon left of its
// text and three display options: a raised/sunken border, a focus rectangle, and a face
// painted from the parent's background (kept as a cached bitmap until FreeBackground).
//
// Subclassing turns the button into an owner-drawn one; it still answers the dialog
// manager as a push button (default or not), so Enter and the default-button frame work
// as on a plain button. Painting runs on the window's thread; the setters may be called
// before or after the button is bound.
#pragma once

#include "afxwin.h"

class CButtonST : public CButton {
public:
    CButtonST();
    ~CButtonST() override;

    // Loads the icon resource at the small-icon size and shows it left of the text.
    DWORD SetIcon(int nIconId);
    DWORD SetIcon(HICON hIcon);
    HICON GetIconHandle() const { return m_hIcon; }

    // The three display options.
    DWORD DrawBorder(BOOL bEnable = TRUE, BOOL bRepaint = TRUE);
    DWORD DrawFlatFocus(BOOL bDrawFlatFocus, BOOL bRepaint = TRUE);
    DWORD DrawTransparent(BOOL bRepaint = FALSE);
    BOOL GetDrawBorder() const { return m_bDrawBorder; }
    BOOL GetDrawFlatFocus() const { return m_bDrawFlatFocus; }
    BOOL GetDrawTransparent() const { return m_bDrawTransparent; }

    // Drops the cached background; the next paint takes it again from the parent.
    void FreeBackground();
    BOOL HasCachedBackground() const { return m_hBackground != nullptr; }

    // True while the dialog manager treats the button as the default push button.
    BOOL IsDefault() const { return m_bIsDefault; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    static const DWORD BTNST_OK = 0;
    static const DWORD BTNST_INVALIDRESOURCE = 1;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Repaint(BOOL bRepaint);
    void PaintBackground(HDC hdc, const RECT& rc);

    HICON m_hIcon;
    bool m_bOwnIcon;  // loaded by SetIcon(id): destroyed with the button
    int m_cxIcon;
    int m_cyIcon;
    BOOL m_bDrawBorder;
    BOOL m_bDrawFlatFocus;
    BOOL m_bDrawTransparent;
    BOOL m_bIsDefault;
    HBITMAP m_hBackground;  // the parent's background under the button, or null
    SIZE m_backgroundSize;
};
