// CTrellmontApp: the installer's application object; its start-up runs the main dialog
// and ends the program when the dialog closes.
#pragma once

#include "afxwin.h"

class CTrellmontApp : public CWinAppEx {
public:
    CTrellmontApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CTrellmontApp theApp;
