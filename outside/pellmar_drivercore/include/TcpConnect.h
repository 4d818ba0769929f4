// TcpConnect: the one connect of the framework's TCP sockets (the spooler's jobs and queries,
// the port monitor's printer port), with a time limit. Winsock reports a non-blocking connect
// that failed in the exception set of select, not the write set: so a refused or unreachable
// address ends the wait at once, as what it is, and only an address that stays silent waits
// the whole limit.
#pragma once

#include "PellmarCoreApi.h"

#include <cstdint>

struct sockaddr;

enum class ConnectResult {
    Connected,
    Refused,      // the host answered: nobody listens on that port
    Unreachable,  // no route to the host or its network
    TimedOut,     // no answer within the limit
    Cancelled,    // the cancel event was set while waiting
    Failed,       // any other error
};

// Connects socket s (a SOCKET; non-blocking from then on) to address within waitMs. A cancel
// event (a HANDLE, or null) ends the wait once it is set. error gets the Winsock error of a
// connect that did not succeed (WSAETIMEDOUT for silence), 0 otherwise.
PELLMAR_CORE_API ConnectResult ConnectWithin(uintptr_t s, const sockaddr* address,
                                             int addressLength, uint32_t waitMs, void* cancel,
                                             int& error);

// "connected", "refused", "unreachable", "no answer", "cancelled" or "failed".
PELLMAR_CORE_API const wchar_t* ConnectResultText(ConnectResult result);
