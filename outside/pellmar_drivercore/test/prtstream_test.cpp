// prtstream and its sinks: exact bytes in order, CR LF line ends, failure reporting of a
// refused connection and of a failing sink, the query batch, and a loopback printer that
// receives a job byte for byte.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "ScriptedPrinter.h"
#include "SpoolerInterface.h"
#include "TcpConnect.h"
#include "prtstream.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {
// A one-connection fake printer on 127.0.0.1: collects what arrives until the peer closes,
// and answers with reply (when given) once request bytes arrive. Its thread ends with the
// connection; Stop() ends a listener nobody connected to.
class LoopbackPrinter {
public:
    explicit LoopbackPrinter(std::string reply = std::string()) : m_reply(std::move(reply)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        int len = sizeof(a);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 1);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackPrinter() { Stop(); }
    void Stop() {
        if (m_listen != INVALID_SOCKET)
            closesocket(m_listen);  // unblocks accept
        m_listen = INVALID_SOCKET;
        if (m_thread.joinable())
            m_thread.join();
    }
    uint16_t Port() const { return m_port; }
    std::string Received() {
        Stop();
        return m_received;
    }

private:
    void Serve() {
        SOCKET c = accept(m_listen, nullptr, nullptr);
        if (c == INVALID_SOCKET)
            return;
        char buffer[8192];
        bool answered = false;
        for (;;) {
            int n = recv(c, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            m_received.append(buffer, static_cast<size_t>(n));
            if (!m_reply.empty() && !answered) {
                send(c, m_reply.data(), static_cast<int>(m_reply.size()), 0);
                answered = true;
            }
        }
        closesocket(c);
    }
    std::string m_reply;
    SOCKET m_listen;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::string m_received;  // written by the server thread, read after join
};

// A stream that puts a mark before every packet, as a driver's stream subclass may.
class MarkingStream : public prtstream {
public:
    void write_packet(const void* data, size_t length) override {
        prtstream::write_packet("|", 1);
        prtstream::write_packet(data, length);
    }
};
}  // namespace

TEST(PrtStream, WritesCharactersTextsNumbersAndCrLfInOrder) {
    MemorySpooler sink;
    prtstream s;
    s.Init(&sink);
    ASSERT_TRUE(s.StartJob(L"Job 1"));
    s << '^' << "XA" << endl;
    s << L"^FO" << 10 << ',' << -20 << endl;
    s << OString(L"\x00FC") << static_cast<unsigned char>(0xFC) << 4294967295u
      << static_cast<short>(-3);
    const char raw[] = {0x00, 0x02, 0x7F};
    s.write(raw, 3);
    s.write_hex("\x01\xAB", 2);
    s.WriteBYTE(0x0F);
    ASSERT_TRUE(s.EndJob());
    ASSERT_EQ(1u, sink.Jobs().size());
    EXPECT_EQ(OString(L"Job 1"), sink.Jobs()[0].Name);
    EXPECT_EQ(std::string("^XA\r\n^FO10,-20\r\n\xC3\xBC\xFC"
                          "4294967295-3") +
                  std::string(raw, 3) + "01AB\x0F",
              sink.Jobs()[0].Bytes);
}

TEST(PrtStream, SubclassSeesEveryPacketAndCacheCapturesBytes) {
    MemorySpooler sink;
    MarkingStream s;
    s.Init(&sink);
    s.StartJob(L"j");
    s << "A" << endl;
    s.CacheStart();
    s << "cached";
    s.CacheStop();
    s << 'B';
    ASSERT_TRUE(s.EndJob());
    EXPECT_EQ("|A|\r\n|B", sink.AllBytes());
    ByteBuffer cached = s.GetCachedMemory();
    EXPECT_EQ("|cached", std::string(cached.begin(), cached.end()));
}

TEST(PrtStream, LargeJobsFlushAndAFailingSinkIsReported) {
    MemorySpooler sink;
    prtstream s;
    s.Init(&sink);
    s.StartJob(L"big");
    std::string chunk(1000, 'x');
    for (int i = 0; i < 200; ++i)
        s << chunk;
    EXPECT_GT(s.GetBytesDelivered(), 0u);  // flushed before the end
    ASSERT_TRUE(s.EndJob());
    EXPECT_EQ(200000u, sink.AllBytes().size());

    sink.FailNextWrites(true);
    s.StartJob(L"fails");
    s << "lost?";
    EXPECT_FALSE(s.EndJob());
    sink.FailNextWrites(false);

    prtstream unconnected;
    unconnected.StartJob(L"nowhere");
    unconnected << "data";
    EXPECT_FALSE(unconnected.EndJob());
}

TEST(PrtStream, RefusedConnectionMakesEndJobFail) {
    TcpSpooler sink(L"127.0.0.1", testenv::UnusedLoopbackPort(), 2000);
    prtstream s;
    s.Init(&sink);
    s.StartJob(L"refused");
    s << "^XA^XZ" << endl;
    EXPECT_FALSE(s.EndJob());
    EXPECT_FALSE(sink.GetErrorText().IsEmpty());
}

// A refusal ends the wait at once and is named so; only silence waits the limit. The times
// are printed, not judged.
TEST(PrtStream, AConnectIsRefusedAtOnceAndWaitsItsLimitOnlyForSilence) {
    const uint32_t kLimitMs = 2000;
    LoopbackPrinter listening;
    testenv::SilentLoopbackPort silent;
    const struct {
        const char* what;
        uint16_t port;
        ConnectResult result;
        const char* text;
    } cases[] = {
        {"a listening printer", listening.Port(), ConnectResult::Connected, ""},
        {"a closed port", testenv::UnusedLoopbackPort(), ConnectResult::Refused, "refused"},
        {"a silent port", silent.Port(), ConnectResult::TimedOut, "no answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(c.port);
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        int error = -1;
        const DWORD start = GetTickCount();
        const ConnectResult result =
            ConnectWithin(static_cast<uintptr_t>(s), reinterpret_cast<const sockaddr*>(&a),
                          sizeof(a), kLimitMs, nullptr, error);
        const DWORD took = GetTickCount() - start;
        closesocket(s);
        EXPECT_EQ(c.result, result) << "error " << error;
        EXPECT_EQ(result == ConnectResult::Connected, error == 0) << error;
        std::printf("connect to %s: %ls (error %d) after %lu ms of a %u ms limit\n", c.what,
                    ConnectResultText(result), error, took, kLimitMs);
        if (result == ConnectResult::Connected)
            continue;
        // The spooler says which it was.
        TcpSpooler sink(L"127.0.0.1", c.port, kLimitMs);
        EXPECT_FALSE(sink.StartDocument(L"job"));
        EXPECT_NE(std::string::npos, sink.GetErrorText().ToUtf8().find(c.text))
            << sink.GetErrorText().ToUtf8();
    }
}

TEST(PrtStream, LoopbackPrinterReceivesTheJobExactly) {
    LoopbackPrinter printer;
    std::unique_ptr<TcpSpooler> sink(
        TcpSpooler::FromAddress(L"127.0.0.1:" + OString::FromInt(printer.Port())));
    ASSERT_TRUE(sink);
    prtstream s;
    s.Init(sink.get());
    std::string expected = "^XA\r\n^FO10,10^FDLabel^FS\r\n^XZ\r\n";
    std::string binary;
    for (int i = 0; i < 100000; ++i)
        binary += static_cast<char>(i * 7);
    expected += binary;
    ASSERT_TRUE(s.StartJob(L"tcp"));
    s << "^XA" << endl << "^FO10,10^FDLabel^FS" << endl << "^XZ" << endl;
    s.write(binary.data(), binary.size());
    ASSERT_TRUE(s.EndJob());
    EXPECT_EQ(expected, printer.Received());
}

// A printer that reads part of a job and then closes, at once or while the sender waits for
// its close, fails the job with the bytes it was given; only its orderly close, or silence
// past the close limit, ends the job as sent.
TEST(PrtStream, AJobIsSentOnlyWhenThePrinterClosesInOrderAfterIt) {
    std::string job(720606, '\0');
    for (size_t i = 0; i < job.size(); ++i)
        job[i] = static_cast<char>(i * 13);
    const struct {
        const char* what;
        size_t reads;   // bytes read before it closes (0: all)
        DWORD closeMs;  // wait before the close (INFINITE: until the sender has closed)
        bool sent;
    } cases[] = {
        {"reads part and closes at once", 100000, 0, false},
        {"reads part and closes 0.2 s later", 100000, 200, false},
        {"reads part and closes 1 s later", 100000, 1000, false},
        {"reads part and closes 3 s later", 100000, 3000, false},
        {"reads all and closes", 0, 0, true},
        {"reads all and stays open and silent", 0, INFINITE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        int len = sizeof(a);
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        listen(listener, 1);
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::string received;
        std::thread printer([&] {
            SOCKET peer = accept(listener, nullptr, nullptr);
            char buffer[4096];
            int n;
            while ((c.reads == 0 || received.size() < c.reads) &&
                   (n = recv(peer, buffer,
                             c.reads ? static_cast<int>(std::min<size_t>(sizeof(buffer),
                                                                         c.reads - received.size()))
                                     : static_cast<int>(sizeof(buffer)),
                             0)) > 0)
                received.append(buffer, static_cast<size_t>(n));
            WaitForSingleObject(done, c.closeMs);
            closesocket(peer);  // with unread bytes: a reset
        });
        TcpSpooler sink(L"127.0.0.1", ntohs(a.sin_port), 2000);
        ASSERT_TRUE(sink.StartDocument(L"job"));
        const bool sent = sink.WriteData(job.data(), job.size()) && sink.EndDocument();
        SetEvent(done);
        printer.join();
        closesocket(listener);
        CloseHandle(done);
        std::printf("%s: %s\n", c.what, sent ? "sent" : sink.GetErrorText().ToUtf8().c_str());
        EXPECT_EQ(c.sent, sent) << sink.GetErrorText().ToUtf8();
        if (c.sent) {
            EXPECT_TRUE(received == job) << received.size() << " bytes arrived";
        } else {
            const std::string text = sink.GetErrorText().ToUtf8();
            EXPECT_NE(std::string::npos,
                      text.find("the printer at 127.0.0.1:" + std::to_string(ntohs(a.sin_port)) +
                                " reset the connection after "))
                << text;
            EXPECT_NE(std::string::npos, text.find(" of 720606 bytes")) << text;
        }
    }
}

// Each printer behaviour, many times over 127.0.0.1 and ::1: the verdict must be the same
// every time (a reset at the accept races the job's bytes, a close first races our own). A
// reset names the bytes the printer is known to have had (never more than it read) of the
// whole job (what left the send buffer, which a reset at once leaves at 0), and the address
// as written (IPv6 in brackets).
TEST(PrtStream, EveryPrinterBehaviourGetsTheSameVerdictEveryTime) {
    using P = ScriptedPrinter;
    const struct {
        P::Behaviour behaviour;
        size_t jobBytes;
        int tries;
        bool taken;
    } cases[] = {
        {P::ResetAtAccept, 130, 15, false},
        {P::CloseAtAccept, 130, 15, false},
        {P::ReadHalfAndReset, 130, 15, false},
        {P::ReadAllButOneAndReset, 130, 15, false},
        {P::ReadAllButOneAndReset, 1900000, 3, false},
        {P::ReadJobAndClose, 130, 15, true},
        {P::ReadJobAndClose, 1900000, 3, true},
        {P::ReadAllAndWaitForClose, 130, 15, true},
    };
    for (int family : {AF_INET, AF_INET6}) {
        for (const auto& c : cases) {
            ScriptedPrinter printer(family, c.behaviour, c.jobBytes);
            const std::string job(c.jobBytes, 'j');
            for (int i = 0; i < c.tries; ++i) {
                SCOPED_TRACE(printer.Address() + " " + P::Name(c.behaviour) + " try " +
                             std::to_string(i));
                std::unique_ptr<TcpSpooler> sink(
                    TcpSpooler::FromAddress(OString::FromUtf8(printer.Address())));
                ASSERT_TRUE(sink);
                ASSERT_TRUE(sink->StartDocument(L"job"));
                sink->SetJobBytes(job.size());
                const bool taken = sink->WriteData(job.data(), job.size()) && sink->EndDocument();
                const std::string text = sink->GetErrorText().ToUtf8();
                ASSERT_EQ(c.taken, taken) << text;
                if (taken) {
                    EXPECT_TRUE(sink->GetNoteText().IsEmpty()) << sink->GetNoteText().ToUtf8();
                    continue;
                }
                const std::string head =
                    "the printer at " + printer.Address() + " reset the connection after ";
                const std::string tail = " of " + std::to_string(c.jobBytes) + " bytes";
                ASSERT_EQ(0u, text.find(head)) << text;
                ASSERT_NE(std::string::npos, text.find(tail)) << text;
                EXPECT_LE(std::stoull(text.substr(head.size())), c.jobBytes) << text;
            }
        }
    }
}

// A printer that reads the job and closes first, at any moment around the sender's own
// close: its close crosses ours, comes between our last look and ours, or after ours. Every
// one of them read the whole job and closed in order: taken every time.
TEST(PrtStream, APrinterClosingAroundOurOwnCloseIsTakenEveryTime) {
    const std::string job(130, 'p');
    for (int family : {AF_INET, AF_INET6}) {
        for (DWORD pauseMs = 40; pauseMs <= 100; pauseMs += 2) {
            ScriptedPrinter printer(family, ScriptedPrinter::ReadJobPauseAndClose, job.size(), 0,
                                    pauseMs);
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(printer.Address() + " closing " + std::to_string(pauseMs) +
                             " ms after the job, try " + std::to_string(i));
                std::unique_ptr<TcpSpooler> sink(
                    TcpSpooler::FromAddress(OString::FromUtf8(printer.Address())));
                ASSERT_TRUE(sink->StartDocument(L"job"));
                EXPECT_TRUE(sink->WriteData(job.data(), job.size()) && sink->EndDocument())
                    << sink->GetErrorText().ToUtf8();
            }
        }
    }
}

// A printer that reads steadily but slowly is never cut off while it takes bytes (the
// socket's writable signal comes only once half the send buffer is free, far apart for it);
// one that never closes is taken with a note that it never confirmed; one that stops reading
// fails once it has taken nothing for the write time-out.
TEST(PrtStream, ASlowPrinterIsWaitedForASilentOneTakenWithANoteAStalledOneFailed) {
    {
        // Loopback's receive window reopens 64 KB at a time: about every 0.6 s at this pace.
        const std::string job(750000, 's');
        ScriptedPrinter printer(AF_INET, ScriptedPrinter::ReadSlowly, job.size(), 8192, 50);
        std::unique_ptr<TcpSpooler> sink(
            TcpSpooler::FromAddress(OString::FromUtf8(printer.Address())));
        sink->SetWriteTimeoutMs(2000);
        ASSERT_TRUE(sink->StartDocument(L"slow"));
        EXPECT_TRUE(sink->WriteData(job.data(), job.size()) && sink->EndDocument())
            << sink->GetErrorText().ToUtf8();
    }
    for (int family : {AF_INET, AF_INET6}) {
        {
            const std::string job(130, 'n');
            ScriptedPrinter printer(family, ScriptedPrinter::NeverClose, job.size());
            std::unique_ptr<TcpSpooler> sink(
                TcpSpooler::FromAddress(OString::FromUtf8(printer.Address())));
            ASSERT_TRUE(sink->StartDocument(L"silent"));
            EXPECT_TRUE(sink->WriteData(job.data(), job.size()) && sink->EndDocument());
            EXPECT_EQ("the printer at " + printer.Address() +
                          " never confirmed: it kept the connection open and silent for 5000 ms "
                          "after the last byte",
                      sink->GetNoteText().ToUtf8());
        }
        {
            const std::string job(64u << 20, 'x');
            ScriptedPrinter printer(family, ScriptedPrinter::NeverClose, 1);
            std::unique_ptr<TcpSpooler> sink(
                TcpSpooler::FromAddress(OString::FromUtf8(printer.Address())));
            sink->SetWriteTimeoutMs(500);
            ASSERT_TRUE(sink->StartDocument(L"stalled"));
            sink->SetJobBytes(job.size());
            EXPECT_FALSE(sink->WriteData(job.data(), job.size()));
            const std::string text = sink->GetErrorText().ToUtf8();
            EXPECT_EQ(0u, text.find("the printer at " + printer.Address() +
                                    " took no data for 500 ms (after "))
                << text;
            EXPECT_NE(std::string::npos, text.find(" of 67108864 bytes)")) << text;
        }
    }
}

TEST(PrtStream, AddressTexts) {
    EXPECT_EQ(nullptr, TcpSpooler::FromAddress(L""));
    EXPECT_EQ(nullptr, TcpSpooler::FromAddress(L"host:0"));
    EXPECT_EQ(nullptr, TcpSpooler::FromAddress(L"host:99999"));
    EXPECT_EQ(nullptr, TcpSpooler::FromAddress(L"host:9100x"));
    std::unique_ptr<TcpSpooler> v6(TcpSpooler::FromAddress(L"[::1]:9100"));
    EXPECT_TRUE(v6);
}

TEST(PrtStream, QueryBatchCollectsRepliesByRequestName) {
    MemorySpooler sink;
    sink.SetReply("~HS", "\x02"
                         "030,0,0\x03");
    sink.SetReply("~HI", "\x02ZT410\x03");
    prtstream s;
    s.Init(&sink);
    int h = s.QueryStart(L"Status");
    ASSERT_GT(h, 0);
    s.QueryRequest(L"status", L"\x03");
    s << "~HS";
    s.QueryRequestWriteOnly(L"wake");
    s << "~JA";
    s.QueryRequest(L"info", L"\x03");
    s << "~HI";
    s.QueryEnd();
    EXPECT_FALSE(s.QueryExecute(L"Status", h + 1, nullptr, false));  // not this batch's handle
    ASSERT_TRUE(s.QueryExecute(L"Status", h, nullptr, true));
    EXPECT_EQ((std::vector<std::string>{"~HS", "~JA", "~HI"}), sink.Requests());
    std::string reply;
    ASSERT_TRUE(s.QueryResponseString(L"info", reply));
    EXPECT_EQ("\x02ZT410\x03", reply);
    OString text;
    ASSERT_TRUE(s.QueryResponseString(L"status", text));
    EXPECT_EQ(OString(L"\x02"
                      L"030,0,0\x03"),
              text);
    EXPECT_FALSE(s.QueryResponseString(L"wake", reply));
    EXPECT_TRUE(sink.Jobs().empty());  // query bytes never go into a print job
}

TEST(PrtStream, AMissingReplyLeavesItsRequestEmptyAndTheBatchRuns) {
    MemorySpooler sink;
    sink.SetReply("~HI", "\x02ZT410\x03");
    prtstream s;
    s.Init(&sink);
    int h = s.QueryStart(L"Status");
    s.QueryRequest(L"unknown", L"");
    s << "~XX";
    s.QueryRequest(L"info", L"");
    s << "~HI";
    s.QueryEnd();
    ASSERT_TRUE(s.QueryExecute(L"Status", h, nullptr, false));
    std::string reply = "stale";
    EXPECT_FALSE(s.QueryResponseString(L"unknown", reply));
    EXPECT_EQ("", reply);
    ASSERT_TRUE(s.QueryResponseString(L"info", reply));
    EXPECT_EQ("\x02ZT410\x03", reply);

    // A printer that cannot be reached fails the batch.
    sink.SetUnreachable(true);
    h = s.QueryStart(L"Status");
    s.QueryRequest(L"info", L"");
    s << "~HI";
    s.QueryEnd();
    EXPECT_FALSE(s.QueryExecute(L"Status", h, nullptr, false));
    EXPECT_FALSE(s.QueryResponseString(L"info", reply));
}

TEST(PrtStream, QueryOverTcpReadsUntilTheEndText) {
    LoopbackPrinter printer("\x02"
                            "030,0,0,1245\x03\r\n");
    TcpSpooler sink(L"127.0.0.1", printer.Port(), 2000);
    prtstream s;
    s.Init(&sink);
    s.SetQueryTimeout(5000);
    int h = s.QueryStart(L"q");
    s.QueryRequest(L"hs", L"\x03");
    s << "~HS";
    s.QueryEnd();
    ASSERT_TRUE(s.QueryExecute(L"q", h, nullptr, false)) << sink.GetErrorText().ToUtf8();
    std::string reply;
    ASSERT_TRUE(s.QueryResponseString(L"hs", reply));
    EXPECT_EQ(0u, reply.find("\x02"
                             "030,0,0,1245\x03"));
    EXPECT_EQ("~HS", printer.Received());
}

TEST(PrtStream, QueryOverTcpTakesSilentAndUnfinishedRepliesAsNoneAndARefusedPrinterAsFailure) {
    LoopbackPrinter silent;
    TcpSpooler sink(L"127.0.0.1", silent.Port(), 2000);
    sink.SetReplyIdleMs(200);
    prtstream s;
    s.Init(&sink);
    // The quiet line counts only once a reply has begun: this one waits for the limit.
    s.SetQueryTimeout(1000);
    int h = s.QueryStart(L"q");
    s.QueryRequest(L"hi", L"");
    s << "~HI";
    s.QueryEnd();
    ASSERT_TRUE(s.QueryExecute(L"q", h, nullptr, false));
    std::string reply;
    EXPECT_FALSE(s.QueryResponseString(L"hi", reply));
    EXPECT_EQ("~HI", silent.Received());

    // A reply still open when the limit ends it is not complete.
    LoopbackPrinter slow("\x02partial");
    TcpSpooler patient(L"127.0.0.1", slow.Port(), 2000);
    patient.SetReplyIdleMs(5000);
    s.Init(&patient);
    s.SetQueryTimeout(1000);
    h = s.QueryStart(L"q");
    s.QueryRequest(L"hi", L"");
    s << "~HI";
    s.QueryEnd();
    ASSERT_TRUE(s.QueryExecute(L"q", h, nullptr, false));
    EXPECT_FALSE(s.QueryResponseString(L"hi", reply));

    TcpSpooler refused(L"127.0.0.1", testenv::UnusedLoopbackPort(), 2000);
    s.Init(&refused);
    h = s.QueryStart(L"q");
    s.QueryRequest(L"hi", L"");
    s << "~HI";
    s.QueryEnd();
    EXPECT_FALSE(s.QueryExecute(L"q", h, nullptr, false));
}

TEST(PrtStream, ASetCancelEventEndsAWaitingQueryAtOnceAndFailsTheNextOnes) {
    LoopbackPrinter silent;
    TcpSpooler sink(L"127.0.0.1", silent.Port(), 2000);
    sink.SetReplyIdleMs(60000);  // only the time limit or the event would end the wait
    HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    sink.SetCancelEvent(cancel);
    prtstream s;
    s.Init(&sink);
    s.SetQueryTimeout(60000);
    int h = s.QueryStart(L"q");
    s.QueryRequest(L"hi", L"");
    s << "~HI";
    s.QueryEnd();
    std::thread setter([cancel] {
        Sleep(300);
        SetEvent(cancel);
    });
    const DWORD start = GetTickCount();
    EXPECT_FALSE(s.QueryExecute(L"q", h, nullptr, false));
    EXPECT_LT(GetTickCount() - start, 10000u);  // far below the minute it would wait
    setter.join();
    EXPECT_EQ("query cancelled", sink.GetErrorText().ToUtf8());
    EXPECT_EQ("~HI", silent.Received());

    h = s.QueryStart(L"q");
    s.QueryRequest(L"hi", L"");
    s << "~HI";
    s.QueryEnd();
    EXPECT_FALSE(s.QueryExecute(L"q", h, nullptr, false));
    CloseHandle(cancel);
}
