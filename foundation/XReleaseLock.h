// XReleaseLock: scope guard that releases a Win32 mutex taken with XWaitLock, on every way
// out of a scope (also exceptions). XWaitLock waits at most XLOCK_TIMEOUT_MS; a time-out is
// reported through the lock report hook (default: OutputDebugStringW) and the caller then
// fails its operation instead of touching the guarded data unlocked.
#pragma once

#include <windows.h>

const DWORD XLOCK_TIMEOUT_MS = 10000;

// Report of a lock that could not be taken: the operation's name ("XStringWList::Add").
typedef void (*XLockReportHook)(const char* operation);
void XSetLockReportHook(XLockReportHook hook);

// The wait of XWaitLock; XLOCK_TIMEOUT_MS unless a test shortens it.
void XSetLockTimeout(DWORD ms);

// True when the mutex is owned by the caller afterwards (an abandoned mutex counts as taken).
bool XWaitLock(HANDLE mutex, const char* operation);

// For steps that go on even when the wait timed out: waits like XWaitLock (a time-out is
// still reported) and ignores the result. Pair it with XReleaseLock as usual; releasing a
// mutex the wait did not get fails harmlessly.
inline void XWaitLockAndGoOn(HANDLE mutex, const char* operation) {
    static_cast<void>(XWaitLock(mutex, operation));
}

class XReleaseLock {
public:
    explicit XReleaseLock(HANDLE mutex) : m_hMutex(mutex) {}
    ~XReleaseLock() {
        if (m_hMutex)
            ReleaseMutex(m_hMutex);
    }
    XReleaseLock(const XReleaseLock&) = delete;
    XReleaseLock& operator=(const XReleaseLock&) = delete;

private:
    HANDLE m_hMutex;
};
