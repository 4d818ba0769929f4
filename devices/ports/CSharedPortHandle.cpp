// Shared device handle of a port (see CSharedPortHandle.h).
#include "CSharedPortHandle.h"

#include "XReleaseLock.h"

CSharedPortHandle::CSharedPortHandle()
    : m_hLock(CreateMutexW(nullptr, FALSE, nullptr)), m_hHandle(nullptr), m_nUsers(0) {}

CSharedPortHandle::~CSharedPortHandle() {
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

void CSharedPortHandle::Release(HANDLE h) {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::Release"))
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

bool CSharedPortHandle::IsRetired(HANDLE h) {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::IsRetired"))
        return false;
    XReleaseLock unlock(m_hLock);
    return h != m_hHandle;
}

void CSharedPortHandle::RetireLocked() {
    const HANDLE h = m_hHandle;
    m_hHandle = nullptr;
    // Every thread's pending reads and writes end now; their owners give the handle back.
    CancelIoEx(h, nullptr);
    if (m_nUsers == 0)
        CloseHandle(h);
    else
        m_Retired.push_back(Retired{h, m_nUsers});
    m_nUsers = 0;
}

bool CSharedPortHandle::Install(HANDLE h) {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::Install")) {
        CloseHandle(h);
        return false;
    }
    XReleaseLock unlock(m_hLock);
    if (m_hHandle)
        RetireLocked();
    m_hHandle = h;
    return true;
}

bool CSharedPortHandle::Retire() {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::Retire"))
        return false;
    XReleaseLock unlock(m_hLock);
    if (!m_hHandle)
        return false;
    RetireLocked();
    return true;
}

bool CSharedPortHandle::Has() {
    if (!XWaitLock(m_hLock, "CSharedPortHandle::Has"))
        return false;
    XReleaseLock unlock(m_hLock);
    return m_hHandle != nullptr;
}
