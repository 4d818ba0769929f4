// Test-only fixtures of the serial port tests: the pseudo-terminal pair of the test bed
// (tests/fixtures/pty_testbed.sh maps COM5 and COM6 to its two ends), fake "Ports" devices with INF
// files of a chosen provider, a device tree of the test's own behind the configuration-
// manager table, a comm seam with lines, hold flag and Wow64 answer set by the test, and
// port traces the test can read.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <cfgmgr32.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "CDevManHelper.h"
#include "poll.h"
#include "CPortCom.h"

namespace serialbed {

// COM names of the pair ("COM5", "COM6"), empty outside the test bed.
std::wstring HostPort();
std::wstring PrinterPort();

// A present "Ports" device with a "PortName" and one hardware id; removed with the object.
class FakePortsDevice {
public:
    FakePortsDevice(const wchar_t* portName, const wchar_t* hardwareId);
    ~FakePortsDevice();
    bool ok() const { return m_ok; }

private:
    HDEVINFO m_set;
    SP_DEVINFO_DATA m_device;
    bool m_ok;
};

// An INF file in the prefix's INF folder with one "Ports" model for the hardware id and the
// given provider; removed with the object.
class FakeDriverInf {
public:
    FakeDriverInf(const wchar_t* provider, const wchar_t* hardwareId);
    ~FakeDriverInf();

private:
    std::wstring m_path;
};

// One node of a fake device tree; ids are the DEVINST values, 0 for none.
struct FakeNode {
    DEVINST id;
    DEVINST parent;
    bool hasClass;        // CM_DRP_CLASSGUID can be read
    const wchar_t* name;  // CM_DRP_FRIENDLYNAME, or null
    const wchar_t* desc;  // CM_DRP_DEVICEDESC, or null
    ULONG status;         // 0 with statusFails
    ULONG problem;
    bool statusFails;
};

// Puts the nodes behind CDevManHelper's configuration-manager table while it lives; the
// first root child is the first node whose parent is root.
class FakeDeviceTree {
public:
    enum : DEVINST { kRoot = 1 };
    explicit FakeDeviceTree(std::vector<FakeNode> nodes);
    ~FakeDeviceTree();
    // Node ids whose class GUID was asked for, in order.
    std::vector<DEVINST> ClassReads();
    std::wstring MachineName();
    bool Disconnected();
    // Configuration flags of a node: REG_DWORD or REG_MULTI_SZ data, or a failing read.
    void SetConfigFlags(DEVINST node, DWORD type, const std::vector<BYTE>& data);
    void SetConnectFails(bool fails);
    // Changes one node's status (the device "switched").
    void SetStatus(DEVINST node, ULONG status);
};

// The comm seam with the lines and the hold flag the test sets; the DCBs handed to the
// driver and the purges are recorded, then passed on to the real calls. Every status read
// (lines, hold flag, queue counts) is counted with the thread that made it: an open's wait
// for the lines and the read thread's rounds show as looks, so a test can wait for rounds
// of the port rather than for a time.
class FakeComm {
public:
    FakeComm();
    ~FakeComm();
    void SetLines(DWORD modemStatus) { m_lines = modemStatus; }
    void SetXoffHold(bool hold) { m_hold = hold; }
    void SetWow64(bool wow64) { m_wow64 = wow64; }
    std::vector<DCB> States();
    std::vector<DWORD> Purges();
    void ClearRecords();
    int Looks();
    int LooksBy(DWORD thread);

    static FakeComm* s_active;
    std::atomic<DWORD> m_lines;
    std::atomic<bool> m_hold;
    std::atomic<bool> m_wow64;
    std::mutex m_lock;  // guards the records below (test and read threads)
    std::vector<DCB> m_states;
    std::vector<DWORD> m_purges;
    std::vector<DWORD> m_looks;  // the thread of each status read
};

// Port traces at level 1 in a folder of the test's own, for reading their lines.
class TraceFolder {
public:
    TraceFolder();
    ~TraceFolder();
    // The whole text of trace id's current file.
    std::wstring Text(int id) const;
    static int Count(const std::wstring& text, const wchar_t* line);

private:
    std::wstring m_dir;
};

// The printer's end of a pair (COM6 unless named), read and written plainly.
class PrinterEnd {
public:
    explicit PrinterEnd(const std::wstring& port = PrinterPort());
    ~PrinterEnd();
    bool ok() const { return m_h != INVALID_HANDLE_VALUE; }
    bool Write(const std::string& bytes);
    // Bytes until count came or the time ran out.
    std::string Read(size_t count, DWORD timeoutMs);
    // Reads and drops whatever comes until Stop (a thread of its own).
    void StartDraining();
    void Stop();

private:
    HANDLE m_h;
    std::atomic<bool> m_draining;
    HANDLE m_thread;
    static DWORD WINAPI Drain(void* self);
};

using testsupport::kPatienceMs;

// Milliseconds since start.
inline DWORD Since(DWORD start) {
    return GetTickCount() - start;
}
// Waits up to timeoutMs for the condition.
template <class Condition>
bool WaitFor(Condition condition, DWORD timeoutMs) {
    return testsupport::WaitUntil(condition, timeoutMs);
}

}  // namespace serialbed
