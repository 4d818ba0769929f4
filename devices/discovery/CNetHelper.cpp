// Interface list and address texts; see CNetHelper.h.
//
// Address texts are read by the one rule of IPv4Address, not by the platform's dotted
// parser: that one reads "010" as octal and returns all bits set both for failure and for
// 255.255.255.255.
#include "CNetHelper.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <vector>

#include "XTrace.h"

namespace {

const int kInterfaceListBytes = 4864;

}  // namespace

int CNetHelper::GetNetworkInterfaceList(NetInterfaceRecord** records, int capacity) {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        XTRACE_INFO(CNetHelper, L"%s, (%d)", L"Could not open Windows connection.",
                    (int)GetLastError());
        return 0;
    }
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        XTRACE_INFO(CNetHelper, L"%s, (%d)", L"Could not create socket.", WSAGetLastError());
        WSACleanup();
        return 0;
    }
    std::vector<char> buffer(kInterfaceListBytes, 0);
    DWORD returned = 0;
    if (WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, buffer.data(), kInterfaceListBytes,
                 &returned, nullptr, nullptr) == SOCKET_ERROR) {
        int error = WSAGetLastError();
        closesocket(s);
        XTRACE_ERROR(CNetHelper, L"%s, (%d)", L"WSAIoctl failed with", error);
        WSACleanup();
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
