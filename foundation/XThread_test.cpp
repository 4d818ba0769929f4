// Worker thread and singleton: loop rounds on the interval, a quit that ends a long pause,
// suspended threads, one-shot routines, joins on the thread itself, the destructor of a
// running thread, the forced stop.
#include "XSingleton.h"
#include "XThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

class CountingThread : public XThread {
public:
    CountingThread(DWORD interval) {
        SetName(XStringW(L"CountingThread"));
        SetRoutine(&XThread::ThreadEntry);
        SetContext(this);
        SetInterval(interval);
    }
    ~CountingThread() override {
        Quit();
        Join();
    }
    int Run() override {
        {
            std::lock_guard<std::mutex> hold(lock);
            times.push_back(GetTickCount());
        }
        ++rounds;
        return 0;
    }
    std::vector<DWORD> Times() {
        std::lock_guard<std::mutex> hold(lock);
        return times;
    }
    std::atomic<int> rounds{0};
    std::mutex lock;           // guards times: worker and test thread
    std::vector<DWORD> times;  // when each round ran, on the worker's clock
};

// Patience for what a thread is sure to do soon; only a fault runs into it.
const DWORD kPatienceMs = 10000;
// GetTickCount moves in system ticks (15.6 ms on Windows) and a wait may end up to one tick
// early: two ticks of room.
const DWORD kTickRoomMs = 32;

bool WaitFor(const std::atomic<int>& value, int atLeast, DWORD ms) {
    DWORD start = GetTickCount();
    while (value.load() < atLeast) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(1);
    }
    return true;
}

}  // namespace

TEST(XThread, LoopsOnItsInterval) {
    const DWORD kIntervalMs = 100;
    CountingThread t(kIntervalMs);
    EXPECT_EQ(XThread::STATE_NONE, t.GetState());
    ASSERT_NE(nullptr, t.Start());
    EXPECT_EQ(XThread::STATE_RUNNING, t.GetState());
    // The rounds come by themselves, each a whole interval after the one before (a busy
    // machine can only make the pause longer).
    ASSERT_TRUE(WaitFor(t.rounds, 6, kPatienceMs));
    t.Quit();
    t.Join();
    const std::vector<DWORD> times = t.Times();
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], kIntervalMs - kTickRoomMs) << "before round " << i;
    EXPECT_EQ(XThread::STATE_STOPPED, t.GetState());
    EXPECT_EQ(nullptr, t.GetThreadHandle());
}

TEST(XThread, QuitEndsALongPauseAtOnce) {
    const DWORD kIntervalMs = 60000;
    CountingThread t(kIntervalMs);
    t.Start();
    ASSERT_TRUE(WaitFor(t.rounds, 1, kPatienceMs));
    t.Quit();
    // Unwoken, the thread would sleep out its minute; it ends long before half of it.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t.GetThreadHandle(), kIntervalMs / 2));
    t.Join();
    EXPECT_EQ(1, t.rounds.load());
    EXPECT_EQ(XThread::STATE_STOPPED, t.GetState());

    // A later start runs the loop again with the same event.
    t.SetRoutine(&XThread::ThreadEntry);
    t.SetContext(&t);
    t.Start();
    ASSERT_TRUE(WaitFor(t.rounds, 2, kPatienceMs));
    t.Quit();
    t.Join();
}

TEST(XThread, QuitResumesASuspendedThread) {
    CountingThread t(5);
    t.Start();
    ASSERT_TRUE(WaitFor(t.rounds, 1, kPatienceMs));
    t.Suspend();
    EXPECT_EQ(XThread::STATE_SUSPENDED, t.GetState());
    // Suspend returns once the thread has stopped: from here no round runs.
    const int frozen = t.rounds.load();
    Sleep(50);  // ten intervals of the thread
    EXPECT_EQ(frozen, t.rounds.load());
    t.Resume();
    EXPECT_TRUE(WaitFor(t.rounds, frozen + 2, kPatienceMs));
    t.Suspend();
    t.Quit();
    // A thread left suspended would never end.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t.GetThreadHandle(), kPatienceMs));
    t.Join();
    EXPECT_EQ(XThread::STATE_STOPPED, t.GetState());
}

namespace {
struct OneShot {
    XThread thread;
    std::atomic<int> ran{0};
    std::atomic<int> selfJoinReturned{0};
    static unsigned int Routine(void* context) {
        OneShot* self = static_cast<OneShot*>(context);
        self->thread.Join();  // on itself: returns at once
        ++self->selfJoinReturned;
        ++self->ran;
        return 0;
    }
};
}  // namespace

TEST(XThread, OneShotRoutineRunsOnceAndLeavesTheStateRunning) {
    OneShot o;
    o.thread.SetName(XStringW(L"m_SearchThread"));
    o.thread.SetRoutine(&OneShot::Routine);
    o.thread.SetContext(&o);
    o.thread.SetInterval(100);
    ASSERT_NE(nullptr, o.thread.Start());
    o.thread.Join();
    EXPECT_EQ(1, o.ran.load());
    EXPECT_EQ(1, o.selfJoinReturned.load());
    EXPECT_EQ(XThread::STATE_RUNNING, o.thread.GetState());
    o.thread.Start();
    o.thread.Join();
    EXPECT_EQ(2, o.ran.load());
}

TEST(XThread, JoinWithoutThreadReturns) {
    XThread t;
    t.Join();
    t.Suspend();
    t.Resume();
    EXPECT_EQ(XThread::STATE_NONE, t.GetState());
}

namespace {
// Base-class loop only: the XThread destructor itself must end the thread.
class BareLoop : public XThread {
public:
    explicit BareLoop(std::atomic<int>* counter) : m_counter(counter) {
        SetRoutine(&XThread::ThreadEntry);
        SetContext(this);
        SetInterval(60000);
    }
    int Run() override {
        ++*m_counter;
        return 0;
    }
    std::atomic<int>* m_counter;
};
}  // namespace

TEST(XThread, DestructorEndsARunningThreadFirst) {
    std::atomic<int> rounds{0};
    DWORD exitCode = 0;
    HANDLE h = nullptr;
    {
        XThread* t = new BareLoop(&rounds);
        t->Start();
        ASSERT_TRUE(WaitFor(rounds, 1, kPatienceMs));
        HANDLE process = GetCurrentProcess();
        ASSERT_TRUE(DuplicateHandle(process, t->GetThreadHandle(), process, &h,
                                    SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0));
        // The thread pauses on its event; the destructor quits and joins it.
        delete t;
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 0));
    GetExitCodeThread(h, &exitCode);
    EXPECT_EQ(0u, exitCode);
    CloseHandle(h);
}

TEST(XThread, StopThreadForcesTheEnd) {
    CountingThread t(10);
    t.Start();
    ASSERT_TRUE(WaitFor(t.rounds, 1, kPatienceMs));
    HANDLE h = nullptr;
    HANDLE process = GetCurrentProcess();
    ASSERT_TRUE(DuplicateHandle(process, t.GetThreadHandle(), process, &h, SYNCHRONIZE, FALSE, 0));
    t.StopThread();
    EXPECT_EQ(XThread::STATE_STOPPED, t.GetState());
    EXPECT_EQ(nullptr, t.GetThreadHandle());
    // The loop never ends by itself: its end is the forced stop's.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, kPatienceMs));
    CloseHandle(h);
}

namespace {
std::atomic<int> g_instances{0};
class Registry : public XSingleton<Registry> {
public:
    Registry() { ++g_instances; }
    ~Registry() override { --g_instances; }
};
}  // namespace

TEST(XSingleton, OneInstanceUntilDeleted) {
    Registry* a = Registry::GetInstance();
    EXPECT_EQ(a, Registry::GetInstance());
    EXPECT_EQ(1, g_instances.load());
    delete a;  // an early delete clears the pointer
    EXPECT_FALSE(Registry::HasInstance());
    EXPECT_EQ(0, g_instances.load());
    Registry* b = Registry::GetInstance();
    EXPECT_NE(nullptr, b);
    EXPECT_EQ(1, g_instances.load());
    Registry::DestroyInstance();
    EXPECT_EQ(0, g_instances.load());
    Registry::DestroyInstance();  // twice is harmless (the exit handlers do the same)
}
