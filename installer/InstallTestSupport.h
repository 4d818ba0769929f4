// Test helpers of the install tests: the dialog on a thread of its own, a recording view in
// its place, the test port monitor and recorders of the prefix, the golden port
// description, screenshots.
// DialogThread: the dialog pointer is an atomic written by the dialog's thread.
// RecordingView: the test's thread only.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <winspool.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "poll.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CNetPrinterJobs.h"
#include "CPrinterQuery.h"
#include "CSpooler.h"
#include "CTrellmontDlg.h"
#include "QueryPrinter.h"
#include "resource.h"
#include "test_env.h"
#include "window_shot.h"
#include "XTrace.h"

namespace installtest {

const DWORD kWaitMs = 60000;
const wchar_t kMonitorKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port";
const wchar_t kPortsKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";

template <class Pred>
inline bool WaitFor(Pred pred, DWORD ms = kWaitMs) {
    return testsupport::WaitUntil(pred, ms);
}

inline std::string ReadFile(const std::wstring& path) {
    return testenv::ReadFileBytes(path);
}

// The 964-byte port description from its rules: fields at their offsets, zero elsewhere.
inline std::string GoldenPortData(const wchar_t* address) {
    std::vector<uint8_t> b(964, 0);
    auto text = [&b](size_t offset, const wchar_t* t) {
        for (size_t i = 0; t[i]; ++i) {
            b[offset + 2 * i] = static_cast<uint8_t>(t[i] & 0xFF);
            b[offset + 2 * i + 1] = static_cast<uint8_t>(t[i] >> 8);
        }
    };
    auto word = [&b](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    text(0, address);      // port name
    word(128, 1);          // version
    word(132, 1);          // raw TCP
    word(136, 964);        // size
    text(144, address);    // host address
    text(242, L"public");  // SNMP community
    word(952, 9100);       // port number
    word(960, 1);          // SNMP device index
    return std::string(b.begin(), b.end());
}

using testshot::SaveWindowShot;

// Points of the bar's fill colour along the middle row of the dialog's progress bar in a
// shot of the whole dialog window, every second pixel: 0 for an empty bar.
inline int BarFill(HWND dialog, const std::wstring& shot) {
    RECT d = {}, b = {};
    GetWindowRect(dialog, &d);
    GetWindowRect(GetDlgItem(dialog, IDC_PROGRESS), &b);
    const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
    const int y = (b.top + b.bottom) / 2 - d.top;
    int n = 0;
    for (int x = b.left + 2; x < b.right - 2; x += 2) {
        if (testshot::Pixel(shot, x - d.left, y) == fill)
            ++n;
    }
    return n;
}

// A shot of the dialog once it has painted; the number of fill points of its bar.
inline int ShotAndBarFill(HWND dialog, const std::wstring& path) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Sleep(400);
    EXPECT_TRUE(SaveWindowShot(dialog, path));
    return BarFill(dialog, path);
}

// The bar at rest: no marquee, the position at the bottom of the range, nothing drawn in it.
inline void ExpectBarAtRest(HWND dialog, const std::wstring& path) {
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    EXPECT_EQ(0, GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) << "a marquee at rest";
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), SendMessageW(bar, PBM_GETPOS, 0, 0));
    EXPECT_EQ(0, ShotAndBarFill(dialog, path)) << "fill points in the bar of the shot";
}

// The printer drivers of the prefix.
inline std::vector<std::wstring> Drivers() {
    std::vector<std::wstring> out;
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count))
        return out;
    const DRIVER_INFO_1W* info = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        out.push_back(info[i].pName);
    return out;
}

inline bool DriverInstalled(const wchar_t* name) {
    for (const std::wstring& driver : Drivers())
        if (driver == name)
            return true;
    return false;
}

inline bool KeyExists(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Makes the key (under HKLM) and gives it a DACL that grants nothing: it cannot be opened,
// read or written, only deleted (wine does not check the delete). True when done.
inline bool MakeDeniedKey(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR sd;
    ACL acl;
    const bool made = InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
                      InitializeAcl(&acl, sizeof(acl), ACL_REVISION) &&
                      SetSecurityDescriptorDacl(&sd, TRUE, &acl, FALSE) &&
                      RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
    RegCloseKey(key);
    return made;
}

// The application trace of a test program goes to a folder of its own (XTrace's home
// folder, %TEMP%\<stem>_<pid>); UseOwnTraceFolder answers that folder.
inline std::wstring UseOwnTraceFolder(const wchar_t* stem) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring home =
        std::wstring(temp) + stem + L"_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(home.c_str(), nullptr);
    XTrace::SetHomeFolder(XStringW(home.c_str()));
    return home;
}

// The lines of the application trace in home so far.
inline std::vector<std::wstring> AppTraceLines(const std::wstring& home) {
    std::vector<std::wstring> lines;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((home + L"\\Log\\*.log").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return lines;
    FindClose(find);
    const std::string bytes = ReadFile(home + L"\\Log\\" + data.cFileName);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Namespace programs that the driver runs once per set of printers (the set's name in
// DISCOVERY_SCENARIO): a test of another set skips, and none broadcasts outside the test
// namespaces.
inline bool InNetnsSet(const char* name) {
    const char* set = std::getenv("DISCOVERY_SCENARIO");
    return set && std::string(set) == name;
}

#define NETNS_SET(name)                                                                            \
    do {                                                                                           \
        if (!installtest::InNetnsSet(name))                                                        \
            GTEST_SKIP() << "runs in set " name;                                                   \
        ASSERT_TRUE(testenv::OnlyTestNetworks())                                                   \
            << "refusing to broadcast outside the test namespaces";                                \
    } while (0)

class DialogThread {
public:
    explicit DialogThread(CPrinterJobs* jobs) : m_jobs(jobs) {
        m_thread = CreateThread(nullptr, 0, &DialogThread::Main, this, 0, nullptr);
    }
    ~DialogThread() {
        if (m_dlg) {
            // Clean-up: a worker that does not end in time keeps Close from ending the dialog.
            (void)WaitFor([this] { return m_dlg && !m_dlg.load()->IsWorkerRunning(); });
            PostMessageW(m_dlg.load()->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_CLOSE, BN_CLICKED),
                         0);
        }
        (void)WaitForSingleObject(m_thread, 20000);
        CloseHandle(m_thread);
    }
    bool WaitSearched() {
        return WaitFor([this] {
            return m_dlg && m_dlg.load()->m_hWnd && m_dlg.load()->m_bSearchDone &&
                   !m_dlg.load()->IsWorkerRunning();
        });
    }
    CTrellmontDlg& Dlg() { return *m_dlg.load(); }
    HWND Item(int id) { return GetDlgItem(m_dlg.load()->m_hWnd, id); }
    std::wstring Text(int id) {
        wchar_t t[256] = {};
        GetWindowTextW(Item(id), t, 256);
        return t;
    }
    std::wstring Cell(int row, int column) {
        wchar_t t[256] = {};
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = t;
        item.cchTextMax = 256;
        SendMessageW(Item(IDC_LIST_SEARCHED_PRINTER), LVM_GETITEMTEXTW, row,
                     reinterpret_cast<LPARAM>(&item));
        return t;
    }
    std::wstring Record(int row) {
        XStringW r = m_dlg.load()->m_PrinterList.GetAt(row);
        return r.GetBuffer();
    }
    // Clicks a job's button and waits until its job and the closing search have ended.
    bool RunJob(int button, std::atomic<bool>& idle) {
        SendMessageW(m_dlg.load()->m_hWnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(button)));
        return WaitFor([&idle] { return idle.load(); }, 180000);
    }

private:
    static DWORD WINAPI Main(void* context) {
        DialogThread* self = static_cast<DialogThread*>(context);
        CTrellmontDlg dlg(self->m_jobs);
        self->m_dlg = &dlg;
        dlg.DoModal();
        self->m_dlg = nullptr;
        return 0;
    }
    CPrinterJobs* m_jobs;
    HANDLE m_thread;
    std::atomic<CTrellmontDlg*> m_dlg{nullptr};
};

// The printer work with one address to query: the loopback printer's.
inline CNetPrinterJobs::Options LoopbackOptions(const QueryPrinter& printer) {
    CNetPrinterJobs::Options options;
    options.queryPort = printer.Port();
    options.findAddresses = [](CQVMUdpScanner::ScanEnd&) {
        return std::vector<IPv4Address>{IPv4Address::FromBytes(127, 0, 0, 1)};
    };
    return options;
}

// The dialog's part without a window: rows and records in memory, the selection the
// dialog's search leaves (row 0), every status text in order, and the frame of the
// search and the two jobs as the dialog runs them.
class RecordingView : public IPrinterListView {
public:
    struct Row {
        std::wstring model;
        std::wstring driver;
        std::wstring address;
    };
    std::vector<Row> rows;
    std::vector<PrinterRecord> records;
    std::vector<int> selected;
    std::vector<std::wstring> statuses;
    std::wstring counter;

    RecordingView() {
        for (int i = 0; i < CPrinterQuery::kSupportedModelCount; ++i)
            m_models.Add(CPrinterQuery::kSupportedModels[i]);
    }

    void AddPrinter(const XStringW& model, const XStringW& driverColumn,
                    const PrinterRecord& record) override {
        rows.push_back(
            {model.GetBuffer(), driverColumn.GetBuffer(), record.address.Text().GetBuffer()});
        records.push_back(record);
    }
    std::vector<PrinterRecord> SelectedRecords() override {
        std::vector<PrinterRecord> chosen;
        for (int row : selected)
            chosen.push_back(records.at(row));
        return chosen;
    }
    std::vector<PrinterRecord> Records() override { return records; }
    const XStringWList& SupportedModels() override { return m_models; }
    void SetStatus(const wchar_t* text) override { statuses.push_back(text); }
    void SetCounter(const wchar_t* text) override { counter = text; }
    void DisableButtons() override {}

    void Search(CPrinterJobs& jobs) {
        rows.clear();
        records.clear();
        selected.clear();
        jobs.FindPrinters(*this);
        if (!rows.empty())
            selected = {0};
    }
    void Install(CPrinterJobs& jobs) {
        jobs.AddPorts(*this);
        jobs.InstallPrinters(*this);
        Search(jobs);
        jobs.InstallSearched(*this);
    }
    void Uninstall(CPrinterJobs& jobs) {
        jobs.UninstallPrinters(*this);
        Search(jobs);
        jobs.UninstallSearched(*this);
    }
    std::wstring Record(int row) const { return records.at(row).Format().GetBuffer(); }
    std::wstring Status() const { return statuses.empty() ? std::wstring() : statuses.back(); }

private:
    XStringWList m_models;
};

class InstallJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        // The stand-ins' logs are this program's own: the install tests run side by side, and
        // so do the namespace sets of one program, each in a folder of its own.
        m_artefacts = testenv::ProgramArtifactsDir();
        if (const char* set = std::getenv("DISCOVERY_SCENARIO")) {
            m_artefacts += L"\\" + std::wstring(set, set + std::strlen(set));
            CreateDirectoryW(m_artefacts.c_str(), nullptr);
        }
        // The test monitor, registered as the TCP/IP port monitor of this prefix.
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        std::wstring dll = testenv::ProgramDir() + L"\\tcpmon_fixture.dll";
        ASSERT_TRUE(CopyFileW(dll.c_str(), (std::wstring(system) + L"\\tcpmon_fixture.dll").c_str(),
                              FALSE));
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMonitorKey, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        const wchar_t driver[] = L"tcpmon_fixture.dll";
        RegSetValueExW(key, L"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(driver),
                       sizeof(driver));
        RegCloseKey(key);
        SetEnvironmentVariableW(L"TCPMON_FIXTURE_DIR", m_artefacts.c_str());
        m_toolLog = m_artefacts + L"\\kestrion.log";
        m_netLog = m_artefacts + L"\\net.log";
        DeleteFileW(m_toolLog.c_str());
        DeleteFileW(m_netLog.c_str());
        SetEnvironmentVariableW(L"KESTRION_LOG", m_toolLog.c_str());
        SetEnvironmentVariableW(L"NETREC_LOG", m_netLog.c_str());
        // A system folder of our own: the real command processor, the recorder as net.exe.
        m_system = m_artefacts + L"\\system";
        CreateDirectoryW(m_system.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\cmd.exe").c_str(),
                              (m_system + L"\\cmd.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((testenv::ProgramDir() + L"\\netrec.exe").c_str(),
                              (m_system + L"\\net.exe").c_str(), FALSE));
        CSpooler::SetSystemFolderForTests(m_system.c_str());
        // The tool is found in the current folder, as beside the installer.
        SetCurrentDirectoryW(testenv::ProgramDir().c_str());
    }
    void TearDown() override { CSpooler::SetSystemFolderForTests(nullptr); }

    std::wstring m_artefacts, m_toolLog, m_netLog, m_system;
};

}  // namespace installtest
