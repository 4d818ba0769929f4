// The test bed's one polling wait: for what a peer, a thread or a window is sure to do soon.
// Plain Win32 and header-only, so any test or test support can use it.
#pragma once
#include <windows.h>

namespace testsupport {

const DWORD kPollMs = 20;
// Patience for what a port, a peer or a fake is sure to do soon: only a fault runs into it,
// so it is long enough for a busy machine.
const DWORD kPatienceMs = 30000;

// Polls done every kPollMs until it answers true (true) or ms have passed (false).
template <class Pred>
bool WaitUntil(Pred done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

}  // namespace testsupport
