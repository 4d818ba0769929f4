// Interface list and address texts; see CNetHelper.h.
//
// Address texts are read by the one rule of IPv4Address, not by the platform's dotted
// parser: that one reads "010" as octal and returns all bits set both for failure and for
// 255.255.255.255.
#include "CNetHelper.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <vector>

#include "XTrace.h"

namespace {

const DWORD kInterfaceListBytes = CNetHelper::kMaxInterfaces * sizeof(INTERFACE_INFO);  // 4864
const DWORD kMaxInterfaceListBytes = CNetHelper::kMaxListEntries * sizeof(INTERFACE_INFO);

std::atomic<DWORD> g_listFailure(0);

}  // namespace

void CNetHelper::SetListFailureForTests(DWORD error) {
    g_listFailure = error;
}

int CNetHelper::GetNetworkInterfaceList(NetInterfaceRecord** records, int capacity,
                                        DWORD* failure) {
    if (failure)
        *failure = 0;
    WSADATA wsa;
    if (const int started = WSAStartup(MAKEWORD(2, 2), &wsa)) {
        XTRACE_INFO(CNetHelper, L"%s, (%d)", L"Could not open Windows connection.",
                    (int)GetLastError());
        if (failure)
            *failure = static_cast<DWORD>(started);
        return 0;
    }
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        const int error = WSAGetLastError();
        XTRACE_INFO(CNetHelper, L"%s, (%d)", L"Could not create socket.", error);
        WSACleanup();
        if (failure)
            *failure = static_cast<DWORD>(error);
        return 0;
    }
    // The list has one entry per address of every interface, and a host with many of them
    // needs more room than the first buffer; the system says only that it was too small.
    std::vector<char> buffer;
    DWORD returned = 0;
    for (DWORD bytes = kInterfaceListBytes;; bytes *= 2) {
        buffer.assign(bytes, 0);
        int error = static_cast<int>(g_listFailure.load());
        if (!error && WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, buffer.data(), bytes,
                               &returned, nullptr, nullptr) != SOCKET_ERROR)
            break;
        if (!error)
            error = WSAGetLastError();
        if (error == WSAEFAULT && bytes < kMaxInterfaceListBytes)
            continue;
        closesocket(s);
        XTRACE_ERROR(CNetHelper, L"%s, (%d)", L"WSAIoctl failed with", error);
        WSACleanup();
        if (failure)
            *failure = static_cast<DWORD>(error);
        return 0;
    }
    int count = 0;
    size_t entries = returned / sizeof(INTERFACE_INFO);
    const INTERFACE_INFO* list = reinterpret_cast<const INTERFACE_INFO*>(buffer.data());
    for (size_t i = 0; i < entries && (!records || count < capacity); ++i) {
        const INTERFACE_INFO& entry = list[i];
        uint32_t address = entry.iiAddress.AddressIn.sin_addr.s_addr;
        if ((entry.iiFlags & IFF_UP) == 0 || (entry.iiFlags & IFF_BROADCAST) == 0)
            continue;
        if (address == htonl(INADDR_LOOPBACK) || address == htonl(INADDR_ANY))
            continue;
        if (records) {
            NetInterfaceRecord* record = new NetInterfaceRecord;
            record->flags = entry.iiFlags;
            record->address = address;
            record->broadcast = entry.iiBroadcastAddress.AddressIn.sin_addr.s_addr;
            records[count] = record;
        }
        ++count;
    }
    closesocket(s);
    WSACleanup();
    return count;
}

bool CNetHelper::IsValidIpAddress(const XStringW& text) {
    return IPv4Address::Parse(text).IsValid();
}

bool CNetHelper::GetIpAddress(const XStringW& text, uint32_t& address) {
    const IPv4Address parsed = IPv4Address::Parse(text);
    if (!parsed.IsValid())
        return false;
    address = parsed.NetworkOrder();
    return true;
}

uint32_t CNetHelper::GetIpAddress(const XStringW& text) {
    uint32_t address;
    return GetIpAddress(text, address) ? address : INVALID_ADDRESS;
}
