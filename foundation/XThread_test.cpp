// Worker thread and singleton: loop rounds on the interval, quit and join within 100 ms,
// suspended threads, one-shot routines, joins on the thread itself, the destructor of a
// running thread, the forced stop.
#include "XSingleton.h"
#include "XThread.h"

#include <gtest/gtest.h>

#include <atomic>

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
        ++rounds;
        return 0;
    }
    std::atomic<int> rounds{0};
};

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
    CountingThread t(20);
    EXPECT_EQ(XThread::STATE_NONE, t.GetState());
    ASSERT_NE(nullptr, t.Start());
    EXPECT_EQ(XThread::STATE_RUNNING, t.GetState());
    Sleep(300);
    int rounds = t.rounds.load();
    EXPECT_GE(rounds, 5);
    EXPECT_LE(rounds, 20);
    t.Quit();
    t.Join();
    EXPECT_EQ(XThread::STATE_STOPPED, t.GetState());
    EXPECT_EQ(nullptr, t.GetThreadHandle());
}

TEST(XThread, QuitEndsALongPauseAtOnce) {
    CountingThread t(60000);
    t.Start();
    ASSERT_TRUE(WaitFor(t.rounds, 1, 2000));
    DWORD start = GetTickCount();
    t.Quit();
    t.Join();
    EXPECT_LT(GetTickCount() - start, 100u);
    EXPECT_EQ(1, t.rounds.load());
    EXPECT_EQ(XThread::STATE_STOPPED, t.GetState());

    // A later start runs the loop again with the same event.
    t.SetRoutine(&XThread::ThreadEntry);
    t.SetContext(&t);
    t.Start();
    ASSERT_TRUE(WaitFor(t.rounds, 2, 2000));
    t.Quit();
    t.Join();
}

TEST(XThread, QuitResumesASuspendedThread) {
    CountingThread t(5);
    t.Start();
    ASSERT_TRUE(WaitFor(t.rounds, 1, 2000));
    t.Suspend();
    EXPECT_EQ(XThread::STATE_SUSPENDED, t.GetState());
    Sleep(30);
    int frozen = t.rounds.load();
    Sleep(50);
    EXPECT_EQ(frozen, t.rounds.load());
    t.Resume();
    EXPECT_TRUE(WaitFor(t.rounds, frozen + 2, 2000));
    t.Suspend();
    DWORD start = GetTickCount();
    t.Quit();
    t.Join();
    EXPECT_LT(GetTickCount() - start, 100u);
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
        ASSERT_TRUE(WaitFor(rounds, 1, 2000));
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
    ASSERT_TRUE(WaitFor(t.rounds, 1, 2000));
    t.StopThread();
    EXPECT_EQ(XThread::STATE_STOPPED, t.GetState());
    EXPECT_EQ(nullptr, t.GetThreadHandle());
    int after = t.rounds.load();
    Sleep(50);
    EXPECT_EQ(after, t.rounds.load());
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
