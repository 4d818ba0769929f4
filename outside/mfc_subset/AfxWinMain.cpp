// The program entry of the class-library stand-in. Linked as an object of its own
// (target mfc_winmain): a WinMain inside a static archive would not be found by the C
// run-time's start code.
#include "CWinApp.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int nCmdShow) {
    LPWSTR commandLine = ::GetCommandLineW();
    return AfxWinMain(hInstance, hPrevInstance, commandLine, nCmdShow);
}
