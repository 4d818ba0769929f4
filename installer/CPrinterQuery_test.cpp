// Model query against a loopback printer that answers the three queries as each case says,
// and the checks of the values that go into the installation tool's command lines.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "CCommandCheck.h"
#include "CPrinterQuery.h"
#include "QueryPrinter.h"
#include "test_env.h"

namespace {

const IPv4Address kLoopback = IPv4Address::FromBytes(127, 0, 0, 1);

XStringWList SupportedModels() {
    XStringWList models;
    for (int i = 0; i < CPrinterQuery::kSupportedModelCount; ++i)
        models.Add(CPrinterQuery::kSupportedModels[i]);
    return models;
}

struct QueryCase {
    const char* what;
    std::map<std::string, std::string> replies;
    const wchar_t* model;    // expected result
    bool reachesModelQuery;  // ^PI0 was sent
};

class PrinterQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

TEST_F(PrinterQueryTest, RepliesGiveTheSupportedModelOrNothingAndThePortIsClosed) {
    const QueryCase cases[] = {
        {"supported model",
         {{kQueryStatus, kStatusOk}, {kQueryModel, "RV100\r\n"}},
         L"QZ RV100",
         true},
        {"model without CR LF keeps its last characters",
         {{kQueryStatus, kStatusOk}, {kQueryModel, "RV103"}},
         L"QZ RV103",
         true},
        {"unsupported model", {{kQueryStatus, kStatusOk}, {kQueryModel, "RV999\r\n"}}, L"", true},
        {"text before the model",
         {{kQueryStatus, kStatusOk}, {kQueryModel, "xRV100\r\n"}},
         L"",
         true},
        {"hostile reply gives only the model's own name",
         {{kQueryStatus, kStatusOk}, {kQueryModel, "RV200\" & echo x & rem \r\n"}},
         L"QZ RV200",
         true},
        {"reply with a colon cannot name another address",
         {{kQueryStatus, kStatusOk}, {kQueryModel, "RV100:10.0.0.5\r\n"}},
         L"QZ RV100",
         true},
        {"printer of another kind answers the first query",
         {{kQueryOtherKind, "?"}, {kQueryStatus, kStatusOk}, {kQueryModel, "RV100\r\n"}},
         L"",
         false},
        {"status reply not starting with 00 00",
         {{kQueryStatus, std::string("\x01\x00", 2)}, {kQueryModel, "RV100\r\n"}},
         L"",
         false},
        {"status reply of one byte",
         {{kQueryStatus, std::string("\0", 1)}, {kQueryModel, "RV100\r\n"}},
         L"",
         false},
        {"no status reply", {{kQueryModel, "RV100\r\n"}}, L"", false},
    };
    XStringWList models = SupportedModels();
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.what);
        QueryPrinter printer(c.replies);
        XStringW model = CPrinterQuery::GetModelName(models, kLoopback, printer.Port());
        EXPECT_STREQ(c.model, model.HasText() ? model.GetBuffer() : L"");
        EXPECT_TRUE(printer.WaitClosed(3000)) << "port left open";
        std::string data = printer.Data();
        EXPECT_EQ(0u, data.find(kQueryOtherKind));
        EXPECT_EQ(c.reachesModelQuery, data.find(kQueryModel) != std::string::npos);
    }
}

TEST_F(PrinterQueryTest, NothingListeningOrBadAddressGivesNoModel) {
    XStringWList models = SupportedModels();
    int freePort = 0;
    {
        QueryPrinter printer({});
        freePort = printer.Port();
    }
    // A refusal ends each open at once; silence waits the connect time-out of both port
    // types. The times are printed, not judged.
    testenv::SilentLoopbackPort silent;
    const struct {
        const char* what;
        int port;
    } unanswered[] = {{"a refusing port", freePort}, {"a silent port", silent.Port()}};
    for (const auto& u : unanswered) {
        const DWORD start = GetTickCount();
        EXPECT_FALSE(CPrinterQuery::GetModelName(models, kLoopback, u.port).HasText()) << u.what;
        std::printf("model query of %s: %lu ms\n", u.what, GetTickCount() - start);
    }
    EXPECT_FALSE(
        CPrinterQuery::GetModelName(models, IPv4Address::Parse(L"127.0.0.1:9100"), 9100).HasText());
    EXPECT_FALSE(
        CPrinterQuery::GetModelName(models, IPv4Address::Parse(L"127.0.0.1\" & calc"), 9100)
            .HasText());
}

TEST(MatchSupportedModelTest, FirstContainedModelInListOrder) {
    XStringWList models = SupportedModels();
    EXPECT_STREQ(L"QZ RV303",
                 CPrinterQuery::MatchSupportedModel(models, XStringW(L"QZ RV303\r\n")).GetBuffer());
    EXPECT_STREQ(L"QZ RV100",
                 CPrinterQuery::MatchSupportedModel(models, XStringW(L"QZ RV1000")).GetBuffer());
    EXPECT_FALSE(CPrinterQuery::MatchSupportedModel(models, XStringW(L"QZ RV10")).HasText());
}

TEST(CommandCheckTest, AddressesAreDottedIPv4Only) {
    const wchar_t* good[] = {L"10.231.7.2", L"0.0.0.0", L"255.255.255.255", L"127.0.0.1"};
    const wchar_t* bad[] = {
        L"",          L"10.231.7", L"10.231.7.2.1", L"256.1.1.1", L"10.231.7.2:9101",
        L"010.1.1.1", L"1.2.3.4 ", L"1..2.3",       L"a.b.c.d",   L"1.2.3.4\" & x"};
    for (const wchar_t* t : good)
        EXPECT_TRUE(CCommandCheck::IsDottedIPv4(XStringW(t))) << t;
    for (const wchar_t* t : bad)
        EXPECT_FALSE(CCommandCheck::IsDottedIPv4(XStringW(t))) << t;
}

TEST(CommandCheckTest, ValuesWithoutShellCharactersPass) {
    const wchar_t* good[] = {L"QZ RV100", L"QZ RV100 #2", L"\\\\server\\QZ RV100 #12"};
    const wchar_t* bad[] = {L"",      L"QZ\"RV100", L"a & b", L"a | b", L"a > b",
                            L"a < b", L"%PATH%",    L"a ^ b", L"(a)",   L"a!b!",
                            L"a\rb",  L"a\nb",      L"a\tb",  L"a`b"};
    for (const wchar_t* t : good)
        EXPECT_TRUE(CCommandCheck::IsSafeValue(XStringW(t))) << t;
    for (const wchar_t* t : bad)
        EXPECT_FALSE(CCommandCheck::IsSafeValue(XStringW(t))) << t;
}

TEST(CommandCheckTest, CommandLinesQuoteTheirValues) {
    XStringW line;
    ASSERT_TRUE(CCommandCheck::BuildInstallCommand(XStringW(L"QZ RV100 #2"), XStringW(L"QZ RV100"),
                                                   IPv4Address::Parse(L"10.231.7.2"), line));
    EXPECT_STREQ(L"cmd /c Kestrion.exe install /name:\"QZ RV100 #2\" /model:\"QZ RV100\" "
                 L"/port:\"10.231.7.2\"",
                 line.GetBuffer());
    ASSERT_TRUE(CCommandCheck::BuildRemovePrinterCommand(XStringW(L"QZ RV100"), line));
    EXPECT_STREQ(L"cmd /c Kestrion.exe remove /printer:\"QZ RV100\"", line.GetBuffer());
    ASSERT_TRUE(CCommandCheck::BuildRemoveDriverCommand(XStringW(L"QZ RV100"), line));
    EXPECT_STREQ(L"cmd /c Kestrion.exe remove /driver:\"QZ RV100\"", line.GetBuffer());
    EXPECT_FALSE(CCommandCheck::BuildInstallCommand(XStringW(L"QZ RV100"),
                                                    XStringW(L"QZ RV100\" & echo x"),
                                                    IPv4Address::Parse(L"10.231.7.2"), line));
    EXPECT_FALSE(line.HasText());
    EXPECT_FALSE(CCommandCheck::BuildInstallCommand(XStringW(L"QZ RV100"), XStringW(L"QZ RV100"),
                                                    IPv4Address::Parse(L"10.231.7.2:1"), line));
}

}  // namespace
