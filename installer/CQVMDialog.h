// CQVMDialog: the installer's base dialog, always on the main dialog template without a
// parent. It adds no behaviour; its members are kept but never used after construction.
#pragma once

#include "afxwin.h"
#include "CTrayIcon.h"

class CQVMDialog : public CDialog {
public:
    CQVMDialog();
    ~CQVMDialog() override;

private:
    bool m_bTrayShown;
    CTrayIcon m_TrayIcon;
    bool m_bTrayEnabled;
};
