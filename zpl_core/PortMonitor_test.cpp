// The status and protocol objects through the framework's port monitor, against the fake
// printer's status sessions on loopback (one connection kept across polls): the status
// codes of each golden reply, the step-down of the extended status and the label counter as
// the fake's byte log shows it, a reply that comes after its poll gave up, a printer that
// goes away (refusing, or silent), a late reply after blanks that end before, across or after
// the poll's limit, a 4 MB job past a 6 s stall, the RFID read-back, and the information
// query whose replies the status object ends at their frames.
#include <winsock2.h>

#include "CommunicationInterface_ZPL.h"
#include "PrinterQuery.h"
#include "ProtocolInterface_ZPL.h"
#include "extmodel.h"
#include "query_test_support.h"
#include "status_test_support.h"

#include "CommunicationLayer/PortMonitor.h"
#include "DriverFactory.h"
#include "SpoolerInterface_UI.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

using namespace statustest;
using CommunicationLayer::PortMonitor;
using CommunicationLayer::StatusResponse;

namespace {
const wchar_t kStatusKey[] = L"CONFIG_ZPL:CommunicationInterface";
const wchar_t kProtocolKey[] = L"CONFIG_ZPL:ProtocolInterface";
const char kGetvar[] = "! U1 getvar \"odometer.total_label_count\" ";

void RegisterObjects() {
    DriverFactory::Register(PrinterModel::kConfigModelKey, &extmodel::Create);
    DriverFactory::Register(kStatusKey, &CommunicationInterface_ZPL::Create);
    DriverFactory::Register(kProtocolKey, &ProtocolInterface_ZPL::Create);
}

struct Monitored {
    Monitored(const wchar_t* model, const char* set, bool connector = true)
        : printer(model, connector), set(set) {
        RegisterObjects();
        printer.info.PortName = querytest::FakePort(set);
    }
    PortMonitor& Open() {
        monitor = std::make_unique<PortMonitor>(printer.info, L"CONFIG_ZPL");
        EXPECT_TRUE(monitor->Open());
        return *monitor;
    }
    std::string Poll() {
        StatusResponse status;
        return monitor->Poll(status) ? Describe(status) : "none";
    }
    TestPrinterInfo printer;
    const char* set;
    std::unique_ptr<PortMonitor> monitor;
};

// A printer of one connection on 127.0.0.1 that answers each ~HS with a ready status until
// it goes: it ends its side of the connection and turns refusing (its listener closed) or
// silent (its listener kept, with a queue of one taken by a connection it never accepts,
// so that no further connect is answered). Its thread ends when the monitor closes too.
class GoingPrinter {
public:
    GoingPrinter() : m_reply(HostStatus({})) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&m_address), sizeof(m_address));
        int len = sizeof(m_address);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&m_address), &len);
        listen(m_listener, 0);
        m_thread = std::thread([this] { Serve(); });
    }
    // The monitors close first (they are made after the printer).
    ~GoingPrinter() {
        if (m_listener != INVALID_SOCKET)
            closesocket(m_listener);  // also ends a wait for the first connection
        if (m_thread.joinable())
            m_thread.join();
        if (m_filler != INVALID_SOCKET)
            closesocket(m_filler);
        WSACleanup();
    }
    OString Port() const { return L"127.0.0.1:" + OString::FromInt(ntohs(m_address.sin_port)); }
    void Go(bool silent) {
        const SOCKET connection = m_connection;
        if (connection != INVALID_SOCKET)
            shutdown(connection, SD_SEND);
        if (silent) {
            m_filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            connect(m_filler, reinterpret_cast<sockaddr*>(&m_address), sizeof(m_address));
        } else {
            closesocket(m_listener);
            m_listener = INVALID_SOCKET;
        }
    }

private:
    void Serve() {
        const SOCKET c = accept(m_listener, nullptr, nullptr);
        if (c == INVALID_SOCKET)
            return;
        m_connection = c;
        std::string pending;
        char buffer[256];
        for (int n; (n = recv(c, buffer, sizeof(buffer), 0)) > 0;) {
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t at; (at = pending.find("~HS")) != std::string::npos;) {
                pending.erase(0, at + 3);
                send(c, m_reply.data(), static_cast<int>(m_reply.size()), 0);
            }
        }
        closesocket(c);
    }

    const std::string m_reply;
    sockaddr_in m_address{};
    SOCKET m_listener;
    std::atomic<SOCKET> m_connection{INVALID_SOCKET};  // written by the serving thread
    SOCKET m_filler = INVALID_SOCKET;
    std::thread m_thread;
};

// A printer on 127.0.0.1 that answers its first ~HS late: blanks from fromMs to toMs after
// the query (bytes at a time, one step every stepUs), then the ready status at readyMs; every
// later ~HS it answers busy at once. Each connection is served in order, as a printer's one
// interpreter does; connections are counted. It ends when its monitor has closed.
class LatePrinter {
public:
    struct Schedule {
        uint32_t fromMs, toMs, readyMs;
        uint32_t bytes, stepUs;
    };
    explicit LatePrinter(const Schedule& schedule) : m_schedule(schedule) {
        m_listener = static_cast<SOCKET>(testenv::ListenOnLoopback(4, m_port));
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~LatePrinter() {
        m_stop = true;
        m_acceptor.join();
        closesocket(m_listener);
        for (std::thread& t : m_served)
            t.join();
        WSACleanup();
    }
    OString Port() const { return L"127.0.0.1:" + OString::FromInt(m_port); }
    int Connections() const { return m_connections; }

private:
    void Accept() {
        while (!m_stop) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(m_listener, &set);
            timeval tv{0, 50000};
            if (select(0, &set, nullptr, nullptr, &tv) <= 0)
                continue;
            const SOCKET c = accept(m_listener, nullptr, nullptr);
            if (c == INVALID_SOCKET)
                continue;
            ++m_connections;
            m_served.emplace_back([this, c] { Serve(c); });
        }
    }
    void Serve(SOCKET c) {
        std::string pending;
        char buffer[256];
        bool open = true;
        for (int n; open && (n = recv(c, buffer, sizeof(buffer), 0)) > 0;) {
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t at; open && (at = pending.find("~HS")) != std::string::npos;) {
                pending.erase(0, at + 3);
                open = m_polls++ == 0 ? AnswerLate(c) : Send(c, HostStatus({{2, 26, '3'}}));
            }
        }
        closesocket(c);
    }
    static bool Send(SOCKET c, const std::string& bytes) {
        return send(c, bytes.data(), static_cast<int>(bytes.size()), 0) ==
               static_cast<int>(bytes.size());
    }
    bool AnswerLate(SOCKET c) {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        auto sinceUs = [&] {
            return static_cast<uint64_t>(
                duration_cast<microseconds>(steady_clock::now() - start).count());
        };
        const Schedule& s = m_schedule;
        const uint64_t total = static_cast<uint64_t>(s.toMs - s.fromMs) * 1000 / s.stepUs * s.bytes;
        uint64_t sent = 0;
        for (uint64_t now; (now = sinceUs()) < s.readyMs * 1000ull; Sleep(1)) {
            if (now < s.fromMs * 1000ull || sent >= total)
                continue;
            const uint64_t due = std::min(total, (now - s.fromMs * 1000ull) / s.stepUs * s.bytes);
            if (due > sent && !Send(c, std::string(static_cast<size_t>(due - sent), ' ')))
                return false;  // the monitor left this connection
            sent = std::max(sent, due);
        }
        return Send(c, HostStatus({}));
    }

    const Schedule m_schedule;
    SOCKET m_listener;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_polls{0};
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_served;  // the acceptor's, joined once it ended
};
}  // namespace

TEST(PortMonitor, EachGoldenHostStatusGivesItsCodes) {
    Monitored m(kPlainModel, "hs");
    m.Open();
    const struct {
        const char* what;
        const char* expected;
    } polls[] = {
        {"ready", "1 labels 0"},
        {"busy with labels 3", "3 labels 3"},
        {"paused with labels 3", "4 labels 3"},
        {"every flag", "1 0x8 0x10001 0x10024 0x10023 0x10039 0x1003a 0x10012 0x10002 labels 0"},
        {"79 bytes from the STX: no reply within the limit", "none"},
        {"80 bytes from the STX", "1 labels 0"},
    };
    for (const auto& p : polls)
        EXPECT_EQ(p.expected, m.Poll()) << p.what;
    StatusResponse status;
    std::string reply;
    ASSERT_TRUE(m.monitor->Poll(status, &reply)) << "a reply in two sends";
    EXPECT_EQ("4 labels 3", Describe(status));
    EXPECT_EQ(HostStatus({{1, 7, '1'}, {2, 26, '3'}}), reply) << "parsed once whole";
}

TEST(PortMonitor, AReplyThatCameAfterItsPollGaveUpIsNotTheNextPollsStatus) {
    // The printer answers poll 0 with "ready" only once the monitor has asked again, and
    // poll 1 with "busy" at once.
    Monitored m(kPlainModel, "late");
    m.Open();
    EXPECT_EQ("none", m.Poll()) << "poll 0: no reply within the limit";
    EXPECT_EQ("3 labels 3", m.Poll()) << "poll 1: busy, its own reply";
    EXPECT_EQ("3 labels 3", m.Poll()) << "poll 2";
}

// Poll 0 runs out with the printer's blanks ending before its limit, still arriving at it,
// or beginning after it; its ready status comes later still. Whatever the bytes did, poll 1
// asks on a fresh connection and shows its own reply (busy), never poll 0's. The cases run
// at once, each with its printer and monitor; the table shows what each poll showed.
TEST(PortMonitor, APollThatRanOutLeavesItsConnectionWhateverItsBytesDid) {
    RegisterObjects();
    const uint32_t baud9600Us = 1042;  // one byte's time on a 9600-baud line
    const struct {
        const char* what;
        LatePrinter::Schedule schedule;
    } cases[] = {
        {"9600 baud, blanks end before the limit", {3800, 4350, 5600, 1, baud9600Us}},
        {"9600 baud, blanks across the limit", {4700, 5250, 5600, 1, baud9600Us}},
        {"9600 baud, blanks after the limit", {5200, 5750, 6100, 1, baud9600Us}},
        {"8 bytes / 0.25 ms, blanks end before", {3800, 4350, 5600, 8, 250}},
        {"8 bytes / 0.25 ms, blanks across", {4700, 5250, 5600, 8, 250}},
        {"8 bytes / 0.25 ms, blanks after", {5200, 5750, 6100, 8, 250}},
    };
    const size_t count = sizeof(cases) / sizeof(cases[0]);
    std::vector<std::unique_ptr<LatePrinter>> printers;
    std::vector<std::unique_ptr<TestPrinterInfo>> infos;
    std::vector<std::unique_ptr<PortMonitor>> monitors;
    for (const auto& c : cases) {
        printers.push_back(std::make_unique<LatePrinter>(c.schedule));
        infos.push_back(std::make_unique<TestPrinterInfo>(kPlainModel, true));
        infos.back()->info.PortName = printers.back()->Port();
        monitors.push_back(std::make_unique<PortMonitor>(infos.back()->info, L"CONFIG_ZPL"));
        ASSERT_TRUE(monitors.back()->Open()) << c.what;
    }
    std::vector<std::string> shown(count * 3);
    std::vector<size_t> replyBytes(count);
    std::vector<std::thread> polls;
    for (size_t i = 0; i < count; ++i)
        polls.emplace_back([&, i] {
            for (int poll = 0; poll < 3; ++poll) {
                StatusResponse status;
                std::string reply;
                shown[i * 3 + poll] = monitors[i]->Poll(status, &reply) ? Describe(status) : "none";
                if (poll == 0)
                    replyBytes[i] = reply.size();
            }
        });
    for (std::thread& t : polls)
        t.join();
    std::printf("%-40s %-8s %-12s %-12s %s\n", "case", "poll 0", "poll 1", "poll 2", "connections");
    for (size_t i = 0; i < count; ++i) {
        monitors[i].reset();
        const std::string poll0 = shown[i * 3] + " (" + std::to_string(replyBytes[i]) + " B)";
        std::printf("%-40s %-8s %-12s %-12s %d\n", cases[i].what, poll0.c_str(),
                    shown[i * 3 + 1].c_str(), shown[i * 3 + 2].c_str(), printers[i]->Connections());
        EXPECT_EQ("none", shown[i * 3]) << cases[i].what;
        EXPECT_EQ("3 labels 3", shown[i * 3 + 1]) << cases[i].what << ": poll 1's own reply";
        EXPECT_EQ("3 labels 3", shown[i * 3 + 2]) << cases[i].what;
        EXPECT_EQ(2, printers[i]->Connections()) << cases[i].what << ": poll 1 asked afresh";
    }
}

TEST(PortMonitor, APrinterThatGoesIsRefusedAtOnceAndWaitedForOnlyWhenSilent) {
    RegisterObjects();
    const struct {
        const char* what;
        bool silent;
        ConnectResult result;
    } cases[] = {
        {"refusing", false, ConnectResult::Refused},
        {"silent", true, ConnectResult::TimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoingPrinter going;
        TestPrinterInfo printer(kPlainModel, true);
        printer.info.PortName = going.Port();
        PortMonitor monitor(printer.info, L"CONFIG_ZPL");
        ASSERT_TRUE(monitor.Open());
        StatusResponse status;
        ASSERT_TRUE(monitor.Poll(status));
        EXPECT_EQ("1 labels 0", Describe(status));
        going.Go(c.silent);
        DWORD start = GetTickCount();
        EXPECT_FALSE(monitor.Poll(status));
        const DWORD poll = GetTickCount() - start;
        EXPECT_EQ(c.result, monitor.LastConnectResult());
        PortMonitor fresh(printer.info, L"CONFIG_ZPL");
        start = GetTickCount();
        EXPECT_FALSE(fresh.Open());
        const DWORD open = GetTickCount() - start;
        EXPECT_EQ(c.result, fresh.LastConnectResult());
        std::cout << "a poll of a " << c.what << " printer: " << poll << " ms, an open: " << open
                  << " ms (" << OString(ConnectResultText(monitor.LastConnectResult())).ToUtf8()
                  << "; limit " << PortMonitor::kReplyLimitMs << " ms)\n";
    }
}

TEST(PortMonitor, EscLabelPairsGiveTheirCodes) {
    Monitored m(kEscModel, "esc");
    m.Open();
    EXPECT_EQ("1 0x10019 labels 0", m.Poll()) << "CO skips the paper check";
    EXPECT_EQ("1 0x20003 labels 0", m.Poll()) << "ZZ with WN,I,1";
}

TEST(PortMonitor, AnAnsweredExtendedStatusAndCounterAreAskedEveryPoll) {
    Monitored m(kFullModel, "answered");
    m.Open();
    const std::string sent = querytest::SentTo("answered", [&] {
        for (int poll = 0; poll < 2; ++poll)
            EXPECT_EQ("1 0x10001 0x10012 0x20008 labels 0 count 12345", m.Poll());
    });
    EXPECT_EQ(std::string("~HS~HQES") + kGetvar + "~HS~HQES" + kGetvar, sent);
}

TEST(PortMonitor, ASilentExtendedStatusAndAnUnknownGetvarStepDown) {
    Monitored m(kFullModel, "steps");
    m.Open();
    const std::string sent = querytest::SentTo("steps", [&] {
        EXPECT_EQ("1 labels 0", m.Poll());
        EXPECT_EQ("1 labels 0 count 1234", m.Poll());
        EXPECT_EQ("1 labels 0 count 1234", m.Poll());
    });
    EXPECT_EQ(std::string("~HS~HQES") + kGetvar + "~HS^XA^HH^XZ~HS^XA^HH^XZ", sent);
}

TEST(PortMonitor, WithoutTheConnectorDriverOnlyTheStatusIsAsked) {
    Monitored m(kFullModel, "answered", false);
    m.Open();
    const std::string sent =
        querytest::SentTo("answered", [&] { EXPECT_EQ("1 labels 0", m.Poll()); });
    EXPECT_EQ("~HS", sent);
}

TEST(PortMonitor, ABigJobPastAStallArrivesOnceAndInOrder) {
    Monitored m(kPlainModel, "stall");
    m.Open();
    std::string job(4u << 20, '\0');
    for (size_t i = 0; i < job.size(); ++i)
        job[i] = static_cast<char>('A' + (i * 7 + i / 4096) % 26);
    const size_t before = querytest::FakeLog("stall").size();
    uint32_t written = 0;
    ASSERT_TRUE(m.monitor->Print(job.data(), static_cast<uint32_t>(job.size()), written));
    EXPECT_EQ(job.size(), written);
    std::string received;
    // The fake logs what it read; patience for a busy machine, ended by the whole job.
    for (int i = 0; i < 600 && received.size() < job.size(); ++i, Sleep(100))
        received = querytest::FakeLog("stall").substr(before);
    EXPECT_TRUE(received == job) << "received " << received.size() << " bytes";
}

TEST(PortMonitor, TheReadBackAnswersTheTagThroughTheDriverCommand) {
    Monitored m(kPlainModel, "readback");
    m.Open();
    const std::string job = "^XA^RFR,A,0,12,2^FN1^FS^HV1,,TID-12:^FS^XZ";  // 12 characters
    uint32_t written = 0;
    ASSERT_TRUE(m.monitor->Print(job.data(), static_cast<uint32_t>(job.size()), written));
    char tag[8] = {};
    EXPECT_EQ(8u, m.monitor->DriverCommand(L"RFIDTIDData", tag, sizeof(tag)));
    EXPECT_EQ("E2801160", std::string(tag, 8));

    Monitored dollar(kPlainModel, "readback");
    dollar.printer.SetPrefixes('$', '#');
    dollar.Open();
    const std::string prefixed = "$XA$HV1,,TID:$FS$XZ";
    ASSERT_TRUE(
        dollar.monitor->Print(prefixed.data(), static_cast<uint32_t>(prefixed.size()), written));
    char tag8[16] = {};
    EXPECT_EQ(8u, dollar.monitor->DriverCommand(L"RFIDTIDData", tag8, sizeof(tag8)));
    EXPECT_EQ("E2801160", std::string(tag8));
}

// The port's own sink, lent the UI object's judge for each exchange, and what ended each
// reply it read.
class ReplyEndRecorder : public SpoolerInterface {
public:
    explicit ReplyEndRecorder(SpoolerInterface* port) : m_port(port) {}
    bool StartDocument(const OString& jobName) override { return m_port->StartDocument(jobName); }
    bool WriteData(const void* data, size_t length) override {
        return m_port->WriteData(data, length);
    }
    bool EndDocument() override { return m_port->EndDocument(); }
    bool CanTransact() const override { return m_port->CanTransact(); }
    bool Transact(const std::string& request, const std::string& endText, bool readReply,
                  uint32_t timeoutMs, std::string& reply, bool& answered) override {
        m_port->SetReplyJudge(m_judge);
        const bool ok = m_port->Transact(request, endText, readReply, timeoutMs, reply, answered);
        m_port->SetReplyJudge(nullptr);
        m_lastError = m_port->GetErrorText();
        m_replyEnd = m_port->GetReplyEnd();
        ends.push_back(m_replyEnd);
        return ok;
    }
    std::vector<ReplyEnd> ends;

private:
    std::unique_ptr<SpoolerInterface> m_port;
};

// The information query through the UI object's path: with the status object registered each
// reply ends at its frame (the judge's word); without it each waits for the quiet line. The
// times are figures, not the verdict.
TEST(QueryPath, TheStatusObjectEndsEachReplyAtItsFrame) {
    const uint32_t mask = PrinterQuery::HostIdentification | PrinterQuery::HostStatus |
                          PrinterQuery::HostMemory | PrinterQuery::Directory |
                          PrinterQuery::ConfigurationListing;
    const int requests = 5;
    typedef SpoolerInterface::ReplyEnd End;
    auto run = [&](bool judged, OPropertySet& fields) {
        RegisterObjects();
        if (!judged)
            DriverFactory::Unregister(kStatusKey);
        const OString port = querytest::FakePort("query");
        ReplyEndRecorder sink(SpoolerInterface_UI::ForPort(L"query", port));
        querytest::TestPrinter p(querytest::kZplModel, port, &sink);
        PrinterQuery q(&p.page, &p.stream);
        const DWORD start = GetTickCount();
        EXPECT_TRUE(q.Execute(mask));
        const DWORD elapsed = GetTickCount() - start;
        fields = q.GetFields();
        std::cout << (judged ? "judged by the status object: " : "by the quiet line: ") << elapsed
                  << " ms for " << requests << " requests\n";
        return sink.ends;
    };
    OPropertySet judgedFields, quietFields;
    const std::vector<End> judged = run(true, judgedFields);
    const std::vector<End> quiet = run(false, quietFields);
    EXPECT_EQ(quietFields.GetCount(), judgedFields.GetCount());
    EXPECT_EQ(L"ZT410-200dpi", judgedFields.GetString(L"Model").str());
    EXPECT_EQ(std::vector<End>(requests, End::Judged), judged) << "each reply ended at its frame";
    EXPECT_EQ(std::vector<End>(requests, End::Quiet), quiet)
        << "each reply waited for the quiet line";
    RegisterObjects();
}
