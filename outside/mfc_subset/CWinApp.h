// Application object of the class-library stand-in: CWinApp and its feature-pack form
// CWinAppEx, with the library's global helpers.
//
// The program defines one static application object; the library's WinMain (AfxWinMain,
// linked from the target mfc_winmain) runs its InitInstance and, when that returns TRUE,
// its message loop. All of it runs on the program's first thread.
#pragma once

#include "CWnd.h"
#include "afxres.h"

#include <string>

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    // Names the registry key under HKEY_CURRENT_USER\Software that the profile calls would
    // use; the key is not created here.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    HICON LoadIcon(UINT nIDResource) const;

    // No help file ships with the suite's programs: nothing to show.
    afx_msg void OnHelp();

    CWnd* m_pMainWnd;
    HINSTANCE m_hInstance;
    LPCWSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCWSTR m_pszAppName;
    LPCWSTR m_pszRegistryKey;  // null until SetRegistryKey
    LPCWSTR m_pszProfileName;

private:
    std::wstring m_appName;
    std::wstring m_registryKey;

    DECLARE_MESSAGE_MAP()
};

class CWinAppEx : public CWinApp {
public:
    // bResourceSmartUpdate: the feature pack's reloading of changed toolbar and menu
    // resources; the suite has neither, so it is only kept.
    explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE);
    ~CWinAppEx() override;

    BOOL m_bResourceSmartUpdate;
};

// The application object, or null (test programs have none).
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Hosting of ActiveX controls; the suite's dialogs have none, so there is nothing to set up.
void AfxEnableControlContainer();
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
