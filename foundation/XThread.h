// XThread: the worker-thread base. Either one routine runs once on a new thread (owner sets
// name, routine, context, interval, then Start), or a subclass loops: routine ThreadEntry
// with the object as context runs ThreadProc, which calls the virtual Run, then waits on the
// manual-reset wake event for the interval; Quit sets the quit flag and the event, Join
// waits for the end.
//
// Threads: the owner's thread calls Start, Quit, Join, Suspend, Resume, StopThread and the
// destructor; the worker runs ThreadProc. m_bTerminateThread is written by the owner and read
// by the worker between rounds; m_nState is written by both. The thread handle belongs to the
// owner side (Join and the destructor close it, never the worker), and the wake event lives
// until the object goes, so no handle is used after it was closed. The destructor quits and
// joins a thread that still runs.
#pragma once

#include <windows.h>

#include <atomic>

#include "XStringW.h"

// Routine of a thread: a plain function of one pointer argument.
typedef unsigned int (*XThreadRoutine)(void* context);

class XThread {
public:
    enum { STATE_NONE = 0, STATE_RUNNING = 1, STATE_SUSPENDED = 2, STATE_STOPPED = 3 };

    XThread();
    virtual ~XThread();
    // One round of the loop; the result is not used.
    virtual int Run();

    // Starts the routine with the context on a new thread; the handle, or null on failure.
    HANDLE Start();
    void Quit();
    // Waits without limit for the thread's end; at once when there is none or on itself.
    void Join();
    // Returns once the thread has really stopped (SuspendThread alone only asks).
    void Suspend();
    void Resume();
    // Forced stop (suspend, terminate): only for threads that hold no lock.
    void StopThread();

    // Routine for loop use: context is the XThread itself.
    static unsigned int ThreadEntry(void* context);
    static unsigned int ThreadProc(XThread* thread);

    void SetName(const XStringW& name) { m_Name = name; }
    void SetRoutine(XThreadRoutine routine) { m_pRoutine = routine; }
    void SetContext(void* context) { m_pContext = context; }
    void SetInterval(DWORD ms) { m_dwInterval = ms; }
    const XStringW& GetName() const { return m_Name; }
    XThreadRoutine GetRoutine() const { return m_pRoutine; }
    void* GetContext() const { return m_pContext; }
    DWORD GetInterval() const { return m_dwInterval; }
    int GetState() const { return m_nState; }
    HANDLE GetThreadHandle() const { return m_hThread; }
    DWORD GetThreadId() const { return m_dwThreadId; }
    bool IsTerminating() const { return m_bTerminateThread; }

    XStringW m_Name;                       // trace lines only; set by the owner before Start
    std::atomic<bool> m_bTerminateThread;  // quit flag: owner writes, worker reads
    HANDLE m_hWakeEvent;                   // manual reset; created by the first Start
    std::atomic<int> m_nState;             // STATE_*
    DWORD m_dwInterval;                    // ms between two rounds
    XThreadRoutine m_pRoutine;
    HANDLE m_hThread;  // owner side
    DWORD m_dwThreadId;
    void* m_pContext;

private:
    XThread(const XThread&) = delete;
    XThread& operator=(const XThread&) = delete;
    void CloseThreadHandle();

    CRITICAL_SECTION m_HandleLock;  // guards m_hThread between Join and Start
};
