// Timed mutex wait with a report of time-outs (see XReleaseLock.h).
#include "XReleaseLock.h"

#include <cstdio>

static void DefaultLockReport(const char* operation) {
    char line[160];
    snprintf(line, sizeof(line), "%s : lock wait timed out, operation not done\n",
             operation ? operation : "?");
    OutputDebugStringA(line);
}

static XLockReportHook s_lockReport = &DefaultLockReport;

void XSetLockReportHook(XLockReportHook hook) {
    s_lockReport = hook ? hook : &DefaultLockReport;
}

static DWORD s_lockTimeout = XLOCK_TIMEOUT_MS;

void XSetLockTimeout(DWORD ms) {
    s_lockTimeout = ms;
}

bool XWaitLock(HANDLE mutex, const char* operation) {
    if (!mutex)
        return false;
    DWORD r = WaitForSingleObject(mutex, s_lockTimeout);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED)
        return true;
    s_lockReport(operation);
    return false;
}
