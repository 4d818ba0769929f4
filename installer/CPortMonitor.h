// CPortMonitor: the Standard TCP/IP port of a printer address: added through the port
// monitor's "AddPort" call, deleted through its registry key.
// Threads: any; no state.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "CPrinterQuery.h"
#include "CSpooler.h"
#include "IPv4Address.h"
#include "XStringW.h"

// The port monitor's port description, level 1 (964 bytes; mingw's headers lack it).
struct PORT_DATA_1 {
    wchar_t sztPortName[64];
    uint32_t dwVersion;
    uint32_t dwProtocol;
    uint32_t cbSize;
    uint32_t dwReserved;
    wchar_t sztHostAddress[49];
    wchar_t sztSNMPCommunity[33];
    uint32_t dwDoubleSpool;
    wchar_t sztQueue[33];
    wchar_t sztIPAddress[16];
    uint8_t Reserved[540];
    uint32_t dwPortNumber;
    uint32_t dwSNMPEnabled;
    uint32_t dwSNMPDevIndex;
};
static_assert(sizeof(PORT_DATA_1) == 964, "PORT_DATA_1 is 964 bytes");
static_assert(offsetof(PORT_DATA_1, dwVersion) == 128, "PORT_DATA_1 layout");
static_assert(offsetof(PORT_DATA_1, sztHostAddress) == 144, "PORT_DATA_1 layout");
static_assert(offsetof(PORT_DATA_1, sztSNMPCommunity) == 242, "PORT_DATA_1 layout");
static_assert(offsetof(PORT_DATA_1, dwDoubleSpool) == 308, "PORT_DATA_1 layout");
static_assert(offsetof(PORT_DATA_1, sztQueue) == 312, "PORT_DATA_1 layout");
static_assert(offsetof(PORT_DATA_1, sztIPAddress) == 378, "PORT_DATA_1 layout");
static_assert(offsetof(PORT_DATA_1, Reserved) == 410, "PORT_DATA_1 layout");
static_assert(offsetof(PORT_DATA_1, dwPortNumber) == 952, "PORT_DATA_1 layout");
static_assert(offsetof(PORT_DATA_1, dwSNMPDevIndex) == 960, "PORT_DATA_1 layout");

class CPortMonitor {
public:
    static const uint32_t kRawPort = CPrinterQuery::kDefaultTcpPort;
    static const wchar_t kPortsKey[];

    // The port of an address is named by the address's text. The description of a raw port
    // 9100 of address; false for an invalid address.
    static bool FillPortData(const IPv4Address& address, PORT_DATA_1& data);
    // Adds the port through the monitor, with its trace lines; the AddPort call's result.
    static bool AddNetPort(const IPv4Address& address);
    // What DeletePortKey did: the Ports key did not open, the port's key is still there, it
    // was deleted, or it was not there to delete (ERROR_FILE_NOT_FOUND, the Ports key's own
    // included).
    enum DeleteResult { kKeyNotOpened = -1, kKeyNotDeleted = 0, kKeyDeleted = 1, kKeyGone = 2 };
    static int DeletePortKey(const IPv4Address& address);
    // Whether the port's registry key exists. Only ERROR_FILE_NOT_FOUND says it does not;
    // any other failure of the open leaves it unknown, with that error.
    static CSpooler::Answer<bool> PortKeyExists(const IPv4Address& address);
};
