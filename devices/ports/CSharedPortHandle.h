// CSharedPortHandle: the device handle of a port that several threads read and write
// through while another thread may close and reopen it. A thread takes a use of the handle
// (Use) for the length of one I/O; Retire takes the handle away from everyone, ends the
// pending I/O of every thread on it (CancelIo would end only the caller's own), and the last
// use closes it. So no thread ever works on a closed handle, or on a handle value that the
// system has meanwhile given to another object. Once the port's owner has closed the port
// (SetClosed), no reopen racing with the close puts a handle in.
//
// Threads: any thread. m_hLock (a Win32 mutex, XWaitLock) guards m_hHandle, m_nUsers,
// m_Retired and m_bClosed, and is held only to take, give back, put in or retire a handle,
// never across an I/O or a wait.
#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

class CSharedPortHandle {
public:
    // One use of the handle: null when there is none (or the lock could not be taken).
    class Use {
    public:
        explicit Use(CSharedPortHandle& owner) : m_owner(owner), m_h(owner.Acquire()) {}
        ~Use() { Release(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        HANDLE get() const { return m_h; }
        // Gives the use back before the end of the scope.
        void Release() {
            if (m_h)
                m_owner.GiveBack(m_h);
            m_h = nullptr;
        }

    private:
        CSharedPortHandle& m_owner;
        HANDLE m_h;
    };

    // A port's own way to end pending I/O before the handle is cancelled (a COM purge).
    typedef void (*EndIo)(HANDLE h);

    CSharedPortHandle();
    ~CSharedPortHandle();  // closes what is left; no use may be alive
    CSharedPortHandle(const CSharedPortHandle&) = delete;
    CSharedPortHandle& operator=(const CSharedPortHandle&) = delete;

    // Makes h the handle; false, with h closed, when the port was closed, a handle is there
    // already or the lock cannot be taken.
    bool Install(HANDLE h);
    // Takes the handle away (endIo first, when given); false when there was none.
    bool Retire(EndIo endIo = nullptr);
    // Ends again the pending I/O on every retired handle still in use: a blocking call that
    // began just after Retire's cancel would otherwise wait on it for ever. False when no
    // retired handle is in use any more.
    bool CancelRetired();
    bool Has();
    // Set by the port's close, cleared by its open.
    void SetClosed(bool closed);
    // Sets open while h is still the handle and the port was not closed; false otherwise.
    bool MarkOpen(HANDLE h, std::atomic<bool>& open);

private:
    struct Retired {
        HANDLE handle;
        int users;
    };
    HANDLE Acquire();
    void GiveBack(HANDLE h);

    HANDLE m_hLock;
    HANDLE m_hHandle;                // under m_hLock; null when none
    int m_nUsers;                    // under m_hLock: uses of m_hHandle
    std::vector<Retired> m_Retired;  // under m_hLock: taken away, still in use
    bool m_bClosed;                  // under m_hLock: the port was closed; no handle goes in
};
