// CButton of the class-library stand-in: a button control, with the owner-draw hook
// (DrawItem, reached through the parent's WM_DRAWITEM).
#pragma once

#include "CWnd.h"

class CButton : public CWnd {
public:
    CButton();
    ~CButton() override;

    HICON SetIcon(HICON hIcon) {
        return (HICON)SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)hIcon);
    }
    HICON GetIcon() const { return (HICON)SendMessage(BM_GETIMAGE, IMAGE_ICON); }
    UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }

    // Paints an owner-drawn button.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
