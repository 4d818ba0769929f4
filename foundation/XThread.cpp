// XThread (see XThread.h). Threads start through _beginthreadex with a small start record
// that carries the routine and its context; the record is freed by the new thread.
#include "XThread.h"

#include <process.h>

#include <memory>

namespace {
struct StartRecord {
    XThreadRoutine routine;
    void* context;
};

unsigned __stdcall StartTrampoline(void* p) {
    // Freed before the routine runs: a routine may end its thread without returning.
    const StartRecord rec = *std::unique_ptr<StartRecord>(static_cast<StartRecord*>(p));
    return rec.routine ? rec.routine(rec.context) : 0;
}
}  // namespace

XThread::XThread()
    : m_bTerminateThread(false), m_hWakeEvent(nullptr), m_nState(STATE_NONE), m_dwInterval(0),
      m_pRoutine(nullptr), m_hThread(nullptr), m_dwThreadId(0), m_pContext(nullptr) {
    InitializeCriticalSection(&m_HandleLock);
}

XThread::~XThread() {
    // A thread that still runs would use this object: let it end first.
    if (m_hThread && GetCurrentThreadId() != m_dwThreadId) {
        Quit();
        Join();
    }
    CloseThreadHandle();
    if (m_hWakeEvent)
        CloseHandle(m_hWakeEvent);
    m_hWakeEvent = nullptr;
    m_pRoutine = nullptr;
    m_pContext = nullptr;
    DeleteCriticalSection(&m_HandleLock);
}

int XThread::Run() {
    return 0;
}

void XThread::CloseThreadHandle() {
    EnterCriticalSection(&m_HandleLock);
    if (m_hThread)
        CloseHandle(m_hThread);
    m_hThread = nullptr;
    LeaveCriticalSection(&m_HandleLock);
}

HANDLE XThread::Start() {
    if (!m_hWakeEvent)
        m_hWakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_hWakeEvent)
        ResetEvent(m_hWakeEvent);
    m_bTerminateThread = false;
    m_nState = STATE_RUNNING;
    CloseThreadHandle();  // of an earlier run; the thread itself is not affected

    std::unique_ptr<StartRecord> rec(new StartRecord{m_pRoutine, m_pContext});
    unsigned id = 0;
    HANDLE h =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &StartTrampoline, rec.get(), 0, &id));
    if (!h)
        return nullptr;
    rec.release();  // the new thread owns it now
    EnterCriticalSection(&m_HandleLock);
    m_hThread = h;
    m_dwThreadId = id;
    LeaveCriticalSection(&m_HandleLock);
    return h;
}

void XThread::Quit() {
    if (m_nState == STATE_SUSPENDED)
        Resume();
    m_bTerminateThread = true;
    if (m_hWakeEvent)
        SetEvent(m_hWakeEvent);
}

void XThread::Join() {
    EnterCriticalSection(&m_HandleLock);
    HANDLE h = m_hThread;
    bool self = GetCurrentThreadId() == m_dwThreadId;
    LeaveCriticalSection(&m_HandleLock);
    if (!h || self)
        return;
    WaitForSingleObject(h, INFINITE);
    EnterCriticalSection(&m_HandleLock);
    if (m_hThread == h) {
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    LeaveCriticalSection(&m_HandleLock);
}

void XThread::Suspend() {
    if (!m_hThread || m_nState == STATE_SUSPENDED)
        return;
    m_nState = STATE_SUSPENDED;
    if (SuspendThread(m_hThread) == static_cast<DWORD>(-1) || GetCurrentThreadId() == m_dwThreadId)
        return;
    // SuspendThread only asks: the thread may run on for a moment. Its context can be read
    // once it has really stopped, so a suspended thread takes no further step.
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(m_hThread, &context);
}

void XThread::Resume() {
    if (!m_hThread || m_nState == STATE_RUNNING)
        return;
    ResumeThread(m_hThread);
    m_nState = STATE_RUNNING;
}

void XThread::StopThread() {
    if (m_hThread && m_nState != STATE_SUSPENDED) {
        m_nState = STATE_SUSPENDED;
        SuspendThread(m_hThread);
    }
    m_bTerminateThread = true;
    if (m_hWakeEvent)
        SetEvent(m_hWakeEvent);  // kept open: the event lives with the object
    if (m_hThread) {
        DWORD code = 0;
        if (GetExitCodeThread(m_hThread, &code) && code == STILL_ACTIVE)
            TerminateThread(m_hThread, 0);
        CloseThreadHandle();
    }
    m_pRoutine = nullptr;
    m_pContext = nullptr;
    m_nState = STATE_STOPPED;
}

unsigned int XThread::ThreadEntry(void* context) {
    return ThreadProc(static_cast<XThread*>(context));
}

unsigned int XThread::ThreadProc(XThread* thread) {
    if (!thread)
        return 0;
    while (!thread->m_bTerminateThread) {
        thread->Run();
        if (thread->m_bTerminateThread)
            break;
        DWORD r = thread->m_hWakeEvent
                      ? WaitForSingleObject(thread->m_hWakeEvent, thread->m_dwInterval)
                      : WAIT_FAILED;
        if (r == WAIT_OBJECT_0)
            break;
        if (r == WAIT_FAILED)
            Sleep(thread->m_dwInterval ? thread->m_dwInterval : 1);
    }
    // Handle and event stay with the owner side (see XThread.h).
    thread->m_nState = STATE_STOPPED;
    thread->m_pRoutine = nullptr;
    thread->m_pContext = nullptr;
    return 0;
}
