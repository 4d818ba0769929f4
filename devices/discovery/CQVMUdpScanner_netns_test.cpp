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

struct Timed {
    int count;
    ULONGLONG ms;
};

Timed TimedScan(CQVMUdpScanner& scanner) {
    ULONGLONG start = GetTickCount64();
    int count = scanner.Scan();
    return {count, GetTickCount64() - start};
}

TEST(NetnsNoPrinter, EmptyListAfterTheFullWait) {
    NETNS_SCENARIO("none");
    CQVMUdpScanner scanner;
    EXPECT_EQ(1, scanner.GetInterfaceCount());  // the veth; lo is left out
    Timed t = TimedScan(scanner);
    EXPECT_EQ(0, t.count);
    EXPECT_GE(t.ms, 1500u);
    EXPECT_LT(t.ms, 2500u);
    XStringWList* list = scanner.GetFoundIpList();
    EXPECT_EQ(0, list->GetCount());
    delete list;

    ULONGLONG start = GetTickCount64();
    XStringWList result = GetNetDeviceList();
    EXPECT_EQ(0, result.GetCount());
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
    EXPECT_EQ(1, t.count);
    EXPECT_GE(t.ms, 500u);
    EXPECT_LT(t.ms, 1200u);
    XStringWList* list = scanner.GetFoundIpList();
    EXPECT_EQ(std::vector<std::wstring>{L"10.231.7.2"}, Entries(*list));
    delete list;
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
    XStringWList result = GetNetDeviceList();
    EXPECT_EQ(std::vector<std::wstring>{L"10.231.7.2"}, Entries(result));
}

TEST(NetnsOnePrinter, SecondScanWhileOneRunsReturnsAtOnce) {
    NETNS_SCENARIO("one");
    CQVMUdpScanner scanner;
    std::atomic<int> first(-1);
    std::thread worker([&] { first = scanner.Scan(); });
    while (!scanner.IsScanning() && first.load() < 0)
        Sleep(1);
    Timed second = TimedScan(scanner);
    worker.join();
    EXPECT_EQ(0, second.count);
    EXPECT_LT(second.ms, 50u);
    EXPECT_EQ(1, first.load());
    XStringWList* list = scanner.GetFoundIpList();
    EXPECT_EQ(1, list->GetCount());
    delete list;
    // The sockets are closed again: a new scan can bind the same ports.
    EXPECT_EQ(1, scanner.Scan());
}

TEST(NetnsTwoAddresses, OnePrinterWithTwoAddressesIsListedTwice) {
    NETNS_SCENARIO("two_addresses");
    CQVMUdpScanner scanner;
    EXPECT_EQ(2, scanner.Scan());
    XStringWList* list = scanner.GetFoundIpList();
    std::vector<std::wstring> got = Entries(*list);
    delete list;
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
        EXPECT_EQ(2, scanner.Scan());
        XStringWList* list = scanner.GetFoundIpList();
        std::vector<std::wstring> got = Entries(*list);
        delete list;
        EXPECT_EQ(2u, got.size());
        EXPECT_NE(got.end(), std::find(got.begin(), got.end(), L"10.231.7.2"));
        EXPECT_NE(got.end(), std::find(got.begin(), got.end(), L"10.231.7.3"));
    }
}

TEST(NetnsSpoofed, ReplyNamingAnotherAddressIsRefused) {
    NETNS_SCENARIO("spoofed");
    // 10.231.7.2 answers for 10.231.7.99; 10.231.7.3 answers honestly.
    XStringWList result = GetNetDeviceList();
    EXPECT_EQ(std::vector<std::wstring>{L"10.231.7.3"}, Entries(result));
}

uint32_t Address(const char* text) {
    return inet_addr(text);
}

TEST(NetnsFlood, AFloodOfRepliesFromOneHostHidesNoOtherPrinter) {
    NETNS_SCENARIO("flood");
    // 10.231.7.3 answers each of the six probes for 300 MACs; 10.231.7.2 answers each one
    // 20 ms late, its replies among the flood's; 10.231.7.4 and .5 answer first 300 and
    // 650 ms late, the last one after the quiet time that the flood's first reply began.
    // Repeated: a lost datagram shows in any round.
    std::string figures;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        CQVMUdpScanner scanner;
        Timed t = TimedScan(scanner);
        XStringWList* list = scanner.GetFoundIpList();
        std::vector<std::wstring> got = Entries(*list);
        delete list;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(
            (std::vector<std::wstring>{L"10.231.7.2", L"10.231.7.3", L"10.231.7.4", L"10.231.7.5"}),
            got);
        EXPECT_EQ(4, t.count);
        EXPECT_GE(t.ms, 1150u);  // 500 ms of quiet after the last new printer
        EXPECT_LT(t.ms, 2000u);  // within the window's limit and the probes' time
        // The flood really arrived: all but the first MAC of 1,800 replies were dropped.
        const int dropped =
            scanner.GetDropCount(Address("10.231.7.3"), CQVMUdpScanner::DROP_SECOND_MAC);
        EXPECT_GE(dropped, 1500);
        char line[160];
        snprintf(line, sizeof(line), "scan %d: %llu ms, %d found, %d flood replies dropped\n",
                 round, static_cast<unsigned long long>(t.ms), t.count, dropped);
        figures += line;
    }
    // The library's network search, as the installer runs it.
    const ULONGLONG start = GetTickCount64();
    XStringWList result = GetNetDeviceList();
    const ULONGLONG searchMs = GetTickCount64() - start;
    std::vector<std::wstring> got = Entries(result);
    EXPECT_EQ(4u, got.size());
    EXPECT_NE(got.end(), std::find(got.begin(), got.end(), L"10.231.7.2"));
    EXPECT_NE(got.end(), std::find(got.begin(), got.end(), L"10.231.7.5"));
    char line[96];
    snprintf(line, sizeof(line), "network search: %llu ms, %d addresses\n",
             static_cast<unsigned long long>(searchMs), result.GetCount());
    figures += line;
    printf("%s", figures.c_str());
    FILE* out = _wfopen((testenv::ArtifactsDir() + L"\\discovery_flood.txt").c_str(), L"wb");
    if (out) {
        fputs(figures.c_str(), out);
        fclose(out);
    }
}

}  // namespace
