// The installer's search through the real dialog and the real network search on crowded and
// hostile networks, inside the namespaces of netns-run. The namespace driver runs this
// program once per printer set (the set's name in DISCOVERY_SCENARIO, the fake printers'
// logs in DISCOVERY_WORK); each suite belongs to one set. Every test reads the
// application's trace, which goes to a folder of its own.
#include "InstallTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CNetHelper.h"
#include "CQVMUdpScanner.h"
#include "XTrace.h"

using namespace installtest;

namespace {

const int kRuns = 10;

// A fake printer's TCP connections: when each opened and closed, on the clock that all the
// printers' logs share.
struct Connection {
    double opened = 0, closed = 0;
};

std::vector<Connection> Connections(const std::string& printer) {
    std::vector<Connection> all;
    const char* work = std::getenv("DISCOVERY_WORK");
    if (!work)
        return all;
    std::ifstream in(testenv::FromUnixPath(std::string(work) + "/" + printer + ".log").c_str());
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.rfind(" at ");
        if (line.compare(0, 7, "accept ") == 0 && at != std::string::npos)
            all.push_back({std::atof(line.c_str() + at + 4), 0});
        else if (line.compare(0, 10, "closed at ") == 0 && !all.empty())
            all.back().closed = std::atof(line.c_str() + 10);
    }
    return all;
}

// Connections a fake printer accepted (-1: no printer logs here).
int Accepts(const char* printer) {
    if (!std::getenv("DISCOVERY_WORK"))
        return -1;
    return static_cast<int>(Connections(printer).size());
}

// The found map's bucket of a key: (h = h * 33 + c) mod 17.
unsigned Bucket(const std::wstring& key) {
    unsigned h = 0;
    for (wchar_t c : key)
        h = h * 33 + (unsigned)(unsigned short)c;
    return h % 17;
}

// Milliseconds of the day from a trace line's "(hh:mm:ss.mmm)".
int Stamp(const std::wstring& line) {
    int h = 0, m = 0, s = 0, ms = 0;
    if (swscanf(line.c_str(), L"(%d:%d:%d.%d)", &h, &m, &s, &ms) != 4)
        return -1;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

class SearchNetnsTest : public ::testing::Test {
protected:
    void SetUp() override { m_home = UseOwnTraceFolder(L"search_netns"); }
    void TearDown() override { XTrace::SetHomeFolder(XStringW()); }

    std::vector<std::wstring> TraceLines() const { return AppTraceLines(m_home); }
    int CountLines(const std::wstring& part) const {
        int n = 0;
        for (const std::wstring& line : TraceLines())
            n += line.find(part) != std::wstring::npos;
        return n;
    }
    // Start-to-end times of the searches in the trace, in milliseconds.
    std::vector<int> SearchTimes() const {
        std::vector<int> times;
        int start = -1;
        for (const std::wstring& line : TraceLines()) {
            if (line.find(L"SearchPrinter(") == std::wstring::npos)
                continue;
            if (line.find(L":  Searching printers") != std::wstring::npos)
                start = Stamp(line);
            else if (line.find(L":  Search end") != std::wstring::npos && start >= 0)
                times.push_back(Stamp(line) - start);
        }
        return times;
    }

    static std::vector<std::wstring> Addresses(DialogThread& run) {
        std::vector<std::wstring> out;
        for (int i = 0; i < run.Dlg().m_PrinterList.GetCount(); ++i)
            out.push_back(run.Cell(i, 3));
        return out;
    }
    static bool Lists(DialogThread& run, const wchar_t* address) {
        const std::vector<std::wstring> rows = Addresses(run);
        return std::find(rows.begin(), rows.end(), address) != rows.end();
    }
    // The Search button: its search runs on the dialog's thread and has ended on return.
    static void Search(DialogThread& run) {
        SendMessageW(run.Dlg().m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_SEARCH, BN_CLICKED),
                     reinterpret_cast<LPARAM>(run.Item(IDC_BUTTON_SEARCH)));
    }

    std::wstring m_home;
};

class SearchManyMacs : public SearchNetnsTest {};
class SearchBurstRefused : public SearchNetnsTest {};
class SearchBurstCopies : public SearchNetnsTest {};
class SearchForgedReply : public SearchNetnsTest {};
class SearchEightPrinters : public SearchNetnsTest {};
class SearchManyInterfaces : public SearchNetnsTest {};

TEST_F(SearchManyMacs, TwentyMacsForOneAddressGiveOneRowAndOneModelQuery) {
    NETNS_SET("many_macs");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(0));
    EXPECT_EQ(1, Accepts("p1")) << "one model query for the one address";
    EXPECT_EQ(1, CountLines(L"SearchedPrinterList : 10.231.7.2"));
    EXPECT_EQ(1, CountLines(L"dropped: the address is listed already"))
        << "the second MACs are traced once";
    EXPECT_EQ(1, CountLines(L"from 10.231.7.2 dropped: the address is listed under another MAC"));
}

TEST_F(SearchBurstRefused, ABurstOfRefusedRepliesHidesNoPrinterInTenRuns) {
    NETNS_SET("burst_refused");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    int listed = Lists(run, L"10.231.7.2");
    for (int i = 1; i < kRuns; ++i) {
        Search(run);
        listed += Lists(run, L"10.231.7.2");
    }
    EXPECT_EQ(kRuns, listed);
    // One line per scan for the flooder's first refusal, and one count at each scan's end.
    int first = 0;
    const std::wstring refused = L" from 10.231.7.3 refused";
    for (const std::wstring& line : TraceLines())
        first += line.size() > refused.size() &&
                 line.compare(line.size() - refused.size(), refused.size(), refused) == 0;
    EXPECT_EQ(kRuns, first);
    EXPECT_EQ(kRuns, CountLines(L"datagrams from 10.231.7.3 refused"));
    for (const std::wstring& line : TraceLines())
        if (line.find(L"datagrams from 10.231.7.3 refused") != std::wstring::npos)
            std::printf("%ls\n", line.c_str());
    for (int ms : SearchTimes())
        std::printf("search: %d ms\n", ms);
}

TEST_F(SearchBurstCopies, ThreeHundredCopiesOfAValidReplyHideNoPrinterInTenRuns) {
    NETNS_SET("burst_copies");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    int listed = 0;
    for (int i = 0; i < kRuns; ++i) {
        if (i > 0)
            Search(run);
        const std::vector<std::wstring> rows = Addresses(run);
        EXPECT_EQ(2u, rows.size()) << "run " << i;
        listed += Lists(run, L"10.231.7.2");
    }
    EXPECT_EQ(kRuns, listed);
    EXPECT_EQ(kRuns, Accepts("p2")) << "the copies give one query per search";
    for (int ms : SearchTimes())
        std::printf("search: %d ms\n", ms);
}

TEST_F(SearchForgedReply, AReplyShapedLikeTraceLinesStaysOnItsOwnLine) {
    NETNS_SET("forged");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    // The forger is listed under the model it names first, and nothing of its text becomes a
    // row or record; the silent printer beside it is asked and skipped.
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(0));
    EXPECT_EQ(1, CountLines(L"SearchedPrinterList : 10.231.7.3"));
    EXPECT_GE(Accepts("p2"), 1) << "the silent printer was asked";

    int forged = 0;
    for (const std::wstring& line : TraceLines()) {
        EXPECT_NE(0u, line.find(L"(00:00:00.000)")) << "a forged line: " << line.c_str();
        if (line.find(L"6.6.6.6") == std::wstring::npos)
            continue;
        ++forged;
        EXPECT_NE(std::wstring::npos, line.find(L"CTrellmontDlg::GetModelName(")) << line.c_str();
        EXPECT_NE(std::wstring::npos, line.find(L":  QZ printer : QZ RV100\\r\\n(00:00:00.000) "
                                                L"CTrellmontDlg::SearchPrinter(1) :  PrinterList : "
                                                L"QZ RV303:6.6.6.6:N\\r\\n"))
            << line.c_str();
    }
    EXPECT_EQ(1, forged) << "one trace line for the forged reply";
}

TEST_F(SearchEightPrinters, EightPrintersAreAskedAtOnceAndListedInDiscoveryOrder) {
    NETNS_SET("eight");
    // MACs as the namespace driver gives them; their keys fall into eight buckets.
    const int macs[] = {0x20, 0x30, 0x40, 0x50, 0x60, 0x71, 0x81, 0x90};
    std::vector<std::pair<unsigned, std::wstring>> keyed;
    for (int n = 2; n <= 9; ++n) {
        wchar_t key[64];
        std::swprintf(key, 64, L"02:00:00:00:07:%02X|10.231.7.%d", macs[n - 2], n);
        keyed.push_back({Bucket(key), L"10.231.7." + std::to_wstring(n)});
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::wstring> expected;
    for (const auto& k : keyed)
        expected.push_back(k.second);

    // The start-up search asks only the first address found; the Search button all eight.
    std::atomic<bool> onlyFirst{true};
    CNetPrinterJobs::Options options;
    options.findAddresses = [&onlyFirst](CQVMUdpScanner::ScanEnd& end) {
        std::vector<IPv4Address> all = GetNetDeviceList(&end);
        if (onlyFirst && all.size() > 1)
            all.resize(1);
        return all;
    };
    CNetPrinterJobs jobs(options);
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    onlyFirst = false;
    Search(run);

    EXPECT_EQ(expected, Addresses(run));
    for (int i = 0; i < run.Dlg().m_PrinterList.GetCount(); ++i) {
        const int n = std::stoi(run.Cell(i, 3).substr(9));
        const std::wstring model = n % 2 ? L"QZ RV100" : L"QZ RV303";
        EXPECT_EQ(model + L":" + run.Cell(i, 3) + L":N", run.Record(i));
        EXPECT_EQ(std::to_wstring(i + 1), run.Cell(i, 0));
    }
    EXPECT_EQ(L"0/0", run.Text(IDC_STATIC_COUNTER));
    // Each address's lines stay together in discovery order.
    std::vector<std::wstring> asked;
    for (const std::wstring& line : TraceLines()) {
        const size_t at = line.find(L"SearchedPrinterList : ");
        if (at != std::wstring::npos)
            asked.push_back(line.substr(at + 22));
    }
    ASSERT_EQ(9u, asked.size());
    EXPECT_EQ(expected, std::vector<std::wstring>(asked.begin() + 1, asked.end()));

    // The eight were asked at once: the Search button's queries (each printer's last
    // connection) were open together. One after another, each would close before the next
    // opened.
    std::vector<Connection> last;
    for (int n = 2; n <= 9; ++n) {
        const std::vector<Connection> all = Connections("p" + std::to_string(n));
        ASSERT_FALSE(all.empty()) << "p" << n << " was never asked";
        ASSERT_GT(all.back().closed, 0) << "p" << n << ": the query's connection was not closed";
        last.push_back(all.back());
    }
    int mostOpen = 0;
    for (const Connection& c : last) {
        int open = 0;
        for (const Connection& other : last)
            open += other.opened <= c.opened && c.opened < other.closed;
        mostOpen = std::max(mostOpen, open);
    }
    const std::vector<int> times = SearchTimes();
    ASSERT_EQ(2u, times.size());
    std::printf("search of one printer: %d ms; of eight printers: %d ms; queries open at once: "
                "%d of 8\n",
                times[0], times[1], mostOpen);
    EXPECT_GE(mostOpen, 2) << "the eight printers were asked one after another";
    SaveWindowShot(run.Dlg().m_hWnd, testenv::ArtifactsDir() + L"\\search_eight_printers.bmp");
}

}  // namespace

// Seventy interfaces beside the namespace's own: the system's list outgrows its first
// buffer and is asked for again with more room, and the search finds the printer. A list
// that cannot be had at all is no empty network: the search ends saying it could not
// search, not "Ready".
TEST_F(SearchManyInterfaces, AListLongerThanTheFirstBufferIsReadAndAFailedOneIsNoEmptyNetwork) {
    NETNS_SET("many_interfaces");
    DWORD failure = 99;
    const int count = CNetHelper::GetNetworkInterfaceList(nullptr, 0, &failure);
    EXPECT_EQ(0u, failure);
    EXPECT_GT(count, static_cast<int>(CNetHelper::kMaxInterfaces));
    std::printf("usable interfaces listed: %d\n", count);
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(0));
    EXPECT_EQ(L"Ready", run.Text(IDC_STATIC_STATUS));

    CNetHelper::SetListFailureForTests(WSAENETDOWN);
    Search(run);
    CNetHelper::SetListFailureForTests(0);
    EXPECT_EQ(0, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"The network could not be searched (error 10050)", run.Text(IDC_STATIC_STATUS));
    EXPECT_EQ(1, CountLines(L"The network was not searched : interface list error 10050"));
}
