// Moving Windows printers off COM and LPT ports, against the test bed prefix's spooler: which
// printers move and how they come back, the "FILE:" port, the journal that brings printers
// back after a process died holding them, and two port objects on one physical port.
#include <winsock2.h>
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <string>

#include "CDriverHelper.h"
#include "CPortListMng.h"
#include "DriverHelperTestPrinters_test.h"
#include "KestrionSpool.h"
#include "SerialTestBed_test.h"
#include "test_env.h"

using serialbed::FakeComm;
using serialbed::WaitFor;
using testprinters::AttributesOf;
using testprinters::PortOf;

namespace {

const DWORD kRawOnly = PRINTER_ATTRIBUTE_RAW_ONLY;

// Entries of the journal naming printer.
int JournalEntries(const std::wstring& printer) {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CDriverHelper::JournalKey(), 0, KEY_READ, &root) !=
        ERROR_SUCCESS)
        return 0;
    int n = 0;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD length = 256;
        if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        n += printer == name;
    }
    RegCloseKey(root);
    return n;
}

bool DeleteFilePort() {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(const_cast<wchar_t*>(L",XcvMonitor Local Port"), &h, &defaults))
        return false;
    DWORD needed = 0, status = 0;
    const wchar_t port[] = L"FILE:";
    const BOOL ok = XcvDataW(h, L"DeletePort", reinterpret_cast<BYTE*>(const_cast<wchar_t*>(port)),
                             sizeof(port), nullptr, 0, &needed, &status);
    ClosePrinter(h);
    return ok && status == ERROR_SUCCESS;
}

class DriverHelper : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(printers.ok());
        CDriverHelper::DestroyInstance();
        printers.Reset();
    }
    void TearDown() override {
        CDriverHelper::DestroyInstance();
        printers.Reset();
    }
    testprinters::Printers& printers = testprinters::Get();
};

TEST_F(DriverHelper, MovesOnlyThePrintersOfThatPortAndGivesThemBack) {
    CDriverHelper* helper = CDriverHelper::GetInstance();
    XStringW failure;
    struct Case {
        const wchar_t* port;
        const char* what;
    } nothing[] = {{L"com3", "names compare with case"}, {L"COM", "a part of the name"}};
    for (const Case& c : nothing) {
        EXPECT_TRUE(helper->MoveWindowsDriverPort(XStringW(c.port), failure)) << c.what;
        EXPECT_EQ(std::wstring(L"COM3:"), PortOf(printers.com3)) << c.what;
        EXPECT_TRUE(helper->RestoreWindowsDriverPort(XStringW(c.port))) << c.what;
    }

    EXPECT_TRUE(helper->MoveWindowsDriverPort(XStringW(L"COM3"), failure)) << failure.c_str();
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));
    EXPECT_EQ(kRawOnly, AttributesOf(printers.com3));  // bidirectional support off, and all else
    EXPECT_EQ(std::wstring(L"COM30:"), PortOf(printers.com30));
    EXPECT_EQ(std::wstring(L"LPT1:"), PortOf(printers.lpt1));
    EXPECT_EQ(1, JournalEntries(printers.com3));

    EXPECT_TRUE(helper->MoveWindowsDriverPort(XStringW(L"LPT1"), failure));
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.lpt1));
    // A printer without bidirectional support keeps its attributes.
    EXPECT_EQ(static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL), AttributesOf(printers.lpt1));

    EXPECT_TRUE(helper->RestoreWindowsDriverPort(XStringW(L"COM3")));
    EXPECT_EQ(std::wstring(L"COM3:"), PortOf(printers.com3));
    EXPECT_EQ(testprinters::kCom3Attributes, AttributesOf(printers.com3));
    EXPECT_EQ(0, JournalEntries(printers.com3));
    // Restoring COM3 keeps what LPT1 holds.
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.lpt1));
    EXPECT_EQ(1, helper->GetRecordCount());
    EXPECT_TRUE(helper->RestoreWindowsDriverPort(XStringW(L"LPT1")));
    EXPECT_EQ(std::wstring(L"LPT1:"), PortOf(printers.lpt1));
    EXPECT_EQ(0, helper->GetRecordCount());
}

TEST_F(DriverHelper, AddsTheFilePortWhenItIsMissing) {
    ASSERT_TRUE(DeleteFilePort());
    ASSERT_FALSE(CDriverHelper::IsExistFILEPort());
    XStringW failure;
    EXPECT_TRUE(CDriverHelper::GetInstance()->MoveWindowsDriverPort(XStringW(L"COM3"), failure))
        << failure.c_str();
    EXPECT_TRUE(CDriverHelper::IsExistFILEPort());
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));
    // Asked again (as when the port list could not be read): the port is there.
    XStringW again;
    EXPECT_TRUE(CDriverHelper::AddNewWindowsDriverFILEPort(again)) << again.c_str();
}

// A printer list that could not be read says nothing of the port's printers: the move is a
// failure that says why, and nothing is moved or recorded.
TEST_F(DriverHelper, APrinterListThatCannotBeReadIsAFailureNotAnEmptyList) {
    CDriverHelper* helper = CDriverHelper::GetInstance();
    CDriverHelper::SetListFailureForTests(
        [] { return static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE); });
    XStringW failure;
    const bool moved = helper->MoveWindowsDriverPort(XStringW(L"COM3"), failure);
    CDriverHelper::SetListFailureForTests(nullptr);
    EXPECT_FALSE(moved);
    EXPECT_EQ(std::wstring(L"moveDriverPort : failed to EnumPrinters (1722)"), failure.c_str());
    EXPECT_EQ(std::wstring(L"COM3:"), PortOf(printers.com3));
    EXPECT_EQ(0, helper->GetRecordCount());
    EXPECT_EQ(0, JournalEntries(printers.com3));
    // A second holder of the port lists its printers again and moves them; they come back
    // when the last holder lets go.
    EXPECT_TRUE(helper->MoveWindowsDriverPort(XStringW(L"COM3"), failure)) << failure.c_str();
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));
    EXPECT_TRUE(helper->RestoreWindowsDriverPort(XStringW(L"COM3")));
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));
    EXPECT_TRUE(helper->RestoreWindowsDriverPort(XStringW(L"COM3")));
    EXPECT_EQ(std::wstring(L"COM3:"), PortOf(printers.com3));
}

TEST_F(DriverHelper, DeletingTheHelperGivesBackWhatItHolds) {
    XStringW failure;
    CDriverHelper::GetInstance()->MoveWindowsDriverPort(XStringW(L"COM3"), failure);
    ASSERT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));
    CDriverHelper::DestroyInstance();
    EXPECT_EQ(std::wstring(L"COM3:"), PortOf(printers.com3));
    EXPECT_EQ(testprinters::kCom3Attributes, AttributesOf(printers.com3));
    EXPECT_EQ(0, JournalEntries(printers.com3));
}

TEST_F(DriverHelper, APrinterThatIsGoneIsForgottenAtTheRestore) {
    const std::wstring doomed = printers.com3 + L"_doomed";
    ASSERT_EQ(0ul, kestrion::InstallPrinter(doomed, testprinters::kModel, L"LPT1:"));
    XStringW failure;
    CDriverHelper* helper = CDriverHelper::GetInstance();
    helper->MoveWindowsDriverPort(XStringW(L"LPT1"), failure);
    ASSERT_EQ(2, helper->GetRecordCount());
    ASSERT_EQ(0ul, kestrion::RemovePrinter(doomed));
    EXPECT_TRUE(helper->RestoreWindowsDriverPort(XStringW(L"LPT1")));
    EXPECT_EQ(0, helper->GetRecordCount());
    EXPECT_EQ(0, JournalEntries(doomed));
    EXPECT_EQ(std::wstring(L"LPT1:"), PortOf(printers.lpt1));
}

// A child that dies holding a printer, by its pid.
class Child {
public:
    explicit Child(const wchar_t* port) {
        const std::wstring event = testenv::UniqueName(L"lpt_child_moved");
        m_moved = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        std::wstring command =
            L"\"" + testenv::ProgramDir() + L"\\ports_lpt_child.exe\" " + port + L" " + event;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi))
            return;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        m_pid = pi.dwProcessId;
    }
    ~Child() {
        Kill();
        CloseHandle(m_moved);
    }
    bool Moved() const { return m_pid && WaitForSingleObject(m_moved, 15000) == WAIT_OBJECT_0; }
    void Kill() {
        if (!m_pid)
            return;
        HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, m_pid);
        if (h) {
            TerminateProcess(h, 9);
            WaitForSingleObject(h, 10000);
            CloseHandle(h);
        }
        m_pid = 0;
    }

private:
    HANDLE m_moved;
    DWORD m_pid = 0;
};

TEST_F(DriverHelper, TheNextHelperGivesBackThePrintersOfAKilledProcessOnly) {
    Child child(L"COM3");
    ASSERT_TRUE(child.Moved());
    ASSERT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));
    EXPECT_EQ(1, JournalEntries(printers.com3));

    // The child still runs: its printer stays where it put it.
    CDriverHelper::GetInstance();
    CDriverHelper::DestroyInstance();
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));

    child.Kill();
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));  // no code of its ran
    CDriverHelper::GetInstance();
    EXPECT_EQ(std::wstring(L"COM3:"), PortOf(printers.com3));
    EXPECT_EQ(testprinters::kCom3Attributes, AttributesOf(printers.com3));
    EXPECT_EQ(0, JournalEntries(printers.com3));
}

TEST_F(DriverHelper, APrinterTheUserMovedSinceIsLeftWhereItIs) {
    Child child(L"COM3");
    ASSERT_TRUE(child.Moved());
    child.Kill();
    ASSERT_TRUE(testprinters::Set(printers.com3, L"COM30:", PRINTER_ATTRIBUTE_LOCAL));
    CDriverHelper::GetInstance();
    EXPECT_EQ(std::wstring(L"COM30:"), PortOf(printers.com3));
    EXPECT_EQ(0, JournalEntries(printers.com3));
}

// Two port objects on COM3 (the test bed maps it to a pseudo-terminal with no peer).
TEST_F(DriverHelper, APortThatFailsToOpenBesideAnOpenOneLeavesThePrintersMoved) {
    FakeComm lines;  // the modem lines a pseudo-terminal cannot report: on
    CPortListMng::DestroyInstance();
    CPortListMng* mng = CPortListMng::GetInstance();
    const int first = mng->Create(PORTTYPE_SERIAL, XStringW(L"COM3"));
    ASSERT_EQ(1, mng->OpenPort(first));
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));

    const int second = mng->Create(PORTTYPE_SERIAL, XStringW(L"COM3:9600"));
    ASSERT_NE(first, second);
    // wine opens a COM port twice without sharing; the printer's lines going down make the
    // second open fail as the busy port does on Windows.
    lines.SetLines(0);
    EXPECT_EQ(0, mng->OpenPort(second));
    lines.SetLines(MS_CTS_ON | MS_DSR_ON);
    EXPECT_EQ(0, mng->ClosePort(second));
    EXPECT_EQ(0, mng->ClosePort(second));  // once more: it gave back only once
    EXPECT_EQ(std::wstring(L"FILE:"), PortOf(printers.com3));
    EXPECT_EQ(0, mng->Remove(second));

    EXPECT_EQ(0, mng->ClosePort(first));
    EXPECT_EQ(std::wstring(L"COM3:"), PortOf(printers.com3));
    EXPECT_EQ(testprinters::kCom3Attributes, AttributesOf(printers.com3));
    EXPECT_EQ(0, mng->Remove(first));
    CPortListMng::DestroyInstance();
}

}  // namespace
