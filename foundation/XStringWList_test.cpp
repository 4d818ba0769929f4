// String lists: copies in and out, lookups, the index exception, copying, many threads at
// once, and a lock that cannot be had.
#include "XReleaseLock.h"
#include "XStringWList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {
// Exposes the list's mutex so a test can hold it from another thread.
class HeldList : public XStringWList {
public:
    HANDLE Lock() const { return m_hLock; }
};

std::atomic<int> g_reports{0};
void CountReport(const char*) {
    ++g_reports;
}
}  // namespace

TEST(XStringWList, HoldsCopies) {
    XStringWList list;
    XStringW s(L"one");
    list.Add(s);
    s.Assign(L"changed");
    list.Add(L"Two");
    list.Add(XStringW());
    ASSERT_EQ(3, list.GetCount());
    EXPECT_STREQ(L"one", list.GetAt(0).GetBuffer());
    EXPECT_STREQ(L"Two", list.ElementAt(1)->GetBuffer());

    EXPECT_EQ(1, list.Find(L"Two"));
    EXPECT_EQ(-1, list.Find(L"two"));
    EXPECT_EQ(1, list.Find(L"two", true));
    EXPECT_EQ(-1, list.Find(L"tw", true));
    EXPECT_EQ(-1, list.Find(L""));  // even though the list holds an empty string
    EXPECT_EQ(-1, list.Find(XStringW()));

    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_STREQ(L"Two", list.GetAt(0).GetBuffer());
    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
}

TEST(XStringWList, IndexOutsideThrowsAndLeavesTheListUsable) {
    XStringWList list;
    list.Add(L"a");
    for (int index : {-1, 1, 5}) {
        bool thrown = false;
        try {
            list.GetAt(index);
        } catch (CInvalidArgException* e) {
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown) << index;
    }
    bool thrown = false;
    try {
        list.ElementAt(1);
    } catch (CInvalidArgException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    // The mutex was released: another thread gets it at once.
    bool added = false;
    std::thread other([&] { added = list.Add(L"b"); });
    other.join();
    EXPECT_TRUE(added);
    EXPECT_EQ(2, list.GetCount());
}

TEST(XStringWList, CopyAndAssignment) {
    XStringWList a;
    a.Add(L"x");
    a.Add(L"y");
    XStringWList b;
    b.Add(L"old");
    EXPECT_TRUE(a.Copy(b));
    ASSERT_EQ(2, b.GetCount());
    EXPECT_STREQ(L"y", b.GetAt(1).GetBuffer());
    EXPECT_TRUE(a.Copy(a));
    EXPECT_EQ(2, a.GetCount());
    XStringWList c(a);
    EXPECT_EQ(2, c.GetCount());
    XStringWList d;
    d = a;
    EXPECT_STREQ(L"x", d.GetAt(0).GetBuffer());

    XStringAList na;
    na.Add("p");
    XStringAList nb;
    nb.Add("q");
    EXPECT_TRUE(nb.Copy(na));  // appends
    ASSERT_EQ(2, nb.GetCount());
    EXPECT_STREQ("p", nb.GetAt(1).GetBuffer());
    EXPECT_TRUE(nb.Copy(nb));  // into itself: doubles once
    EXPECT_EQ(4, nb.GetCount());
    XStringAList nc(nb);
    EXPECT_EQ(4, nc.GetCount());
    EXPECT_EQ(1, nc.Find("P", true));
    EXPECT_EQ(-1, nc.Find("P"));
}

TEST(XStringWList, ManyThreadsAtOnceKeepTheCount) {
    XStringWList list;
    const int kThreads = 4, kAdds = 600, kRemoves = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&list, t] {
            for (int i = 0; i < kAdds; ++i) {
                XStringW s;
                s.Format(L"%d-%d", t, i);
                list.Add(s);
                if (i % 50 == 0)
                    list.Find(s);
            }
            for (int i = 0; i < kRemoves; ++i)
                list.RemoveAt(0);
            for (int i = 0; i < 1; ++i) {
                XStringWList copy(list);
                (void)copy.GetCount();
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(kThreads * (kAdds - kRemoves), list.GetCount());
}

TEST(XStringWList, ALockThatCannotBeHadFailsTheOperation) {
    HeldList list;
    list.Add(L"kept");
    XSetLockReportHook(&CountReport);
    XSetLockTimeout(100);
    g_reports = 0;

    HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        WaitForSingleObject(list.Lock(), INFINITE);
        SetEvent(holding);
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(list.Lock());
    });
    WaitForSingleObject(holding, INFINITE);

    EXPECT_FALSE(list.Add(L"lost"));
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(-1, list.Find(L"kept"));
    EXPECT_FALSE(list.GetAt(0).HasText());
    EXPECT_EQ(nullptr, list.ElementAt(0));
    EXPECT_FALSE(list.RemoveAll());
    XStringWList target;
    EXPECT_FALSE(list.Copy(target));
    EXPECT_GE(g_reports.load(), 7);

    SetEvent(release);
    holder.join();
    XSetLockTimeout(XLOCK_TIMEOUT_MS);
    XSetLockReportHook(nullptr);
    CloseHandle(holding);
    CloseHandle(release);

    // Nothing was touched while the lock was held elsewhere.
    ASSERT_EQ(1, list.GetCount());
    EXPECT_STREQ(L"kept", list.GetAt(0).GetBuffer());
}
