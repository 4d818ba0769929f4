// CTrellmontApp: start-up of the installer program (one static application object).
#include "CTrellmontApp.h"

#include "CTrellmontDlg.h"

#include <commctrl.h>

namespace {
const wchar_t kRegistryKey[] = L"Local AppWizard-Generated Applications";
}

BEGIN_MESSAGE_MAP(CTrellmontApp, CWinAppEx)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CTrellmontApp::CTrellmontApp() : CWinAppEx(TRUE) {}

CTrellmontApp theApp;

BOOL CTrellmontApp::InitInstance() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    CWinAppEx::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(kRegistryKey);

    {
        CTrellmontDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }
    // The program ends with the dialog: no message loop of the application's own.
    return FALSE;
}
