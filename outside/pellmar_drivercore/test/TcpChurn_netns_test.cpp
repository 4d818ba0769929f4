// The TCP spooler's verdict on a busy machine: connections come and go by the thousand beside
// the job, and the system's table of connections, which the verdict rests on, is read in many
// pieces. Runs in a network namespace of its own, whose loopback and table it fills alone.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "ScriptedPrinter.h"
#include "SpoolerInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Connections made and closed as fast as they can on one family's loopback. Ours closes
// first, so each stays in TIME_WAIT for a minute: the table grows to tens of thousands of
// rows, read in many pieces, while rows come and go. A single read of it then misses rows now
// and then, and it grows between the sizing call and the read.
class ConnectionChurn {
public:
    explicit ConnectionChurn(int family) : m_thread([this, family] { Run(family); }) {}
    ~ConnectionChurn() {
        m_stop = true;
        m_thread.join();
    }
    unsigned long Made() const { return m_made; }

private:
    void Run(int family) {
        sockaddr_storage at{};
        int length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        at.ss_family = static_cast<ADDRESS_FAMILY>(family);
        if (family == AF_INET)
            reinterpret_cast<sockaddr_in&>(at).sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        else
            reinterpret_cast<sockaddr_in6&>(at).sin6_addr = in6addr_loopback;
        SOCKET listener = socket(family, SOCK_STREAM, IPPROTO_TCP);
        bind(listener, reinterpret_cast<sockaddr*>(&at), length);
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
        listen(listener, 64);
        while (!m_stop) {
            SOCKET out = socket(family, SOCK_STREAM, IPPROTO_TCP);
            if (connect(out, reinterpret_cast<sockaddr*>(&at), length) != 0) {
                closesocket(out);
                Sleep(1);
                continue;
            }
            SOCKET in = accept(listener, nullptr, nullptr);
            closesocket(out);
            if (in != INVALID_SOCKET)
                closesocket(in);
            ++m_made;
        }
        closesocket(listener);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long> m_made{0};
    std::thread m_thread;
};

// A printer that reads the job and closes first: its close is in order however many
// connections come and go beside it. A read of the table that misses its row is no reset.
// IPv4 only: both families' tables are read by the same code, and a table this large takes
// seconds a read on a loaded machine.
TEST(TcpChurn, ACloseFirstStaysInOrderWhileThousandsOfConnectionsComeAndGo) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    ConnectionChurn churn(AF_INET);
    while (churn.Made() < 20000)
        Sleep(100);
    const std::string job(130, 'c');
    ScriptedPrinter printer(AF_INET, ScriptedPrinter::ReadJobAndClose, job.size());
    int failed = 0;
    const int tries = 20;
    for (int i = 0; i < tries; ++i) {
        std::unique_ptr<TcpSpooler> sink(
            TcpSpooler::FromAddress(OString::FromUtf8(printer.Address())));
        ASSERT_TRUE(sink && sink->StartDocument(L"job"));
        if (!(sink->WriteData(job.data(), job.size()) && sink->EndDocument())) {
            ++failed;
            ADD_FAILURE() << "try " << i << ": " << sink->GetErrorText().ToUtf8();
        }
    }
    std::printf("%s: %d of %d closes not taken, %lu connections made beside them\n",
                printer.Address().c_str(), failed, tries, churn.Made());
}

}  // namespace
