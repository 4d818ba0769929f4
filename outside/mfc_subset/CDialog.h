// CDialog of the class-library stand-in: a dialog from a template, run by a modal loop of
// our own.
//
// DoModal creates the dialog modeless and pumps the thread's messages itself: each message
// goes first to the dialog's PreTranslateMessage (by default the dialog manager's keyboard
// handling), then to its window. EndDialog ends the loop after the current message; the
// window is destroyed before DoModal returns. Everything runs on the thread that calls
// DoModal.
#pragma once

#include "CWnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog; the value given to EndDialog, or -1 when it could not be created.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

    // The dialog manager's default push button.
    void SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
    DWORD GetDefID() const { return (DWORD)SendMessage(DM_GETDEFID); }

    UINT m_nIDHelp;

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    bool m_bModalRunning;  // set and cleared on the dialog's thread
    int m_nModalResult;

    DECLARE_MESSAGE_MAP()
};

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
