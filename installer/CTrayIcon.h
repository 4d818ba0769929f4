// CTrayIcon: the tray-icon holder of the installer's base dialog. It only holds its state;
// no tray icon is ever shown.
#pragma once

#include "afx.h"
#include "XStringWList.h"

class CTrayIcon : public CObject {
public:
    CTrayIcon();
    ~CTrayIcon() override;

private:
    BYTE m_bVisible;
    BYTE m_bHidden;
    BYTE m_bRemoved;
    XStringWList m_Tips;
};
