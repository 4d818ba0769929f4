// The hot-plug observer on its own against fake USB devices: idle while nothing is observed,
// reports by path ignoring case, changes a callback did not take come again, a state the
// port forgot is reported again, passes that could not tell and devices held elsewhere
// change nothing, a path added right after an empty pass wakes the thread, and destruction
// lets a running pass finish.
#include <winsock2.h>

#include "CUsbObserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <mutex>
#include <string>
#include <vector>

#include "FakeUsbDevice.h"
#include "UsbEnumerationFaults_test.h"
#include "loopback_printer.h"

namespace {

const DWORD kReportMs = kPatienceMs;  // waits end early once what they wait for came

// What a port would hear; declines the first reports when told to.
struct Listener {
    std::mutex lock;
    std::vector<bool> reports;
    int declineFirst = 0;
    DWORD stallMs = 0;  // the callback takes this long
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> finished{false};
    ~Listener() { CloseHandle(entered); }

    static bool OnChange(bool connected, void* context) {
        Listener& l = *static_cast<Listener*>(context);
        SetEvent(l.entered);
        Sleep(l.stallMs);
        std::lock_guard<std::mutex> hold(l.lock);
        l.reports.push_back(connected);
        l.finished = true;
        return (int)l.reports.size() > l.declineFirst;
    }
    std::vector<bool> Reports() {
        std::lock_guard<std::mutex> hold(lock);
        return reports;
    }
    size_t Count() { return Reports().size(); }
};

bool Idle(CUsbObserver& observer) {
    return WaitUntil([&] { return observer.GetState() == XThread::STATE_SUSPENDED; }, kReportMs);
}

TEST(UsbObserver, IsIdleWhileNothingIsObservedAndReportsPlugAndUnplug) {
    FakeUsbDevice fake(L"5B2D", L"1A40", L"ob1");
    ASSERT_TRUE(fake.IsReady());
    CUsbObserver observer;
    EXPECT_TRUE(Idle(observer));

    Listener listener;
    observer.AddObserver(XStringW(fake.Path().c_str()), &Listener::OnChange, &listener);
    EXPECT_NE(observer.GetState(), XThread::STATE_SUSPENDED);
    ASSERT_TRUE(WaitUntil([&] { return listener.Count() == 1; }, kReportMs));
    ASSERT_TRUE(fake.Unplug());
    ASSERT_TRUE(WaitUntil([&] { return listener.Count() == 2; }, kReportMs));
    ASSERT_TRUE(fake.Plug());
    ASSERT_TRUE(WaitUntil([&] { return listener.Count() == 3; }, kReportMs));
    Sleep(3 * CUsbObserver::kIntervalMs);
    EXPECT_EQ(listener.Reports(), (std::vector<bool>{true, false, true}));

    observer.RemoveObserver(XStringW(fake.Path().c_str()));
    EXPECT_TRUE(Idle(observer));
    ASSERT_TRUE(fake.Unplug());
    Sleep(3 * CUsbObserver::kIntervalMs);
    EXPECT_EQ(listener.Count(), 3u);
}

TEST(UsbObserver, ComparesPathsIgnoringCaseAndRepeatsAChangeUntilItIsTaken) {
    FakeUsbDevice fake(L"5B2D", L"1A40", L"ob2");
    ASSERT_TRUE(fake.IsReady());
    std::wstring upper = fake.Path();
    std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
    CUsbObserver observer;
    Listener listener;
    listener.declineFirst = 2;
    observer.AddObserver(XStringW(upper.c_str()), &Listener::OnChange, &listener);
    ASSERT_TRUE(WaitUntil([&] { return listener.Count() == 3; }, kReportMs));
    Sleep(3 * CUsbObserver::kIntervalMs);  // taken the third time: no more reports
    EXPECT_EQ(listener.Reports(), (std::vector<bool>{true, true, true}));
}

TEST(UsbObserver, APortThatLostTheDeviceOnItsOwnHearsOfItAgain) {
    FakeUsbDevice fake(L"5B2D", L"1A40", L"ob5");
    ASSERT_TRUE(fake.IsReady());
    const XStringW path(fake.Path().c_str());
    CUsbObserver observer;
    Listener listener;
    // A port that has just opened the device starts as connected: nothing to report.
    observer.AddObserver(path, &Listener::OnChange, &listener, true);
    Sleep(3 * CUsbObserver::kIntervalMs);
    EXPECT_EQ(listener.Count(), 0u);
    observer.ForgetConnected(path);
    ASSERT_TRUE(WaitUntil([&] { return listener.Count() == 1; }, kReportMs));
    Sleep(3 * CUsbObserver::kIntervalMs);
    EXPECT_EQ(listener.Reports(), (std::vector<bool>{true}));
}

// A device under watch, reported connected, with faults of the enumeration at hand.
struct WatchedFake {
    explicit WatchedFake(const wchar_t* serial) : fake(L"5B2D", L"1A40", serial) {}
    bool Watch() {
        if (!fake.IsReady())
            return false;
        observer.AddObserver(XStringW(fake.Path().c_str()), &Listener::OnChange, &listener);
        return WaitUntil([&] { return listener.Count() == 1; }, kReportMs);
    }
    FakeUsbDevice fake;
    UsbEnumerationFaults faults;
    Listener listener;
    CUsbObserver observer;  // last: its thread ends before the listener goes
};

TEST(UsbObserver, PassesThatCouldNotListTheDevicesChangeNothing) {
    WatchedFake watched(L"ob6");
    ASSERT_TRUE(watched.Watch());
    watched.faults.RefuseClassLists(true);
    Sleep(5 * CUsbObserver::kIntervalMs);
    // Not even an unplug is told while no list comes: the next pass that lists tells it.
    ASSERT_TRUE(watched.fake.Unplug());
    Sleep(5 * CUsbObserver::kIntervalMs);
    EXPECT_EQ(watched.listener.Reports(), (std::vector<bool>{true}));
    watched.faults.RefuseClassLists(false);
    ASSERT_TRUE(WaitUntil([&] { return watched.listener.Count() == 2; }, kReportMs));
    EXPECT_EQ(watched.listener.Reports(), (std::vector<bool>{true, false}));
}

TEST(UsbObserver, ADeviceHeldElsewhereIsThereAndOnlyAnAnswerOfAbsenceIsGone) {
    WatchedFake watched(L"ob7");
    ASSERT_TRUE(watched.Watch());
    // Test opens that fail so change nothing: held by another program, or no clear answer.
    for (DWORD error : {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED, ERROR_GEN_FAILURE}) {
        watched.faults.RefuseOpen(watched.fake.Path(), error);
        const int opens = watched.faults.RefusedOpens();
        ASSERT_TRUE(
            WaitUntil([&] { return watched.faults.RefusedOpens() >= opens + 3; }, kReportMs))
            << error;
        EXPECT_EQ(watched.listener.Count(), 1u) << error;
    }
    // Nothing behind the path is gone.
    watched.faults.RefuseOpen(watched.fake.Path(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(WaitUntil([&] { return watched.listener.Count() == 2; }, kReportMs));
    watched.faults.RefuseOpen(watched.fake.Path(), 0);
    ASSERT_TRUE(WaitUntil([&] { return watched.listener.Count() == 3; }, kReportMs));
    EXPECT_EQ(watched.listener.Reports(), (std::vector<bool>{true, false, true}));
}

TEST(UsbObserver, APathAddedRightAfterAnEmptyPassWakesTheThread) {
    FakeUsbDevice fake(L"5B2D", L"1A40", L"ob3");
    ASSERT_TRUE(fake.IsReady());
    const XStringW path(fake.Path().c_str());
    CUsbObserver observer;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(Idle(observer)) << round;
        Listener listener;
        observer.AddObserver(path, &Listener::OnChange, &listener);
        EXPECT_TRUE(WaitUntil([&] { return listener.Count() == 1; }, kReportMs)) << round;
        observer.RemoveObserver(path);
    }
}

TEST(UsbObserver, DestructionLetsARunningPassFinish) {
    FakeUsbDevice fake(L"5B2D", L"1A40", L"ob4");
    ASSERT_TRUE(fake.IsReady());
    Listener listener;
    listener.stallMs = 300;
    auto* observer = new CUsbObserver();
    observer->AddObserver(XStringW(fake.Path().c_str()), &Listener::OnChange, &listener);
    ASSERT_EQ(WaitForSingleObject(listener.entered, kReportMs), WAIT_OBJECT_0);
    delete observer;  // inside the callback now
    EXPECT_TRUE(listener.finished);
}

}  // namespace
