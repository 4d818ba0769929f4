// Discovery scans on a real (namespaced) network against fake printers. Run through
// tests/fixtures/netns_driver.sh, which starts each scenario's printers in the printer
// namespace and names the scenario in DISCOVERY_SCENARIO; a test of another scenario
// skips. Nothing is broadcast unless every interface lies in the test networks.
#include "CQVMUdpScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_env.h"

namespace {

bool InScenario(const char* name) {
    const char* scenario = std::getenv("DISCOVERY_SCENARIO");
    return scenario && std::string(scenario) == name;
}

#define NETNS_SCENARIO(name)                                                                       \
    do {                                                                                           \
        if (!InScenario(name))                                                                     \
            GTEST_SKIP() << "runs in scenario " name;                                              \
        ASSERT_TRUE(testenv::OnlyTestNetworks())                                                   \
            << "refusing to broadcast outside the test namespaces";                                \
    } while (0)

std::vector<std::wstring> Entries(const std::vector<IPv4Address>& addresses) {
    std::vector<std::wstring> out;
    for (const IPv4Address& address : addresses)
        out.push_back(address.Text().GetBuffer());
    return out;
}

std::vector<std::wstring> Entries(const XStringWList& list) {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetAt(i).GetBuffer());
    return out;
}

// Found-map order from its rules: bucket (h = h * 33 + c) mod 17 from 0 up, and within a
// bucket the most recently added key first.
unsigned Bucket(const std::wstring& key) {
    unsigned h = 0;
    for (wchar_t c : key)
        h = h * 33 + (unsigned)(unsigned short)c;
    return h % 17;
}

// Lines of a fake printer's probe log ("<probe> <sender>:<port> <local port>").
std::vector<std::string> ProbeLog(const char* printer) {
    std::vector<std::string> lines;
    const char* work = std::getenv("DISCOVERY_WORK");
    if (!work)
        return lines;
    std::wstring path = testenv::FromUnixPath(std::string(work) + "/" + printer + ".log");
    std::ifstream in(path.c_str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

ULONGLONG SystemNow() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// One scan: its count, its time, and how the scanner says it ended.
struct Timed {
    int count;
    ULONGLONG ms;
    CQVMUdpScanner::ScanEnd end;
};

Timed TimedScan(CQVMUdpScanner& scanner) {
    const ULONGLONG start = GetTickCount64();
    const int count = scanner.Scan();
    return {count, GetTickCount64() - start, scanner.GetLastScanEnd()};
}

// The replies a fake printer really sent (its --sent-log): a loaded machine may run it later
// than its scenario says, so a test expects a printer only when its reply left in time.
struct SentReplies {
    ULONGLONG first = 0;  // system time of the first reply sent in the window, 0: none
    int whole = 0;        // datagrams of the probes answered wholly inside the window
};

ULONGLONG FromUnixSeconds(double seconds) {
    return static_cast<ULONGLONG>(seconds * 1e7) + 116444736000000000ULL;
}

// Only replies sent while the scan's sockets were open can be heard: one sent before (a late
// answer to the scan before, on a loaded machine) is nobody's to read.
SentReplies SentWithin(const char* printer, const CQVMUdpScanner::ScanEnd& end) {
    const ULONGLONG from = end.opened, to = end.at;
    SentReplies sent;
    const char* work = std::getenv("DISCOVERY_WORK");
    if (!work)
        return sent;
    std::ifstream in(testenv::FromUnixPath(std::string(work) + "/" + printer + ".sent").c_str());
    double firstSeconds = 0, lastSeconds = 0;
    int datagrams = 0;
    while (in >> firstSeconds >> lastSeconds >> datagrams) {
        const ULONGLONG first = FromUnixSeconds(firstSeconds), last = FromUnixSeconds(lastSeconds);
        if (first < from || first > to)
            continue;
        if (!sent.first)
            sent.first = first;
        if (last <= to)
            sent.whole += datagrams;
    }
    return sent;
}

// A scenario's printer: its fixture name and the address it answers from.
struct Fake {
    const char* name;
    const wchar_t* address;
};

// What the scanner controls: every printer whose reply left before the scan stopped
// listening is listed, nothing else is, and a scan that ended on its quiet time listened
// at least that long after the last new printer's reply. A close that its time ended left
// datagrams unread (the scan says so): a printer it did not list then could not be told
// missing, and the answer is false.
bool ExpectListedWhatArrived(const std::vector<Fake>& fakes, const std::vector<std::wstring>& got,
                             const CQVMUdpScanner::ScanEnd& end) {
    ULONGLONG latest = 0;
    bool judged = true;
    for (const Fake& fake : fakes) {
        const bool listed = std::find(got.begin(), got.end(), fake.address) != got.end();
        const SentReplies sent = SentWithin(fake.name, end);
        if (!sent.first)
            continue;
        latest = std::max(latest, sent.first);
        if (!listed && end.closeLate > 0) {
            judged = false;
            printf("could not tell: %s's reply left %llu ms before the scan ended, and the"
                   " close stopped at its time with %d read\n",
                   fake.name, static_cast<unsigned long long>((end.at - sent.first) / 10000),
                   end.readAtClose);
            continue;
        }
        EXPECT_TRUE(listed) << fake.name << "'s reply left " << (end.at - sent.first) / 10000
                            << " ms before the scan ended";
    }
    for (const std::wstring& address : got) {
        EXPECT_TRUE(std::any_of(fakes.begin(), fakes.end(),
                                [&](const Fake& f) { return address == f.address; }))
            << "listed " << std::string(address.begin(), address.end());
    }
    if (end.quiet && latest) {
        EXPECT_GE(end.at - latest, CQVMUdpScanner::AFTER_FIRST_REPLY_MS * 10000ULL);
    }
    return judged;
}

// Datagrams this namespace's kernel dropped for full receive buffers (Udp RcvbufErrors),
// -1 when it cannot be read.
long long UdpBufferDrops() {
    std::ifstream in(testenv::FromUnixPath("/proc/net/snmp").c_str());
    std::string line, header;
    while (std::getline(in, line)) {
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        if (header.empty()) {
            header = line;
            continue;
        }
        std::istringstream names(header), values(line);
        std::string name, value;
        while (names >> name && values >> value) {
            if (name == "RcvbufErrors")
                return std::stoll(value);
        }
    }
    return -1;
}

TEST(NetnsNoPrinter, EmptyListAfterTheFullWait) {
    NETNS_SCENARIO("none");
    CQVMUdpScanner scanner;
    EXPECT_EQ(1, scanner.GetInterfaceCount());  // the veth; lo is left out
    Timed t = TimedScan(scanner);
    EXPECT_EQ(0, t.count);
    EXPECT_GE(t.ms, 1500u);
    EXPECT_FALSE(t.end.quiet);  // nothing answered: it listened to its limit
    XStringWList* list = scanner.GetFoundIpList();
    EXPECT_EQ(0, list->GetCount());
    delete list;

    ULONGLONG start = GetTickCount64();
    const std::vector<IPv4Address> result = GetNetDeviceList();
    EXPECT_TRUE(result.empty());
    EXPECT_GE(GetTickCount64() - start, 1500u);
}

void CountCalls(_DISCOVERY_DEVICE_INFO_ record, void* context) {
    (void)record;
    ++*static_cast<std::atomic<int>*>(context);
}

TEST(NetnsOnePrinter, BothProbesGiveOneEntryWellBeforeTheLimit) {
    NETNS_SCENARIO("one");
    CQVMUdpScanner scanner;
    std::atomic<int> calls(0);
    scanner.SetFoundCallback(&CountCalls, &calls);
    size_t logged = ProbeLog("p1").size();
    Timed t = TimedScan(scanner);
    XStringWList* list = scanner.GetFoundIpList();
    const std::vector<std::wstring> got = Entries(*list);
    delete list;
    ExpectListedWhatArrived({{"p1", L"10.231.7.2"}}, got, t.end);
    ASSERT_EQ(1, t.count) << "the printer's reply never left in time";
    EXPECT_GE(t.ms, 500u);
    EXPECT_TRUE(t.end.quiet);    // well before the limit: on the quiet time after the reply
    EXPECT_EQ(1, calls.load());  // new devices only

    _DISCOVERY_DEVICE_INFO_ record;
    ASSERT_TRUE(scanner.GetFoundRecord(L"00:1B:2C:3D:4E:5F|10.231.7.2", record));
    EXPECT_EQ(0u, record.interfaceNumber);

    // Three rounds of each probe, from the scanner's ports to the printer's.
    std::vector<std::string> log = ProbeLog("p1");
    ASSERT_GE(log.size(), logged);
    int finds = 0, registers = 0;
    for (size_t i = logged; i < log.size(); ++i) {
        const std::string& line = log[i];
        if (line == "FIND 10.231.7.1:48780 48781")
            ++finds;
        else if (line == "__[I_F]__[PRT_REG] 10.231.7.1:9000 3337")
            ++registers;
        else
            ADD_FAILURE() << line;
    }
    EXPECT_EQ(3, finds);
    EXPECT_EQ(3, registers);
}

TEST(NetnsOnePrinter, NetworkSearchListsTheAddress) {
    NETNS_SCENARIO("one");
    const std::vector<IPv4Address> result = GetNetDeviceList();
    EXPECT_EQ(std::vector<std::wstring>{L"10.231.7.2"}, Entries(result));
}

TEST(NetnsOnePrinter, SecondScanWhileOneRunsReturnsAtOnce) {
    NETNS_SCENARIO("one");
    CQVMUdpScanner scanner;
    std::atomic<int> first(-1);
    const size_t logged = ProbeLog("p1").size();
    std::thread worker([&] { first = scanner.Scan(); });
    while (!scanner.IsScanning() && first.load() < 0)
        Sleep(1);
    Timed second = TimedScan(scanner);
    worker.join();
    // Returned without a scan of its own: the first scan's three rounds of two probes are
    // all the printer heard.
    EXPECT_EQ(0, second.count);
    EXPECT_LE(ProbeLog("p1").size() - logged, 6u);
    XStringWList* list = scanner.GetFoundIpList();
    std::vector<std::wstring> got = Entries(*list);
    delete list;
    EXPECT_EQ(first.load(), static_cast<int>(got.size()));
    ExpectListedWhatArrived({{"p1", L"10.231.7.2"}}, got, scanner.GetLastScanEnd());

    // The sockets are closed again: a new scan binds the same ports and hears the reply.
    Timed again = TimedScan(scanner);
    list = scanner.GetFoundIpList();
    got = Entries(*list);
    delete list;
    EXPECT_EQ(again.count, static_cast<int>(got.size()));
    ExpectListedWhatArrived({{"p1", L"10.231.7.2"}}, got, again.end);
}

TEST(NetnsTwoAddresses, OnePrinterWithTwoAddressesIsListedTwice) {
    NETNS_SCENARIO("two_addresses");
    CQVMUdpScanner scanner;
    Timed t = TimedScan(scanner);
    XStringWList* list = scanner.GetFoundIpList();
    std::vector<std::wstring> got = Entries(*list);
    delete list;
    ExpectListedWhatArrived({{"p1", L"10.231.7.2"}, {"p1", L"10.231.7.3"}}, got, t.end);
    ASSERT_EQ(2, t.count) << "the printer's replies never left in time";
    std::wstring a = L"00:1B:2C:3D:4E:5F|10.231.7.2", b = L"00:1B:2C:3D:4E:5F|10.231.7.3";
    ASSERT_NE(Bucket(a), Bucket(b));
    std::vector<std::wstring> expected =
        Bucket(a) < Bucket(b) ? std::vector<std::wstring>{L"10.231.7.2", L"10.231.7.3"}
                              : std::vector<std::wstring>{L"10.231.7.3", L"10.231.7.2"};
    EXPECT_EQ(expected, got);

    _DISCOVERY_DEVICE_INFO_ record;
    ASSERT_TRUE(scanner.GetFoundRecord(b.c_str(), record));
    EXPECT_TRUE(record.lengthCode == 97 || record.lengthCode == 93) << int(record.lengthCode);
    EXPECT_NE(0u, record.extension[0]);  // both kinds carried the extension
}

TEST(NetnsTwoPrinters, PrintersAnsweringTogetherAreBothListed) {
    NETNS_SCENARIO("two_printers");
    // Repeated, so that some rounds have both replies waiting in one read.
    for (int i = 0; i < 3; ++i) {
        CQVMUdpScanner scanner;
        Timed t = TimedScan(scanner);
        XStringWList* list = scanner.GetFoundIpList();
        std::vector<std::wstring> got = Entries(*list);
        delete list;
        EXPECT_EQ(t.count, static_cast<int>(got.size()));
        ExpectListedWhatArrived({{"p1", L"10.231.7.2"}, {"p2", L"10.231.7.3"}}, got, t.end);
    }
}

TEST(NetnsSpoofed, ReplyNamingAnotherAddressIsRefused) {
    NETNS_SCENARIO("spoofed");
    // 10.231.7.2 answers for 10.231.7.99; 10.231.7.3 answers honestly.
    CQVMUdpScanner::ScanEnd end;
    const std::vector<IPv4Address> result = GetNetDeviceList(&end);
    ExpectListedWhatArrived({{"p2", L"10.231.7.3"}}, Entries(result), end);
    EXPECT_FALSE(SentWithin("p1", end).first == 0 && SentWithin("p2", end).first == 0)
        << "neither printer answered in time: nothing was judged";
}

// The flood host answers each probe for 300 MACs (netns_driver.sh); their last byte counts
// up modulo 256, so its own MAC (the first, which the scanner keeps) comes twice in each.
const int kFloodMacs = 300;
const int kFloodOwnMacReplies = 2;

uint32_t Address(const char* text) {
    return inet_addr(text);
}

TEST(NetnsFlood, AFloodOfRepliesFromOneHostHidesNoOtherPrinter) {
    NETNS_SCENARIO("flood");
    // 10.231.7.3 answers each of the six probes for 300 MACs; 10.231.7.2 answers each one
    // 20 ms late, its replies among the flood's; 10.231.7.4 and .5 answer first 300 and
    // 650 ms late, the last one after the quiet time that the flood's first reply began.
    // Each printer is expected once its reply left before the scan stopped listening, so a
    // fake printer that a loaded machine ran late fails nothing. Repeated: a lost datagram
    // shows in any round.
    const std::vector<Fake> fakes = {
        {"p1", L"10.231.7.2"}, {"p2", L"10.231.7.3"}, {"p3", L"10.231.7.4"}, {"p4", L"10.231.7.5"}};
    std::string figures;
    int judged = 0;  // rounds whose close read everything that had waited
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        CQVMUdpScanner scanner;
        const long long buffersBefore = UdpBufferDrops();
        Timed t = TimedScan(scanner);
        const long long bufferDrops = buffersBefore < 0 ? -1 : UdpBufferDrops() - buffersBefore;
        XStringWList* list = scanner.GetFoundIpList();
        std::vector<std::wstring> got = Entries(*list);
        delete list;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(t.count, static_cast<int>(got.size()));
        judged += ExpectListedWhatArrived(fakes, got, t.end);
        int late = 0;
        for (const Fake& fake : fakes)
            late += SentWithin(fake.name, t.end).first == 0;
        // The flood was judged, not listed: every reply for another MAC that had wholly
        // arrived was dropped as one, unless the kernel dropped it for a full buffer first.
        const SentReplies flood = SentWithin("p2", t.end);
        const int dropped =
            scanner.GetDropCount(Address("10.231.7.3"), CQVMUdpScanner::DROP_SECOND_MAC);
        const int floodOthers = flood.whole - flood.whole / kFloodMacs * kFloodOwnMacReplies;
        if (t.end.closeLate > 0) {
            // What the close left unread was neither judged nor dropped.
        } else if (bufferDrops >= 0) {
            EXPECT_GE(dropped + bufferDrops, floodOthers);
        } else if (floodOthers > 0) {
            EXPECT_GT(dropped, 0);
        }
        char line[320];
        snprintf(line, sizeof(line),
                 "scan %d: %llu ms (%s), %d found, %d printers late, %d flood replies dropped"
                 " of %d sent whole, %lld dropped by full buffers, %d read as it closed (close"
                 " %llu ms, %d sockets ended by their marker, %d by the time)\n",
                 round, static_cast<unsigned long long>(t.end.listenedMs),
                 t.end.quiet ? "quiet" : "limit", t.count, late, dropped, flood.whole, bufferDrops,
                 t.end.readAtClose, static_cast<unsigned long long>(t.end.closeMs),
                 t.end.closeMarked, t.end.closeLate);
        figures += line;
    }
    // The library's network search, as the installer runs it.
    const long long buffersBefore = UdpBufferDrops();
    CQVMUdpScanner::ScanEnd end;
    const std::vector<IPv4Address> result = GetNetDeviceList(&end);
    const long long bufferDrops = buffersBefore < 0 ? -1 : UdpBufferDrops() - buffersBefore;
    std::vector<std::wstring> got = Entries(result);
    judged += ExpectListedWhatArrived(fakes, got, end);
    EXPECT_GT(judged, 0) << "no scan could be judged: each close stopped at its time";
    char line[240];
    snprintf(line, sizeof(line),
             "network search: %llu ms (%s), %d addresses, %lld dropped by full buffers, %d read"
             " as it closed (close %llu ms, %d sockets ended by their marker, %d by the time)\n",
             static_cast<unsigned long long>(end.listenedMs), end.quiet ? "quiet" : "limit",
             static_cast<int>(result.size()), bufferDrops, end.readAtClose,
             static_cast<unsigned long long>(end.closeMs), end.closeMarked, end.closeLate);
    figures += line;
    printf("%s", figures.c_str());
    FILE* out = _wfopen((testenv::ArtifactsDir() + L"\\discovery_flood.txt").c_str(), L"wb");
    if (out) {
        fputs(figures.c_str(), out);
        fclose(out);
    }
}

// The flooding host's log (udp_flood.py): when its floods began and ended (system time).
struct FloodLog {
    std::vector<ULONGLONG> starts, ends;
    std::vector<long long> sent;
};

FloodLog ReadFloodLog(const char* name) {
    FloodLog log;
    const char* work = std::getenv("DISCOVERY_WORK");
    if (!work)
        return log;
    std::ifstream in(testenv::FromUnixPath(std::string(work) + "/" + name + ".flood").c_str());
    for (std::string word; in >> word;) {
        double seconds = 0;
        in >> seconds;
        if (word == "start") {
            log.starts.push_back(FromUnixSeconds(seconds));
        } else {
            long long sent = 0;
            in >> sent;
            log.ends.push_back(FromUnixSeconds(seconds));
            log.sent.push_back(sent);
        }
    }
    return log;
}

TEST(NetnsFloodPastLimit, AFloodThatGoesOnEndsTheScanWithinItsBoundedRead) {
    const bool both = InScenario("flood_20");
    if (!InScenario("flood_10") && !both)
        GTEST_SKIP() << "runs in scenarios flood_10 and flood_20";
    ASSERT_TRUE(testenv::OnlyTestNetworks()) << "refusing to broadcast outside the test namespaces";
    // 10.231.7.2 answers at once; 10.231.7.6 floods the FIND socket (flood_20: both
    // sockets) from the first probe on, for 10 s (20 s) of random bytes, replies naming
    // other addresses and forged end markers. Without a bound the close read until the
    // flood stopped; now it reads at most what its buffers held, for at most its time.
    const std::vector<Fake> fakes = {{"p1", L"10.231.7.2"}};
    CQVMUdpScanner scanner;
    const long long buffersBefore = UdpBufferDrops();
    Timed t = TimedScan(scanner);
    const ULONGLONG returned = SystemNow();
    const long long bufferDrops = buffersBefore < 0 ? -1 : UdpBufferDrops() - buffersBefore;
    const FloodLog flood = ReadFloodLog("f1");
    XStringWList* list = scanner.GetFoundIpList();
    const std::vector<std::wstring> got = Entries(*list);
    delete list;
    char line[400];
    snprintf(line, sizeof(line),
             "%s: scan %llu ms (listened %llu ms, %s; close %llu ms), %d read at the close of"
             " at most %d (%d sockets ended by the time, %d by their marker), %d found, %lld"
             " dropped by full buffers, flood %s\n",
             both ? "flood 20 s, both sockets" : "flood 10 s, FIND socket",
             static_cast<unsigned long long>(t.ms),
             static_cast<unsigned long long>(t.end.listenedMs), t.end.quiet ? "quiet" : "limit",
             static_cast<unsigned long long>(t.end.closeMs), t.end.readAtClose, t.end.closeLimit,
             t.end.closeLate, t.end.closeMarked, t.count, bufferDrops,
             flood.ends.empty() ? "still running" : "ended");
    printf("%s", line);
    FILE* out = _wfopen((testenv::ArtifactsDir() + L"\\discovery_flood_past_limit.txt").c_str(),
                        both ? L"ab" : L"wb");
    if (out) {
        fputs(line, out);
        fclose(out);
    }

    ASSERT_FALSE(flood.starts.empty()) << "the flood never began: nothing was tried";
    // The scan returned while the flood still ran: the flood did not hold it.
    EXPECT_TRUE(flood.ends.empty() || flood.ends.front() > returned)
        << "the scan returned only after the flood had ended";
    // It stopped listening on its limit (a flood is never quiet), and read no more at the
    // close than the buffers could have held.
    EXPECT_FALSE(t.end.quiet);
    EXPECT_GT(t.end.closeLimit, 0);
    EXPECT_LE(t.end.readAtClose, t.end.closeLimit);
    // The printer whose reply came in time is listed, and nothing else.
    ExpectListedWhatArrived(fakes, got, t.end);
    EXPECT_NE(0, SentWithin("p1", t.end).first) << "the printer never answered in time";
}

// A reply that reached the socket before the limit behind a burst is read at the close: the
// close reads up to what waited at the limit, the busy socket taking the time the quiet one
// does not need, and still ends within its bound.
TEST(NetnsBurstBeforeLate, AReplyQueuedBehindABurstOfNineThousandIsListed) {
    NETNS_SCENARIO("burst_9000");
    // 10.231.7.3 answers the first probe at once, then sends 9,000 replies naming other
    // addresses; 10.231.7.2 answers 700 ms after the first probe, behind what is left of them.
    const std::vector<Fake> fakes = {{"p1", L"10.231.7.2"}, {"p2", L"10.231.7.3"}};
    for (int run = 0; run < 3; ++run) {
        CQVMUdpScanner scanner;
        const long long buffersBefore = UdpBufferDrops();
        const Timed t = TimedScan(scanner);
        const long long bufferDrops = buffersBefore < 0 ? -1 : UdpBufferDrops() - buffersBefore;
        const std::vector<std::wstring> got = Entries(scanner.GetFoundAddresses());
        const int refused =
            scanner.GetDropCount(Address("10.231.7.3"), CQVMUdpScanner::DROP_FOREIGN_ADDRESS);
        FILETIME at;
        at.dwLowDateTime = static_cast<DWORD>(t.end.at);
        at.dwHighDateTime = static_cast<DWORD>(t.end.at >> 32);
        SYSTEMTIME utc = {};
        FileTimeToSystemTime(&at, &utc);
        std::printf("burst of 9000 before a late reply, run %d: listening ended %02d:%02d:%02d.%03d"
                    " UTC after %llu ms (%s), scan %llu ms (close %llu ms: %d read, %d sockets by"
                    " their marker, %d by the time), %d refused, %lld dropped by full buffers,"
                    " listed:",
                    run + 1, utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds,
                    static_cast<unsigned long long>(t.end.listenedMs),
                    t.end.quiet ? "quiet" : "limit", static_cast<unsigned long long>(t.ms),
                    static_cast<unsigned long long>(t.end.closeMs), t.end.readAtClose,
                    t.end.closeMarked, t.end.closeLate, refused, bufferDrops);
        for (const std::wstring& address : got)
            std::printf(" %ls", address.c_str());
        std::printf("\n");
        std::fflush(stdout);
        EXPECT_NE(0, SentWithin("p1", t.end).first)
            << "the late printer did not answer before the scan stopped listening";
        ExpectListedWhatArrived(fakes, got, t.end);
        EXPECT_LE(t.end.readAtClose, t.end.closeLimit);
    }
}

}  // namespace
