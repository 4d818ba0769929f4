// UDP socket on loopback only: send and receive, the callbacks on the event thread, the
// sender's address with each datagram, ready callbacks that leave the data, bind failures,
// Close joining the event thread, and a close that first hands over what waited.
#include "XUdpSocket.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "XClock.h"
#include "XTrace.h"
#include "services_test_util.h"

namespace {

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// What the callbacks saw, with the thread they ran on.
struct Received {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> blocks;
    std::vector<uint32_t> fromAddresses;
    std::vector<uint16_t> fromPorts;
    std::vector<int> indexes;
    DWORD threadId = 0;
    int readyCalls = 0;

    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5),
                                [&] { return blocks.size() + readyCalls >= count; });
    }
    bool WaitForIndexes(size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5),
                                [&] { return indexes.size() >= count; });
    }
};

void OnData(const BYTE* data, int count, void* user) {
    auto* r = static_cast<Received*>(user);
    std::lock_guard<std::mutex> guard(r->lock);
    r->blocks.emplace_back(reinterpret_cast<const char*>(data), count);
    r->threadId = GetCurrentThreadId();
    r->changed.notify_all();
}

void OnIndexedData(const BYTE* data, int count, void* user, int index) {
    auto* r = static_cast<Received*>(user);
    std::lock_guard<std::mutex> guard(r->lock);
    r->indexes.push_back(index);
    r->changed.notify_all();
    (void)data;
    (void)count;
}

void OnDatagram(const BYTE* data, int count, uint32_t fromAddress, uint16_t fromPort, void* user,
                int index) {
    auto* r = static_cast<Received*>(user);
    std::lock_guard<std::mutex> guard(r->lock);
    r->blocks.emplace_back(reinterpret_cast<const char*>(data), count);
    r->fromAddresses.push_back(fromAddress);
    r->fromPorts.push_back(fromPort);
    r->indexes.push_back(index);
    r->changed.notify_all();
}

void OnReady(void* user) {
    auto* r = static_cast<Received*>(user);
    std::lock_guard<std::mutex> guard(r->lock);
    ++r->readyCalls;
    r->changed.notify_all();
}

// Receiver first (port picked by the system), then a sender aimed at it.
struct Pair {
    XUdpSocket receiver, sender;
    bool Open() {
        if (!receiver.Create(kLoopback, 0, kLoopback, 0))
            return false;
        return sender.Create(kLoopback, 0, kLoopback, receiver.GetLocalPort());
    }
};

TEST(UdpSocketTest, DataCallbackRunsOnTheEventThread) {
    Pair pair;
    ASSERT_TRUE(pair.Open());
    Received got;
    pair.receiver.SetIndex(3);
    pair.receiver.SetDataCallback(&OnData);
    pair.receiver.SetIndexedDataCallback(&OnIndexedData);
    pair.receiver.SetDataUser(&got);
    pair.receiver.StartThread();

    EXPECT_EQ(4, pair.sender.Send("FIND", 4));
    ASSERT_TRUE(got.WaitFor(1));
    ASSERT_TRUE(got.WaitForIndexes(1));  // the indexed callback may run just after the plain one
    {
        std::lock_guard<std::mutex> guard(got.lock);
        EXPECT_EQ(std::vector<std::string>{"FIND"}, got.blocks);
        EXPECT_NE(GetCurrentThreadId(), got.threadId);
        EXPECT_EQ(std::vector<int>{3}, got.indexes);
    }
    pair.receiver.Close();
    EXPECT_TRUE(pair.receiver.HasLoopEnded());  // Close joined the event thread
    EXPECT_FALSE(pair.receiver.IsOpen());
    EXPECT_EQ(3, pair.receiver.GetIndex());
}

TEST(UdpSocketTest, DatagramsWaitingTogetherArriveAsOneBlock) {
    Pair pair;
    ASSERT_TRUE(pair.Open());
    Received got;
    pair.receiver.SetDataCallback(&OnData);
    pair.receiver.SetDataUser(&got);
    EXPECT_EQ(3, pair.sender.Send("one", 3));
    EXPECT_EQ(3, pair.sender.Send("two", 3));
    Sleep(200);  // both wait in the socket before the thread starts
    pair.receiver.StartThread();
    ASSERT_TRUE(got.WaitFor(1));
    Sleep(100);
    std::lock_guard<std::mutex> guard(got.lock);
    EXPECT_EQ(std::vector<std::string>{"onetwo"}, got.blocks);
}

TEST(UdpSocketTest, DatagramCallbackTellsEachSender) {
    Pair pair;
    ASSERT_TRUE(pair.Open());
    XUdpSocket second;
    ASSERT_TRUE(second.Create(kLoopback, 0, kLoopback, pair.receiver.GetLocalPort()));
    Received got;
    pair.receiver.SetIndex(1);
    pair.receiver.SetDatagramCallback(&OnDatagram);
    pair.receiver.SetDataCallback(&OnData);  // the datagram callback takes its place
    pair.receiver.SetDataUser(&got);
    pair.sender.Send("a", 1);
    second.Send("bb", 2);
    Sleep(200);
    pair.receiver.StartThread();
    ASSERT_TRUE(got.WaitFor(2));
    std::lock_guard<std::mutex> guard(got.lock);
    EXPECT_EQ((std::vector<std::string>{"a", "bb"}), got.blocks);
    EXPECT_EQ((std::vector<uint32_t>{kLoopback, kLoopback}), got.fromAddresses);
    EXPECT_EQ((std::vector<uint16_t>{pair.sender.GetLocalPort(), second.GetLocalPort()}),
              got.fromPorts);
    EXPECT_EQ((std::vector<int>{1, 1}), got.indexes);
}

TEST(UdpSocketTest, ReadyCallbackLeavesTheDataInTheSocket) {
    Pair pair;
    ASSERT_TRUE(pair.Open());
    Received got;
    pair.receiver.SetReadyCallback(&OnReady);
    pair.receiver.SetReadyUser(&got);
    pair.receiver.SetDataCallback(&OnData);
    pair.receiver.SetDataUser(&got);
    pair.receiver.StartThread();
    pair.sender.Send("stay", 4);
    ASSERT_TRUE(got.WaitFor(1));
    {
        std::lock_guard<std::mutex> guard(got.lock);
        EXPECT_EQ(1, got.readyCalls);
        EXPECT_TRUE(got.blocks.empty());
    }
    CQVMQueue queue;
    EXPECT_EQ(4, pair.receiver.ReceiveAll(queue));
    EXPECT_EQ(0, memcmp("stay", queue.GetData(), 4));
}

TEST(UdpSocketTest, SendAndReceiveWithoutTheEventThread) {
    Pair pair;
    ASSERT_TRUE(pair.Open());
    EXPECT_EQ(0, pair.sender.Send("x", 0));
    EXPECT_EQ(0, pair.sender.Send(nullptr, 1));
    const std::string big(1500, 'z');  // longer than one receive chunk
    pair.sender.Send("12", 2);
    pair.sender.Send("345", 3);
    pair.sender.Send(big.data(), static_cast<int>(big.size()));
    pair.sender.Send("6", 1);
    Sleep(200);
    CQVMQueue queue;
    // The oversized datagram ends the drain: what came before it is appended.
    EXPECT_EQ(5, pair.receiver.ReceiveAll(queue));
    EXPECT_EQ(0, memcmp("12345", queue.GetData(), 5));

    XUdpSocket closed;
    EXPECT_EQ(0, closed.Send("x", 1));
    EXPECT_EQ(queue.GetCount(), closed.ReceiveAll(queue));
}

TEST(UdpSocketTest, ReceiveBufferGrowsOnRequestAndHoldsABurst) {
    Pair pair;
    ASSERT_TRUE(pair.Open());
    const int small = pair.receiver.SetReceiveBuffer(4096);
    const int large = pair.receiver.SetReceiveBuffer(4 * 1024 * 1024);
    std::printf("receive buffer: %d bytes asked 4096, %d bytes asked 4 MiB\n", small, large);
    ASSERT_GT(large, small);
    // A burst sent while nobody reads waits whole in the buffer.
    const int kBurst = 300;
    for (int i = 0; i < kBurst; ++i)
        pair.sender.Send("0123456789012345678901234567890", 30);
    Sleep(200);
    EXPECT_TRUE(pair.receiver.HasPendingData());  // the owner sees that its reader is behind
    CQVMQueue queue;
    EXPECT_EQ(kBurst * 30, pair.receiver.ReceiveAll(queue));
    EXPECT_FALSE(pair.receiver.HasPendingData());
    XUdpSocket closed;
    EXPECT_FALSE(closed.HasPendingData());
}

// wine 8 binds even an address that no interface has, so the failing bind is shown with a
// port that a socket without address reuse holds (the system refuses to share it).
TEST(UdpSocketTest, FailedBindLeavesNoSocketAndWritesTheError) {
    WSADATA winsock;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &winsock));
    SOCKET holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = kLoopback;
    ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof(at)));
    int length = sizeof(at);
    getsockname(holder, reinterpret_cast<sockaddr*>(&at), &length);

    servicestest::TempFolder home(L"udptrace");
    servicestest::FakeClock clock;
    XClock::SetCurrent(&clock);
    XTrace::Open(1, XTrace::APP_TRACE_ID, XStringW(L"udp"), XStringW(home.Path().c_str()), false);
    XUdpSocket socket;
    EXPECT_FALSE(socket.Create(kLoopback, ntohs(at.sin_port), kLoopback, 9));
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(0, socket.Send("x", 1));
    socket.Close();  // closing a socket that never opened is harmless
    XTrace::Close(XTrace::APP_TRACE_ID);
    XClock::SetCurrent(nullptr);
    closesocket(holder);
    WSACleanup();

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(servicestest::ReadFileBytes(home.File(L"udp_0307_0905.log"), &bytes));
    const std::wstring log(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_EQ(0u, log.find(L"(09:05:03.007) XUdpSocket::Create("));
    // The system refuses the shared port with WSAEACCES (wine) or WSAEADDRINUSE.
    const std::wstring mark = L") :  <ERROR> Cannot bind address to socket : ";
    EXPECT_TRUE(log.find(mark + std::to_wstring(WSAEACCES) + L"\r\n") != std::wstring::npos ||
                log.find(mark + std::to_wstring(WSAEADDRINUSE) + L"\r\n") != std::wstring::npos)
        << std::string(log.begin(), log.end());
}

TEST(UdpSocketTest, BindsTheGivenLocalPort) {
    XUdpSocket probe;
    ASSERT_TRUE(probe.Create(kLoopback, 0, kLoopback, 9));
    const uint16_t port = probe.GetLocalPort();
    probe.Close();
    XUdpSocket socket;
    ASSERT_TRUE(socket.Create(kLoopback, port, kLoopback, 9));
    EXPECT_EQ(port, socket.GetLocalPort());
}

// Either close wakes the event thread's unlimited wait and ends it: nothing is read after.
TEST(UdpSocketTest, EitherCloseEndsAnIdleEventThreadAndStopsCallbacks) {
    const struct {
        const char* what;
        bool afterQueued;  // CloseAfterQueued with the datagram callback, else Close
    } cases[] = {{"Close", false}, {"CloseAfterQueued", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        ASSERT_TRUE(pair.Open());
        Received got;
        if (c.afterQueued)
            pair.receiver.SetDatagramCallback(&OnDatagram);
        else
            pair.receiver.SetDataCallback(&OnData);
        pair.receiver.SetDataUser(&got);
        pair.receiver.StartThread();
        // One datagram through: the thread is in its loop and goes back to its wait.
        pair.sender.Send("seen", 4);
        ASSERT_TRUE(got.WaitFor(1));
        if (c.afterQueued)
            EXPECT_EQ(0, pair.receiver.CloseAfterQueued());  // the event thread had read it
        else
            pair.receiver.Close();
        EXPECT_TRUE(pair.receiver.HasLoopEnded());
        EXPECT_FALSE(pair.receiver.IsOpen());
        pair.sender.Send("late", 4);  // nobody reads any more: the thread has ended
        std::lock_guard<std::mutex> guard(got.lock);
        EXPECT_EQ(std::vector<std::string>{"seen"}, got.blocks);
    }
}

// A receiver whose event thread has not got to its datagrams yet (never started here, as a
// starved one would be): what waited when the owner closed reaches the callback on the
// owner's thread, and what arrives during that reading does not.
struct LateSender {
    Received got;
    XUdpSocket* sender = nullptr;
    DWORD ownerThread = 0;
    bool onOwnerThread = true;
};

void OnDatagramSendingLate(const BYTE* data, int count, uint32_t fromAddress, uint16_t fromPort,
                           void* user, int index) {
    auto* late = static_cast<LateSender*>(user);
    if (GetCurrentThreadId() != late->ownerThread)
        late->onOwnerThread = false;
    if (late->got.blocks.empty())
        late->sender->Send("late", 4);  // queued behind the close's end marker
    OnDatagram(data, count, fromAddress, fromPort, &late->got, index);
}

TEST(UdpSocketTest, CloseAfterQueuedHandsOverWhatWaitedAndNothingThatCameLater) {
    Pair pair;
    ASSERT_TRUE(pair.Open());
    LateSender late;
    late.sender = &pair.sender;
    late.ownerThread = GetCurrentThreadId();
    pair.receiver.SetIndex(2);
    pair.receiver.SetDatagramCallback(&OnDatagramSendingLate);
    pair.receiver.SetDataUser(&late);
    // A loopback send is queued in the receiver when it returns.
    for (const char* text : {"one", "two", "three"})
        ASSERT_EQ(static_cast<int>(strlen(text)),
                  pair.sender.Send(text, static_cast<int>(strlen(text))));

    EXPECT_EQ(3, pair.receiver.CloseAfterQueued());
    EXPECT_FALSE(pair.receiver.IsOpen());
    EXPECT_TRUE(late.onOwnerThread);
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), late.got.blocks);
    EXPECT_EQ((std::vector<int>{2, 2, 2}), late.got.indexes);
    EXPECT_EQ(3u, late.got.fromPorts.size());
    for (uint16_t port : late.got.fromPorts)
        EXPECT_EQ(pair.sender.GetLocalPort(), port);  // the end marker was not handed over
}

// A flood that goes on while the close reads: every datagram handed over brings another,
// and the buffer was full when the close began, so the end marker was dropped and the
// socket never empties. The close reads no more than the buffer could hold at the owner's
// smallest datagram, or stops at its deadline.
struct EndlessFlood {
    XUdpSocket* sender = nullptr;
    int handed = 0;
};

void OnDatagramSendingMore(const BYTE* data, int count, uint32_t fromAddress, uint16_t fromPort,
                           void* user, int index) {
    (void)data, (void)count, (void)fromAddress, (void)fromPort, (void)index;
    auto* flood = static_cast<EndlessFlood*>(user);
    ++flood->handed;
    char bytes[100] = {};
    flood->sender->Send(bytes, 40);
    flood->sender->Send(bytes, 40);
}

TEST(UdpSocketTest, CloseAfterQueuedUnderAnEndlessFloodReadsNoMoreThanItsBound) {
    const struct {
        const char* what;
        int smallest;  // the owner's smallest datagram
        bool pastDue;  // a deadline that has passed already
    } cases[] = {{"buffer's worth", 100, false}, {"deadline", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        ASSERT_TRUE(pair.Open());
        const int buffer = pair.receiver.SetReceiveBuffer(8192);
        EndlessFlood flood;
        flood.sender = &pair.sender;
        pair.receiver.SetDatagramCallback(&OnDatagramSendingMore);
        pair.receiver.SetDataUser(&flood);
        // Far more than the buffer holds: the system drops the rest, and then the marker.
        char bytes[40] = {};
        for (int i = 0; i < 4000; ++i)
            pair.sender.Send(bytes, sizeof(bytes));
        XUdpSocket::QueuedBound bound;
        bound.smallestDatagram = c.smallest;
        bound.deadline = c.pastDue ? GetTickCount64() : 0;
        XUdpSocket::QueuedRead read;
        const int handed = pair.receiver.CloseAfterQueued(bound, &read);
        std::printf("%s: buffer %d bytes, limit %d datagrams, %d handed\n", c.what, buffer,
                    read.limit, handed);
        EXPECT_FALSE(pair.receiver.IsOpen());
        EXPECT_EQ(handed, read.handed);
        EXPECT_EQ(handed, flood.handed);
        EXPECT_FALSE(read.marker) << "the full buffer took the marker";
        EXPECT_FALSE(read.empty) << "the flood let the socket empty";
        EXPECT_EQ(std::max(buffer, static_cast<int>(XUdpSocket::DEFAULT_RECEIVE_BUFFER)) /
                      c.smallest,
                  read.limit);
        if (c.pastDue) {
            EXPECT_TRUE(read.late);
            EXPECT_EQ(0, handed);
        } else {
            EXPECT_TRUE(read.spent);
            EXPECT_GT(handed, 0);
            // 40-byte datagrams counted at 100 bytes each: the buffer's worth of them.
            EXPECT_LE(handed, read.limit);
        }
    }
}

TEST(UdpSocketTest, CloseAfterQueuedWithoutADatagramCallbackReadsNothing) {
    Pair plain;
    ASSERT_TRUE(plain.Open());
    Received blocks;
    plain.receiver.SetDataCallback(&OnData);
    plain.receiver.SetDataUser(&blocks);
    plain.sender.Send("left", 4);
    EXPECT_EQ(0, plain.receiver.CloseAfterQueued());
    EXPECT_FALSE(plain.receiver.IsOpen());
    std::lock_guard<std::mutex> guard(blocks.lock);
    EXPECT_TRUE(blocks.blocks.empty());
}

}  // namespace
