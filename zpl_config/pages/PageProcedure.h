// The one dialog procedure of every page class of the module: the page is made at
// WM_INITDIALOG (an error while building it frees what was built, ends the dialog with -1
// and goes on from the DialogModal or sheet that opened it) and every message goes to
// prtpage::WinProc. It is what AddPages, the property sheets and DialogModal are handed.
#pragma once

#include "prtpage.h"

#include <windows.h>

template <class Page>
INT_PTR CALLBACK PageProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return prtpage::Dispatch(hwnd, message, wParam, lParam, &prtpage::MakePage<Page>);
}
