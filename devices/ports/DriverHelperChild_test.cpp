// Test-only child of the driver helper tests: moves the printers of one port to "FILE:",
// signals the named event and waits to be killed, so that it dies holding them.
//   ports_lpt_child.exe PORT EVENT
#include <windows.h>
#include <shellapi.h>

#include "CDriverHelper.h"

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3)
        return 2;
    XStringW failure;
    CDriverHelper::GetInstance()->MoveWindowsDriverPort(XStringW(argv[1]), failure);
    HANDLE moved = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (!moved)
        return 3;
    SetEvent(moved);
    Sleep(INFINITE);
    return 0;
}
