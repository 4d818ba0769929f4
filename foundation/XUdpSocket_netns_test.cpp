// One broadcast round trip inside the private namespaces of netns-run: a probe broadcast to
// 10.231.7.255 reaches a second socket, which answers the sender directly. The program
// refuses to broadcast unless every interface lies inside the test networks.
#include "XUdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "test_env.h"

namespace {

const uint16_t kProbePort = 48781;

struct Seen {
    std::mutex lock;
    std::condition_variable changed;
    std::string data;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    bool Wait() {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5), [&] { return !data.empty(); });
    }
};

void OnDatagram(const BYTE* data, int count, uint32_t from, uint16_t fromPort, void* user, int) {
    auto* seen = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> guard(seen->lock);
    seen->data.assign(reinterpret_cast<const char*>(data), count);
    seen->from = from;
    seen->fromPort = fromPort;
    seen->changed.notify_all();
}

uint32_t AddressOf(const char* text) {
    in_addr address = {};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

TEST(UdpBroadcastTest, ProbeAndReplyRoundTrip) {
    const char* broadcast = std::getenv("NETNS_BROADCAST");
    const char* host = std::getenv("NETNS_HOST_ADDR");
    if (!broadcast || !host)
        GTEST_SKIP() << "not inside netns-run";
    // Never broadcast where a real network could hear it.
    ASSERT_TRUE(testenv::OnlyTestNetworks()) << "an interface lies outside 10.231.0.0/16";
    ASSERT_EQ(std::string("10.231.7.255"), broadcast);

    XUdpSocket prober, responder;
    ASSERT_TRUE(prober.Create(AddressOf(host), 0, AddressOf(broadcast), kProbePort));
    // The responder answers the prober straight back (unicast).
    ASSERT_TRUE(
        responder.Create(htonl(INADDR_ANY), kProbePort, AddressOf(host), prober.GetLocalPort()));
    Seen probe, reply;
    responder.SetDatagramCallback(&OnDatagram);
    responder.SetDataUser(&probe);
    responder.StartThread();
    prober.SetDatagramCallback(&OnDatagram);
    prober.SetDataUser(&reply);
    prober.StartThread();

    ASSERT_EQ(4, prober.Send("FIND", 4));
    ASSERT_TRUE(probe.Wait());
    EXPECT_EQ("FIND", probe.data);
    EXPECT_EQ(AddressOf(host), probe.from);
    EXPECT_EQ(prober.GetLocalPort(), probe.fromPort);

    ASSERT_EQ(5, responder.Send("HERE!", 5));
    ASSERT_TRUE(reply.Wait());
    EXPECT_EQ("HERE!", reply.data);
    EXPECT_EQ(kProbePort, reply.fromPort);

    prober.Close();
    responder.Close();
    EXPECT_TRUE(prober.HasLoopEnded());
    EXPECT_TRUE(responder.HasLoopEnded());
}

}  // namespace
