// TcpConnect: a non-blocking connect waited for in the write set (done) and the exception
// set (failed) of select.
#include "TcpConnect.h"

#include <winsock2.h>
#include <windows.h>

namespace {
const uint32_t kCancelSliceMs = 50;  // how often a waiting connect looks at its cancel event

ConnectResult FromError(int error) {
    switch (error) {
    case 0:
        return ConnectResult::Connected;
    case WSAECONNREFUSED:
        return ConnectResult::Refused;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAENETDOWN:
    case WSAEHOSTDOWN:
    case WSAEADDRNOTAVAIL:
        return ConnectResult::Unreachable;
    case WSAETIMEDOUT:
        return ConnectResult::TimedOut;
    default:
        return ConnectResult::Failed;
    }
}

int PendingError(SOCKET s) {
    int error = 0;
    int length = sizeof(error);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return WSAGetLastError();
    return error;
}
}  // namespace

ConnectResult ConnectWithin(uintptr_t handle, const sockaddr* address, int addressLength,
                            uint32_t waitMs, void* cancel, int& error) {
    const SOCKET s = static_cast<SOCKET>(handle);
    error = 0;
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        error = WSAGetLastError();
        return ConnectResult::Failed;
    }
    if (connect(s, address, addressLength) == 0)
        return ConnectResult::Connected;
    error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK)
        return FromError(error);
    error = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        if (cancel && WaitForSingleObject(static_cast<HANDLE>(cancel), 0) == WAIT_OBJECT_0) {
            error = WSAEINTR;
            return ConnectResult::Cancelled;
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= waitMs) {
            error = WSAETIMEDOUT;
            return ConnectResult::TimedOut;
        }
        uint32_t slice = waitMs - elapsed;
        if (cancel && slice > kCancelSliceMs)
            slice = kCancelSliceMs;
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval tv{static_cast<long>(slice / 1000), static_cast<long>((slice % 1000) * 1000)};
        const int ready = select(0, nullptr, &writable, &failed, &tv);
        if (ready == SOCKET_ERROR) {
            error = WSAGetLastError();
            return ConnectResult::Failed;
        }
        if (ready == 0)
            continue;
        error = PendingError(s);
        // A failed connect without a reason of its own is a failure all the same.
        if (FD_ISSET(s, &failed) && error == 0)
            error = WSAENOTCONN;
        return FromError(error);
    }
}

const wchar_t* ConnectResultText(ConnectResult result) {
    switch (result) {
    case ConnectResult::Connected:
        return L"connected";
    case ConnectResult::Refused:
        return L"refused";
    case ConnectResult::Unreachable:
        return L"unreachable";
    case ConnectResult::TimedOut:
        return L"no answer";
    case ConnectResult::Cancelled:
        return L"cancelled";
    case ConnectResult::Failed:
        break;
    }
    return L"failed";
}
