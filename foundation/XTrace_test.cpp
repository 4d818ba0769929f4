// Trace files: line bytes, level gating, switch files, dump traces, roll-over by size and
// age, fatal lines and the registry's lifetime. Every test points the trace registry's
// home folder at a temporary folder of its own and drives time through a fake clock.
#include "XTrace.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "services_test_util.h"

using servicestest::FakeClock;
using servicestest::ListFiles;
using servicestest::PathExists;
using servicestest::ReadFileBytes;
using servicestest::TempFolder;
using servicestest::Utf16;

namespace {

// Ids the tests use; TearDown closes them all, which also destroys the registry.
const int kIds[] = {1000, 5, 7, 100, 10100, 200, 10200};

class TraceTest : public ::testing::Test {
protected:
    TraceTest() : home(L"trace") {}
    void SetUp() override {
        XClock::SetCurrent(&clock);
        XTrace::SetHomeFolder(XStringW(home.Path().c_str()));
    }
    void TearDown() override {
        for (int id : kIds) {
            XTrace::CloseDump(id);
            XTrace::Close(id);
        }
        XTrace::SetHomeFolder(XStringW());
        XClock::SetCurrent(nullptr);
    }
    std::wstring LogFile(const std::wstring& name) const { return home.Path() + L"\\Log\\" + name; }
    std::vector<unsigned char> Bytes(const std::wstring& path) const {
        std::vector<unsigned char> bytes;
        ReadFileBytes(path, &bytes);
        return bytes;
    }

    TempFolder home;
    FakeClock clock;  // 2024-03-07 09:05:03.007
};

// A caller of the class-carrying macros, as a port class would be.
struct CPortNet {
    // Each answers the source line of its trace call.
    static int OpenPort() {
        const int line = __LINE__ + 1;
        XTRACE_INFO(CPortNet, L"port %d open", 9100);
        return line;
    }
    static int ClosePort(int id) {
        const int line = __LINE__ + 1;
        XTRACE_ERROR_ID(id, CPortNet, L"close failed");
        return line;
    }
};

TEST_F(TraceTest, WritesUtf16LinesWithTimeStampCallerAndErrorMark) {
    XTrace::Open(1, 1000, XStringW(L"Trellmont.exe"), XStringW(), false);
    XStringW port(L"COM1");
    XTrace::Info("CPortNet::OpenPort", 123, L"open %@ at %d", &port, 9600);
    clock.Set(2024, 3, 7, 9, 5, 4, 120);
    XTrace::Error("CPortNet::OpenPort", 124, L"no answer");

    // The program's trace is named without ".exe", in "Log" under the (home) program folder.
    EXPECT_EQ(Utf16(L"(09:05:03.007) CPortNet::OpenPort(123) :  open COM1 at 9600\r\n"
                    L"(09:05:04.120) CPortNet::OpenPort(124) :  <ERROR> no answer\r\n"),
              Bytes(LogFile(L"Trellmont_0307_0905.log")));
}

TEST_F(TraceTest, MacrosNameTheClassAndMethod) {
    XTrace::Open(1, 1000, XStringW(L"App"), XStringW(), false);
    XTrace::Open(1, 5, XStringW(L"COM5"), XStringW(), false);
    const int infoLine = CPortNet::OpenPort();
    const int errorLine = CPortNet::ClosePort(5);
    EXPECT_EQ(Utf16(L"(09:05:03.007) CPortNet::OpenPort(" + std::to_wstring(infoLine) +
                    L") :  port 9100 open\r\n"),
              Bytes(LogFile(L"App_0307_0905.log")));
    EXPECT_EQ(Utf16(L"(09:05:03.007) CPortNet::ClosePort(" + std::to_wstring(errorLine) +
                    L") :  <ERROR> close failed\r\n"),
              Bytes(LogFile(L"COM5_0307_0905.log")));
}

TEST_F(TraceTest, LevelsGateDebugLinesAndKeepTheFirstLevel) {
    XTrace::Open(1, 5, XStringW(L"one"), XStringW(), false);
    XTrace::Open(2, 7, XStringW(L"two"), XStringW(), false);
    XTrace::Open(2, 5, XStringW(L"one"), XStringW(), false);  // already open: stays level 1
    XTrace::DebugId(5, "A::B", 1, L"hidden");
    XTrace::InfoId(5, "A::B", 2, L"shown");
    XTrace::DebugId(7, "A::B", 3, L"debug");
    XTrace::InfoId(6, "A::B", 4, L"unknown id");
    EXPECT_EQ(Utf16(L"(09:05:03.007) A::B(2) :  shown\r\n"), Bytes(LogFile(L"one_0307_0905.log")));
    EXPECT_EQ(Utf16(L"(09:05:03.007) A::B(3) :  debug\r\n"), Bytes(LogFile(L"two_0307_0905.log")));
    EXPECT_EQ((std::vector<std::wstring>{L"one_0307_0905.log", L"two_0307_0905.log"}),
              ListFiles(home.Path() + L"\\Log"));
}

TEST_F(TraceTest, LevelSwitchFileRaisesOpenByOne) {
    XTrace::Open(0, 5, XStringW(L"zero"), XStringW(), true);
    EXPECT_FALSE(XTrace::IsEnabled(5, 1));  // no "trace.txt": level 0 registers nothing
    XTrace::Close(5);

    servicestest::WriteFileBytes(home.File(L"trace.txt"), "");
    EXPECT_TRUE(XTrace::LevelSwitchOn());
    XTrace::Open(0, 5, XStringW(L"zero"), XStringW(), true);
    XTrace::Open(2, 7, XStringW(L"two"), XStringW(), true);
    XTrace::Open(0, 200, XStringW(L"ignored"), XStringW(), false);  // no switch test asked
    EXPECT_TRUE(XTrace::IsEnabled(5, 1));
    EXPECT_FALSE(XTrace::IsEnabled(5, 2));
    EXPECT_TRUE(XTrace::IsEnabled(7, 2));
    EXPECT_FALSE(XTrace::IsEnabled(7, 3));
    EXPECT_FALSE(XTrace::IsEnabled(200, 1));
}

TEST_F(TraceTest, PortTraceAndItsBinaryDump) {
    EXPECT_FALSE(XTrace::DumpSwitchOn());
    servicestest::WriteFileBytes(home.File(L"trace.bin"), "");
    EXPECT_TRUE(XTrace::DumpSwitchOn());

    XTrace::Open(1, 100, XStringW(L"NetPort"), XStringW(), false);
    XTrace::Register(100 + XTrace::DUMP_ID_OFFSET, 1, XStringW(L"NetPRN"), XStringW());
    const unsigned char sent[] = {0x1D, 0x49, 0x43, 0x00, 0xFF, 0x0D, 0x0A};
    XTrace::Dump(100, sent, sizeof(sent));
    XTrace::Dump(100, sent, 3);
    XTrace::Dump(100, nullptr, 3);
    XTrace::Dump(100, sent, 0);
    XTrace::Dump(200, sent, 3);  // no dump trace for port 200
    XTrace::InfoId(100, "CPortNet::WritePort", 9, L"%d bytes", 7);

    EXPECT_EQ(
        (std::vector<unsigned char>{0x1D, 0x49, 0x43, 0x00, 0xFF, 0x0D, 0x0A, 0x1D, 0x49, 0x43}),
        Bytes(LogFile(L"NetPRN_0307_0905.bin")));
    EXPECT_EQ(Utf16(L"(09:05:03.007) CPortNet::WritePort(9) :  7 bytes\r\n"),
              Bytes(LogFile(L"NetPort_0307_0905.log")));

    XTrace::CloseDump(100);
    XTrace::Dump(100, sent, 3);
    EXPECT_EQ(10u, Bytes(LogFile(L"NetPRN_0307_0905.bin")).size());
    EXPECT_TRUE(XTrace::IsEnabled(100, 1));  // the port's text trace stays
}

TEST_F(TraceTest, ReplacesAFileOfThreeMiBAtTheNextLine) {
    XTrace::Open(1, 5, XStringW(L"big"), XStringW(), false);
    XTrace::Register(5 + XTrace::DUMP_ID_OFFSET, 1, XStringW(L"bigdump"), XStringW());
    XTrace::InfoId(5, "A::B", 1, L"first");
    const unsigned char byte = 0x55;
    XTrace::Dump(5, &byte, 1);
    const std::wstring first = LogFile(L"big_0307_0905.log");
    const std::wstring firstDump = LogFile(L"bigdump_0307_0905.bin");

    auto setSize = [](const std::wstring& path, LONGLONG size) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        LARGE_INTEGER at;
        at.QuadPart = size;
        SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        CloseHandle(file);
    };
    // Just under 3 MiB: the file stays although a minute has passed.
    setSize(first, 3 * 1048576LL - 2);
    clock.Set(2024, 3, 7, 9, 6, 0, 0);
    XTrace::InfoId(5, "A::B", 2, L"second");
    EXPECT_EQ(3u * 1048576u - 2u + Utf16(L"(09:06:00.000) A::B(2) :  second\r\n").size(),
              Bytes(first).size());
    EXPECT_EQ(XStringW(L"big_0307_0905.log"), XTrace::CurrentFileName(5));

    // 3 MiB reached: the next line goes to a file named after the present minute.
    clock.Set(2024, 3, 7, 9, 7, 0, 0);
    XTrace::InfoId(5, "A::B", 3, L"third");
    EXPECT_EQ(Utf16(L"(09:07:00.000) A::B(3) :  third\r\n"), Bytes(LogFile(L"big_0307_0907.log")));
    EXPECT_EQ(XStringW(L"big_0307_0907.log"), XTrace::CurrentFileName(5));

    // A dump trace's new file also ends in ".bin".
    setSize(firstDump, 3 * 1048576LL);
    XTrace::Dump(5, &byte, 1);
    EXPECT_EQ(std::vector<unsigned char>{0x55}, Bytes(LogFile(L"bigdump_0307_0907.bin")));
}

TEST_F(TraceTest, ReplacesAFileOlderThanOneHour) {
    clock.SetToRealNow();  // file ages come from the file's real creation time
    XTrace::Open(1, 5, XStringW(L"age"), XStringW(), false);
    XTrace::InfoId(5, "A::B", 1, L"first");
    const XStringW first = XTrace::CurrentFileName(5);

    clock.AdvanceSeconds(59 * 60);
    XTrace::InfoId(5, "A::B", 2, L"within the hour");
    EXPECT_EQ(first, XTrace::CurrentFileName(5));

    clock.AdvanceSeconds(2 * 60);
    XTrace::InfoId(5, "A::B", 3, L"after the hour");
    const SYSTEMTIME& t = clock.Time();
    wchar_t expected[64];
    swprintf(expected, 64, L"age_%02d%02d_%02d%02d.log", t.wMonth, t.wDay, t.wHour, t.wMinute);
    EXPECT_EQ(XStringW(expected), XTrace::CurrentFileName(5));
    EXPECT_NE(first, XTrace::CurrentFileName(5));
    std::vector<unsigned char> bytes = Bytes(LogFile(expected));
    const std::vector<unsigned char> tail = Utf16(L"A::B(3) :  after the hour\r\n");
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size()));
}

TEST_F(TraceTest, FatalWritesWithoutAnyOpenTrace) {
    XTrace::Fatal("XUdpSocket::Create", 42, L"fail to WSAStartup");
    EXPECT_EQ(Utf16(L"(09:05:03.007) XUdpSocket::Create(42) :  <ERROR> fail to WSAStartup\r\n"),
              Bytes(LogFile(L"fatal_0307_0905.log")));
    clock.Set(2024, 3, 7, 9, 8, 0, 0);
    XTrace::Fatal("X::Y", 1, L"later");
    EXPECT_TRUE(PathExists(LogFile(L"fatal_0307_0908.log")));
}

TEST_F(TraceTest, ClosingTheLastTraceEndsTheRegistry) {
    TempFolder other(L"trace_other");
    XTrace::Open(1, 1000, XStringW(L"App"), XStringW(other.Path().c_str()), false);
    EXPECT_EQ(XStringW(other.Path().c_str()), XTrace::LogFolder());
    XTrace::Open(1, 5, XStringW(L"Port"), XStringW(L"Elsewhere\\"), false);  // folder already set
    XTrace::InfoId(5, "A::B", 1, L"x");
    EXPECT_TRUE(PathExists(other.File(L"Port_0307_0905.log")));

    XTrace::Close(1000);
    XTrace::Close(5);
    EXPECT_FALSE(XTrace::LogFolder().HasText());
    XTrace::Info("A::B", 2, L"nobody listens");
    EXPECT_FALSE(PathExists(other.File(L"App_0307_0905.log")));

    // A fresh registry takes the next registration's folder, relative to the program folder.
    XTrace::Open(1, 1000, XStringW(L"App"), XStringW(L"Sub\\"), false);
    EXPECT_EQ(XStringW((home.Path() + L"\\Sub").c_str()), XTrace::LogFolder());
    XTrace::Info("A::B", 3, L"y");
    EXPECT_TRUE(PathExists(home.Path() + L"\\Sub\\App_0307_0905.log"));
}

TEST_F(TraceTest, OutsideTextIsWrittenWithItsControlCharactersEscaped) {
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring shown;
    };
    const Case cases[] = {
        {"a plain model reply stays as it is", L"QZ RV100", L"QZ RV100"},
        {"CR LF become four characters", L"QZ RV100\r\n", L"QZ RV100\\r\\n"},
        {"a forged line stays on the caller's line",
         L"RV100\r\n(09:05:03.007) CTrellmontDlg::SearchPrinter(1) :  PrinterList : QZ RV303",
         L"RV100\\r\\n(09:05:03.007) CTrellmontDlg::SearchPrinter(1) :  PrinterList : QZ RV303"},
        {"other control characters and DEL as hexadecimal", L"a\x01\tb\x1B\x7F",
         L"a\\x01\\x09b\\x1B\\x7F"},
        {"backslashes and characters beyond ASCII stay", L"\\\\srv\\QZ \u00e9",
         L"\\\\srv\\QZ \u00e9"},
    };
    XTrace::Open(1, 1000, XStringW(L"App"), XStringW(), false);
    std::wstring expected;
    for (const Case& c : cases) {
        const XStringW shown = XTrace::OutsideText(XStringW(c.text.c_str()));
        EXPECT_EQ(c.shown, std::wstring(shown.GetBuffer())) << c.what;
        XTrace::Info("CTrellmontDlg::GetModelName", 9, L"QZ printer : %@", &shown);
        expected +=
            L"(09:05:03.007) CTrellmontDlg::GetModelName(9) :  QZ printer : " + c.shown + L"\r\n";
    }
    EXPECT_EQ(Utf16(expected), Bytes(LogFile(L"App_0307_0905.log")));
}

TEST_F(TraceTest, StartDefaultNamesTheTraceAfterTheProgram) {
    XTrace::StartDefault();
    XTrace::Info("A::B", 1, L"start");
    EXPECT_TRUE(PathExists(LogFile(L"foundation_services_test_0307_0905.log")));
}

TEST_F(TraceTest, LinesOfSeveralThreadsLandWhole) {
    XTrace::Open(1, 1000, XStringW(L"threads"), XStringW(), false);
    const int kThreads = 4, kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                XTrace::Info("T::Run", t, L"line %04d of %d", i, t);
        });
    // Open and close other traces meanwhile: the registry changes under the writers.
    for (int i = 0; i < 50; ++i) {
        XTrace::Open(1, 7, XStringW(L"churn"), XStringW(), false);
        XTrace::InfoId(7, "C::D", i, L"churn");
        XTrace::Close(7);
    }
    for (auto& thread : threads)
        thread.join();

    std::vector<unsigned char> bytes = Bytes(LogFile(L"threads_0307_0905.log"));
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    int lines = 0;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        std::wstring line = text.substr(start, end - start);
        ASSERT_EQ(0u, line.find(L"(09:05:03.007) T::Run(")) << "line " << lines;
        ASSERT_NE(std::wstring::npos, line.find(L") :  line ")) << "line " << lines;
        ++lines;
    }
    EXPECT_EQ(start, text.size());
    EXPECT_EQ(kThreads * kLines, lines);
}

}  // namespace
