// Standard TCP/IP port creation and deletion; see CPortMonitor.h.
#include "CPortMonitor.h"

#include <winspool.h>

#include <cstring>
#include <cwchar>

#include "XTrace.h"

namespace {

const wchar_t kMonitorName[] = L",XcvMonitor Standard TCP/IP Port";
const wchar_t kAddPort[] = L"AddPort";
const wchar_t kCommunity[] = L"public";
const uint32_t kVersion = 1;
const uint32_t kProtocolRaw = 1;
const uint32_t kSnmpDeviceIndex = 1;

XStringA Fn() {
    return XTrace::FunctionName("CTrellmontDlg", "AddNetPort");
}

void CopyField(wchar_t* field, size_t capacity, const wchar_t* text) {
    wcsncpy(field, text, capacity - 1);
    field[capacity - 1] = 0;
}

}  // namespace

const wchar_t CPortMonitor::kPortsKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";

bool CPortMonitor::FillPortData(const IPv4Address& address, PORT_DATA_1& data) {
    std::memset(&data, 0, sizeof(data));
    if (!address.IsValid())
        return false;
    const XStringW name = address.Text();
    CopyField(data.sztPortName, 64, name.GetBuffer());
    data.dwVersion = kVersion;
    data.dwProtocol = kProtocolRaw;
    data.cbSize = sizeof(PORT_DATA_1);
    CopyField(data.sztHostAddress, 49, name.GetBuffer());
    CopyField(data.sztSNMPCommunity, 33, kCommunity);
    data.dwPortNumber = kRawPort;
    data.dwSNMPDevIndex = kSnmpDeviceIndex;
    return true;
}

bool CPortMonitor::AddNetPort(const IPv4Address& address) {
    PORT_DATA_1 data;
    BOOL status = FALSE;
    if (FillPortData(address, data)) {
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        HANDLE monitor = nullptr;
        wchar_t name[sizeof(kMonitorName) / sizeof(wchar_t)];
        wcscpy(name, kMonitorName);
        if (!OpenPrinterW(name, &monitor, &defaults)) {
            XTrace::Info(Fn(), __LINE__, L"Adding Port Faild!");
        } else {
            PORT_DATA_1 output;
            std::memset(&output, 0, sizeof(output));
            DWORD needed = 0;
            DWORD monitorStatus = 0;
            status =
                XcvDataW(monitor, kAddPort, reinterpret_cast<BYTE*>(&data), sizeof(data),
                         reinterpret_cast<BYTE*>(&output), sizeof(output), &needed, &monitorStatus);
            if (!status) {
                XTrace::Info(Fn(), __LINE__, L"XcvData failed. (%d)",
                             static_cast<int>(GetLastError()));
            } else {
                const XStringW shown = address.Text();
                XTrace::Info(Fn(), __LINE__, L"Adding port, ipAddress : %@, xsPortNumber : %d",
                             &shown, static_cast<int>(kRawPort));
            }
            ClosePrinter(monitor);
        }
    }
    XTrace::Info(Fn(), __LINE__, L"bStatus = %d", status ? 1 : 0);
    XTrace::Info(Fn(), __LINE__, L"END");
    return status != FALSE;
}

int CPortMonitor::DeletePortKey(const IPv4Address& address) {
    if (!address.IsValid())
        return kKeyNotDeleted;
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPortsKey, 0, KEY_ALL_ACCESS, &key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return kKeyGone;  // no Ports key, so no port key either
    if (opened != ERROR_SUCCESS)
        return kKeyNotOpened;
    const LONG result = RegDeleteKeyW(key, address.Text().GetBuffer());
    RegCloseKey(key);
    if (result == ERROR_SUCCESS)
        return kKeyDeleted;
    return result == ERROR_FILE_NOT_FOUND ? kKeyGone : kKeyNotDeleted;
}

CSpooler::Answer<bool> CPortMonitor::PortKeyExists(const IPv4Address& address) {
    CSpooler::Answer<bool> answer;
    if (!address.IsValid()) {
        answer.known = true;  // no address, no key
        return answer;
    }
    const XStringW path = XStringW(kPortsKey) + address.Text();
    HKEY key = nullptr;
    const LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.GetBuffer(), 0, KEY_READ, &key);
    if (result == ERROR_SUCCESS) {
        RegCloseKey(key);
        answer.known = true;
        answer.value = true;
    } else if (result == ERROR_FILE_NOT_FOUND) {
        answer.known = true;
    } else {
        answer.error = static_cast<DWORD>(result);
    }
    return answer;
}
