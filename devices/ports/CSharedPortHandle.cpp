// Shared device handle of a port (see CSharedPortHandle.h).
#include "CSharedPortHandle.h"

#include "XReleaseLock.h"

CSharedPortHandle::CSharedPortHandle()
    : m_hLock(CreateMutexW(nullptr, FALSE, nullptr)), m_hHandle(nullptr), m_nUsers(0),
      m_bClosed(false) {}

CSharedPortHandle::~CSharedPortHandle() {
    // The port's owner closes it before it goes; a handle left over is not kept open.
    if (m_hHandle)
        CloseHandle(m_hHandle);
    for (const Retired& r : m_Retired)
        CloseHandle(r.handle);
    if (m_hLock)
        CloseHandle(m_hLock);
}

HANDLE CSharedPortHandle::Acquire() {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::Acquire"))
        return nullptr;
    XReleaseLock unlock(m_hLock);
    if (m_hHandle)
        ++m_nUsers;
    return m_hHandle;
}

void CSharedPortHandle::GiveBack(HANDLE h) {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::GiveBack"))
        return;  // reported; the handle stays open rather than closing under a user
    XReleaseLock unlock(m_hLock);
    if (h == m_hHandle) {
        --m_nUsers;
        return;
    }
    for (auto it = m_Retired.begin(); it != m_Retired.end(); ++it) {
        if (it->handle == h) {
            if (--it->users == 0) {
                CloseHandle(h);
                m_Retired.erase(it);
            }
            return;
        }
    }
}

bool CSharedPortHandle::Install(HANDLE h) {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::Install")) {
        CloseHandle(h);
        return false;
    }
    XReleaseLock unlock(m_hLock);
    if (m_bClosed || m_hHandle) {
        CloseHandle(h);
        return false;
    }
    m_hHandle = h;
    return true;
}

bool CSharedPortHandle::Retire(EndIo endIo) {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::Retire"))
        return false;
    XReleaseLock unlock(m_hLock);
    if (!m_hHandle)
        return false;
    const HANDLE h = m_hHandle;
    m_hHandle = nullptr;
    // Every thread's pending reads and writes end now; their owners give the handle back.
    if (endIo)
        endIo(h);
    CancelIoEx(h, nullptr);
    if (m_nUsers == 0)
        CloseHandle(h);
    else
        m_Retired.push_back(Retired{h, m_nUsers});
    m_nUsers = 0;
    return true;
}

bool CSharedPortHandle::Has() {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::Has"))
        return false;
    XReleaseLock unlock(m_hLock);
    return m_hHandle != nullptr;
}

void CSharedPortHandle::SetClosed(bool closed) {
    // A time-out is reported by the lock; the flag is then set all the same, as only the
    // port's owner writes it and Install reads it under the lock.
    const bool locked = XWaitLock(m_hLock, "CSharedPortHandle::SetClosed");
    m_bClosed = closed;
    if (locked)
        ReleaseMutex(m_hLock);
}

bool CSharedPortHandle::MarkOpen(HANDLE h, std::atomic<bool>& open) {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::MarkOpen"))
        return false;
    XReleaseLock unlock(m_hLock);
    if (m_bClosed || m_hHandle != h)
        return false;
    open = true;
    return true;
}

bool CSharedPortHandle::CancelRetired() {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::CancelRetired"))
        return true;
    XReleaseLock unlock(m_hLock);
    for (const Retired& r : m_Retired)
        CancelIoEx(r.handle, nullptr);
    return !m_Retired.empty();
}
