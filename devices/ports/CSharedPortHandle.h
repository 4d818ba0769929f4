// CSharedPortHandle: the device handle of a port that several threads read and write
// through while another thread may close and reopen it. A thread takes a use of the handle
// (Use) for the length of one I/O; Retire takes the handle away from everyone, cancels the
// pending I/O of every thread on it (CancelIo would end only the caller's own), and the
// last use closes it. So no thread ever works on a closed handle, or on a handle value that
// the system has meanwhile given to another object.
//
// Threads: any thread. m_hLock (a Win32 mutex, XWaitLock) guards m_hHandle, m_nUsers and
// m_Retired, and is held only to take, give back, put in or retire a handle, never across
// an I/O or a wait.
#pragma once

#include <windows.h>

#include <vector>

class CSharedPortHandle {
public:
    // One use of the handle: null when there is none (or the lock could not be taken).
    class Use {
    public:
        explicit Use(CSharedPortHandle& owner) : m_owner(owner), m_h(owner.Acquire()) {}
        ~Use() {
            if (m_h)
                m_owner.Release(m_h);
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        HANDLE get() const { return m_h; }
        // True once the handle of this use was taken away (its I/O was cancelled).
        bool Retired() const { return m_h && m_owner.IsRetired(m_h); }

    private:
        CSharedPortHandle& m_owner;
        HANDLE m_h;
    };

    CSharedPortHandle();
    ~CSharedPortHandle();  // closes what is left; no use may be alive
    CSharedPortHandle(const CSharedPortHandle&) = delete;
    CSharedPortHandle& operator=(const CSharedPortHandle&) = delete;

    // Makes h the handle (an earlier one is retired first); false, with h closed, when the
    // lock cannot be taken.
    bool Install(HANDLE h);
    // Takes the handle away; false when there was none.
    bool Retire();
    bool Has();

private:
    struct Retired {
        HANDLE handle;
        int users;
    };
    HANDLE Acquire();
    void Release(HANDLE h);
    bool IsRetired(HANDLE h);
    void RetireLocked();

    HANDLE m_hLock;
    HANDLE m_hHandle;                // under m_hLock; null when none
    int m_nUsers;                    // under m_hLock: uses of m_hHandle
    std::vector<Retired> m_Retired;  // under m_hLock: taken away, still in use
};
