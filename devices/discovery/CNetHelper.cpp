// Interface list and address texts; see CNetHelper.h.
//
// Address texts are converted from their four checked parts, not by the platform's dotted
// parser: that one reads "010" as octal and returns all bits set both for failure and for
// 255.255.255.255.
#include "CNetHelper.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <vector>

#include "XStringWList.h"
#include "XTrace.h"

namespace {

const int kInterfaceListBytes = 4864;
const wchar_t kAddressDelimiters[] = L".";

// Value of a part of decimal digits only, or -1.
int PartValue(const XStringW& part) {
    int length = part.GetLength();
    if (length == 0)
        return -1;
    const wchar_t* text = part.GetBuffer();
    int value = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return -1;
        value = value * 10 + (text[i] - L'0');
        if (value > 255)
            return -1;
    }
    return value;
}

// The four part values, or false.
bool SplitAddress(const XStringW& text, int parts[4]) {
    XStringWList list;
    text.Split(list, kAddressDelimiters, true);
    if (list.GetCount() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        parts[i] = PartValue(list.GetAt(i));
        if (parts[i] < 0)
            return false;
    }
    return true;
}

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
    int parts[4];
    return SplitAddress(text, parts);
}

bool CNetHelper::GetIpAddress(const XStringW& text, uint32_t& address) {
    int parts[4];
    if (!SplitAddress(text, parts))
        return false;
    uint32_t host = (uint32_t(parts[0]) << 24) | (uint32_t(parts[1]) << 16) |
                    (uint32_t(parts[2]) << 8) | uint32_t(parts[3]);
    address = htonl(host);
    return true;
}

uint32_t CNetHelper::GetIpAddress(const XStringW& text) {
    uint32_t address;
    return GetIpAddress(text, address) ? address : INVALID_ADDRESS;
}
