// CNetHelper: the computer's usable IPv4 interfaces (up, broadcast-capable, not 127.0.0.1
// or 0.0.0.0) through Winsock's interface list, and the check and conversion of dotted
// address texts. No state; any thread.
#pragma once

#include <winsock2.h>

#include <cstdint>

#include "IPv4Address.h"
#include "XStringW.h"

// One usable interface; addresses in network order.
struct NetInterfaceRecord {
    uint32_t flags;  // IFF_UP 1, IFF_BROADCAST 2, ...
    uint32_t address;
    uint32_t broadcast;  // as the system reports it
};

class CNetHelper {
public:
    enum : uint32_t { INVALID_ADDRESS = 0xFFFFFFFFu };

    // Number of usable interfaces. With records (room for capacity pointers), also one new
    // record per usable interface in the system's order, at most capacity of them; the
    // caller deletes them. 0 too when the list could not be had; failure, when given, then
    // gets the error (0 when the list was read, however short): an empty list and no list
    // are not the same. The first buffer takes kMaxInterfaces entries of the system's
    // list; a longer list is asked for again with room for more, up to kMaxListEntries.
    enum : int { kMaxInterfaces = 64, kMaxListEntries = 4096 };
    static int GetNetworkInterfaceList(NetInterfaceRecord** records, int capacity = kMaxInterfaces,
                                       DWORD* failure = nullptr);
    // From now on the system's list is not read: the listing fails with error (0: it is read
    // again). Tests only: no system they run on fails the listing.
    static void SetListFailureForTests(DWORD error);

    // The text follows the one address rule (IPv4Address.h).
    static bool IsValidIpAddress(const XStringW& text);
    // The address in network order, or INVALID_ADDRESS for an invalid text (which is also
    // what 255.255.255.255 gives: use the two-argument form where that matters).
    static uint32_t GetIpAddress(const XStringW& text);
    // False for an invalid text; otherwise the address in network order.
    static bool GetIpAddress(const XStringW& text, uint32_t& address);
};
