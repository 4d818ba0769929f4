// Test-only fixtures of the serial port tests (see SerialTestBed_test.h).
#include "SerialTestBed_test.h"

#include <initguid.h>

#include <devguid.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "XTrace.h"
#include "test_env.h"

namespace serialbed {

namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t value[64] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, 64);
    return n > 0 && n < 64 ? std::wstring(value) : std::wstring();
}

}  // namespace

// The test bed names COM5's peer in PTY_PEER_COM5.
const wchar_t kHostPort[] = L"COM5";

std::wstring HostPort() {
    return PrinterPort().empty() ? std::wstring() : std::wstring(kHostPort);
}
std::wstring PrinterPort() {
    return Env(L"PTY_PEER_COM5");
}

// --- fake "Ports" devices and their INF files ------------------------------------------

FakePortsDevice::FakePortsDevice(const wchar_t* portName, const wchar_t* hardwareId)
    : m_set(SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr)), m_device(), m_ok(false) {
    m_device.cbSize = sizeof(m_device);
    if (m_set == INVALID_HANDLE_VALUE)
        return;
    if (!SetupDiCreateDeviceInfoW(m_set, L"PORTS", &GUID_DEVCLASS_PORTS, nullptr, nullptr,
                                  DICD_GENERATE_ID, &m_device) ||
        !SetupDiRegisterDeviceInfo(m_set, &m_device, 0, nullptr, nullptr, nullptr))
        return;
    std::wstring ids = std::wstring(hardwareId) + L'\0' + L'\0';
    if (!SetupDiSetDeviceRegistryPropertyW(m_set, &m_device, SPDRP_HARDWAREID,
                                           reinterpret_cast<const BYTE*>(ids.data()),
                                           static_cast<DWORD>(ids.size() * sizeof(wchar_t))))
        return;
    HKEY key =
        SetupDiCreateDevRegKeyW(m_set, &m_device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE)
        return;
    const DWORD bytes = static_cast<DWORD>((wcslen(portName) + 1) * sizeof(wchar_t));
    m_ok = RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName),
                          bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
}

FakePortsDevice::~FakePortsDevice() {
    if (m_set == INVALID_HANDLE_VALUE)
        return;
    SetupDiRemoveDevice(m_set, &m_device);
    SetupDiDestroyDeviceInfoList(m_set);
}

FakeDriverInf::FakeDriverInf(const wchar_t* provider, const wchar_t* hardwareId) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    m_path = std::wstring(windows) + L"\\inf\\" + testenv::UniqueName(L"qvmport") + L"_" +
             std::to_wstring(reinterpret_cast<uintptr_t>(this) & 0xffff) + L".inf";
    FILE* f = _wfopen(m_path.c_str(), L"wb");
    if (!f)
        return;
    fwprintf(f,
             L"[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Ports\r\n"
             L"ClassGuid={4d36e978-e325-11ce-bfc1-08002be10318}\r\nProvider=%%Prov%%\r\n"
             L"[Manufacturer]\r\n%%Prov%%=Models,NTamd64,NTx86\r\n"
             L"[Models.NTamd64]\r\n%%Desc%%=Inst,%ls\r\n[Models.NTx86]\r\n%%Desc%%=Inst,%ls\r\n"
             L"[Models]\r\n%%Desc%%=Inst,%ls\r\n[Inst]\r\n"
             L"[Strings]\r\nProv=\"%ls\"\r\nDesc=\"Test serial link\"\r\n",
             hardwareId, hardwareId, hardwareId, provider);
    fclose(f);
}

FakeDriverInf::~FakeDriverInf() {
    DeleteFileW(m_path.c_str());
}

// --- fake device tree ------------------------------------------------------------------

namespace {

struct TreeState {
    std::mutex lock;
    std::vector<FakeNode> nodes;
    std::vector<DEVINST> classReads;
    std::map<DEVINST, std::pair<DWORD, std::vector<BYTE>>> configFlags;
    std::wstring machineName;
    bool disconnected = false;
    bool connectFails = false;
};
TreeState* g_tree = nullptr;
const HMACHINE kFakeMachine = reinterpret_cast<HMACHINE>(0x5150);

const FakeNode* Node(DEVINST id) {
    for (const FakeNode& n : g_tree->nodes) {
        if (n.id == id)
            return &n;
    }
    return nullptr;
}

CONFIGRET WINAPI FakeConnect(PCWSTR name, PHMACHINE machine) {
    std::lock_guard<std::mutex> g(g_tree->lock);
    g_tree->machineName = name ? name : L"";
    if (g_tree->connectFails)
        return CR_ACCESS_DENIED;
    *machine = kFakeMachine;
    return CR_SUCCESS;
}
CONFIGRET WINAPI FakeDisconnect(HMACHINE machine) {
    std::lock_guard<std::mutex> g(g_tree->lock);
    g_tree->disconnected = machine == kFakeMachine;
    return CR_SUCCESS;
}
CONFIGRET WINAPI FakeLocate(PDEVINST node, DEVINSTID_W id, ULONG, HMACHINE) {
    if (id)
        return CR_NO_SUCH_DEVNODE;
    *node = FakeDeviceTree::kRoot;
    return CR_SUCCESS;
}
CONFIGRET WINAPI FakeChild(PDEVINST child, DEVINST node, ULONG, HMACHINE) {
    std::lock_guard<std::mutex> g(g_tree->lock);
    for (const FakeNode& n : g_tree->nodes) {
        if (n.parent == node) {
            *child = n.id;
            return CR_SUCCESS;
        }
    }
    return CR_NO_SUCH_DEVNODE;
}
CONFIGRET WINAPI FakeSibling(PDEVINST sibling, DEVINST node, ULONG, HMACHINE) {
    std::lock_guard<std::mutex> g(g_tree->lock);
    const FakeNode* self = Node(node);
    if (!self)
        return CR_NO_SUCH_DEVNODE;
    bool after = false;
    for (const FakeNode& n : g_tree->nodes) {
        if (after && n.parent == self->parent) {
            *sibling = n.id;
            return CR_SUCCESS;
        }
        after = after || n.id == node;
    }
    return CR_NO_SUCH_DEVNODE;
}
CONFIGRET PutText(const wchar_t* text, PVOID buffer, PULONG length) {
    if (!text)
        return CR_NO_SUCH_VALUE;
    const ULONG bytes = static_cast<ULONG>((wcslen(text) + 1) * sizeof(wchar_t));
    if (*length < bytes)
        return CR_BUFFER_SMALL;
    memcpy(buffer, text, bytes);
    *length = bytes;
    return CR_SUCCESS;
}
CONFIGRET WINAPI FakeProperty(DEVINST node, ULONG property, PULONG type, PVOID buffer,
                              PULONG length, ULONG, HMACHINE) {
    std::lock_guard<std::mutex> g(g_tree->lock);
    const FakeNode* n = Node(node);
    if (!n)
        return CR_NO_SUCH_DEVNODE;
    switch (property) {
    case CM_DRP_CLASSGUID:
        g_tree->classReads.push_back(node);
        return n->hasClass ? PutText(L"{4d36e978-e325-11ce-bfc1-08002be10318}", buffer, length)
                           : CR_NO_SUCH_VALUE;
    case CM_DRP_FRIENDLYNAME:
        return PutText(n->name, buffer, length);
    case CM_DRP_DEVICEDESC:
        return PutText(n->desc, buffer, length);
    case CM_DRP_CONFIGFLAGS: {
        auto it = g_tree->configFlags.find(node);
        if (it == g_tree->configFlags.end())
            return CR_NO_SUCH_VALUE;
        if (*length < it->second.second.size())
            return CR_BUFFER_SMALL;
        memcpy(buffer, it->second.second.data(), it->second.second.size());
        *length = static_cast<ULONG>(it->second.second.size());
        if (type)
            *type = it->second.first;
        return CR_SUCCESS;
    }
    default:
        return CR_NO_SUCH_VALUE;
    }
}
CONFIGRET WINAPI FakeStatus(PULONG status, PULONG problem, DEVINST node, ULONG, HMACHINE) {
    std::lock_guard<std::mutex> g(g_tree->lock);
    const FakeNode* n = Node(node);
    if (!n || n->statusFails)
        return CR_NO_SUCH_DEVNODE;
    *status = n->status;
    *problem = n->problem;
    return CR_SUCCESS;
}
const CDevManHelper::CmApi kFakeCm = {FakeConnect, FakeDisconnect, FakeLocate, FakeChild,
                                      FakeSibling, FakeProperty,   FakeStatus};

}  // namespace

FakeDeviceTree::FakeDeviceTree(std::vector<FakeNode> nodes) {
    g_tree = new TreeState();
    g_tree->nodes = std::move(nodes);
    CDevManHelper::SetCmApi(&kFakeCm);
}
FakeDeviceTree::~FakeDeviceTree() {
    CDevManHelper::SetCmApi(nullptr);
    delete g_tree;
    g_tree = nullptr;
}
std::vector<DEVINST> FakeDeviceTree::ClassReads() {
    std::lock_guard<std::mutex> g(g_tree->lock);
    return g_tree->classReads;
}
std::wstring FakeDeviceTree::MachineName() {
    std::lock_guard<std::mutex> g(g_tree->lock);
    return g_tree->machineName;
}
bool FakeDeviceTree::Disconnected() {
    std::lock_guard<std::mutex> g(g_tree->lock);
    return g_tree->disconnected;
}
void FakeDeviceTree::SetConfigFlags(DEVINST node, DWORD type, const std::vector<BYTE>& data) {
    std::lock_guard<std::mutex> g(g_tree->lock);
    g_tree->configFlags[node] = std::make_pair(type, data);
}
void FakeDeviceTree::SetConnectFails(bool fails) {
    std::lock_guard<std::mutex> g(g_tree->lock);
    g_tree->connectFails = fails;
}
void FakeDeviceTree::SetStatus(DEVINST node, ULONG status) {
    std::lock_guard<std::mutex> g(g_tree->lock);
    for (FakeNode& n : g_tree->nodes) {
        if (n.id == node)
            n.status = status;
    }
}

// --- fake comm seam --------------------------------------------------------------------

FakeComm* FakeComm::s_active = nullptr;

namespace {

void CountLook() {
    std::lock_guard<std::mutex> g(FakeComm::s_active->m_lock);
    FakeComm::s_active->m_looks.push_back(GetCurrentThreadId());
}
BOOL WINAPI SeamModemStatus(HANDLE, LPDWORD status) {
    CountLook();
    *status = FakeComm::s_active->m_lines;
    return TRUE;
}
BOOL WINAPI SeamClearError(HANDLE port, LPDWORD errors, LPCOMSTAT status) {
    CountLook();
    const BOOL ok = ClearCommError(port, errors, status);
    if (status)
        status->fXoffHold = FakeComm::s_active->m_hold ? 1 : 0;
    return ok;
}
BOOL WINAPI SeamSetState(HANDLE port, LPDCB dcb) {
    {
        std::lock_guard<std::mutex> g(FakeComm::s_active->m_lock);
        FakeComm::s_active->m_states.push_back(*dcb);
    }
    return SetCommState(port, dcb);
}
BOOL WINAPI SeamPurge(HANDLE port, DWORD flags) {
    {
        std::lock_guard<std::mutex> g(FakeComm::s_active->m_lock);
        FakeComm::s_active->m_purges.push_back(flags);
    }
    return PurgeComm(port, flags);
}
bool SeamWow64() {
    return FakeComm::s_active->m_wow64;
}
const CPortCom::CommSeam kFakeSeam = {SeamModemStatus, SeamClearError, SeamSetState, SeamPurge,
                                      SeamWow64};

}  // namespace

FakeComm::FakeComm() : m_lines(MS_CTS_ON | MS_DSR_ON), m_hold(false), m_wow64(false) {
    s_active = this;
    CPortCom::SetCommSeam(&kFakeSeam);
}
FakeComm::~FakeComm() {
    CPortCom::SetCommSeam(nullptr);
    s_active = nullptr;
}
std::vector<DCB> FakeComm::States() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_states;
}
std::vector<DWORD> FakeComm::Purges() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_purges;
}
int FakeComm::Looks() {
    std::lock_guard<std::mutex> g(m_lock);
    return static_cast<int>(m_looks.size());
}
int FakeComm::LooksBy(DWORD thread) {
    std::lock_guard<std::mutex> g(m_lock);
    return static_cast<int>(std::count(m_looks.begin(), m_looks.end(), thread));
}
void FakeComm::ClearRecords() {
    std::lock_guard<std::mutex> g(m_lock);
    m_states.clear();
    m_purges.clear();
}

// --- traces ----------------------------------------------------------------------------

namespace {
const int kKeepTraceId = 4343;
}

TraceFolder::TraceFolder() {
    m_dir = testenv::ArtifactsDir() + L"\\" + testenv::UniqueName(L"serial_trace") + L"_" +
            std::to_wstring(GetTickCount());
    CreateDirectoryW(m_dir.c_str(), nullptr);
    // "trace.txt" raises the manager's port traces (level 0) to level 1.
    std::ofstream((m_dir + L"\\trace.txt").c_str()) << "on";
    XTrace::SetHomeFolder(XStringW(m_dir.c_str()));
    // A trace of our own keeps the registry and its folder for the whole test.
    XTrace::Open(1, kKeepTraceId, XStringW(L"serial_test"), XStringW((m_dir + L"\\Log").c_str()),
                 false);
    XTrace::Open(1, XTrace::APP_TRACE_ID, XStringW(L"serial_app"), XStringW(), false);
}

TraceFolder::~TraceFolder() {
    XTrace::Close(XTrace::APP_TRACE_ID);
    XTrace::Close(kKeepTraceId);
    XTrace::SetHomeFolder(XStringW());
}

std::wstring TraceFolder::Text(int id) const {
    const std::wstring path =
        std::wstring(XTrace::LogFolder().c_str()) + L"\\" + XTrace::CurrentFileName(id).c_str();
    return testenv::ReadUtf16File(path);
}

int TraceFolder::Count(const std::wstring& text, const wchar_t* line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::wstring::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

// --- the printer's end -----------------------------------------------------------------

PrinterEnd::PrinterEnd(const std::wstring& port) : m_draining(false), m_thread(nullptr) {
    m_h = CreateFileW(port.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                      nullptr);
    if (m_h == INVALID_HANDLE_VALUE)
        return;
    DCB dcb = {};
    dcb.DCBlength = sizeof(dcb);
    GetCommState(m_h, &dcb);
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;
    dcb.fOutX = dcb.fInX = FALSE;
    SetCommState(m_h, &dcb);
    // Each read returns what is there within 100 ms.
    COMMTIMEOUTS t = {MAXDWORD, MAXDWORD, 100, 0, 2000};
    SetCommTimeouts(m_h, &t);
    PurgeComm(m_h, PURGE_RXCLEAR | PURGE_TXCLEAR);
}

PrinterEnd::~PrinterEnd() {
    Stop();
    if (m_h != INVALID_HANDLE_VALUE)
        CloseHandle(m_h);
}

bool PrinterEnd::Write(const std::string& bytes) {
    DWORD n = 0;
    return WriteFile(m_h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
           n == bytes.size();
}

std::string PrinterEnd::Read(size_t count, DWORD timeoutMs) {
    std::string got;
    const DWORD start = GetTickCount();
    char buffer[4096];
    while (got.size() < count && Since(start) < timeoutMs) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min(sizeof(buffer), count - got.size()));
        if (ReadFile(m_h, buffer, want, &n, nullptr) && n > 0)
            got.append(buffer, n);
    }
    return got;
}

DWORD WINAPI PrinterEnd::Drain(void* self) {
    PrinterEnd* end = static_cast<PrinterEnd*>(self);
    char buffer[4096];
    while (end->m_draining) {
        DWORD n = 0;
        ReadFile(end->m_h, buffer, sizeof(buffer), &n, nullptr);
    }
    return 0;
}

void PrinterEnd::StartDraining() {
    m_draining = true;
    m_thread = CreateThread(nullptr, 0, Drain, this, 0, nullptr);
}

void PrinterEnd::Stop() {
    if (!m_thread)
        return;
    m_draining = false;
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
}

}  // namespace serialbed
