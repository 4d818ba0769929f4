// Network port: raw TCP to a printer (port 9100 unless the name says otherwise), watched from
// the read thread by ICMP echo, TCP keep-alive, the peer's FIN (FD_CLOSE) and a one-byte NUL
// link check when the line is idle; the read thread reconnects on its own after a loss.
//
// Threads: the read thread runs ReadPort (ping, reconnect, receive, NUL check) and is the only
// thread that replaces the socket while the port is open; the caller's thread runs WritePort
// (through CPortInterface::Write), open and close. m_SocketLock guards m_socket, m_hCloseEvent
// and m_nSocketGeneration: the read thread takes it to close or install a socket (and for the
// NUL byte), the writer for every use of the socket, never across a wait. ClosePort stops and
// joins the read thread before it closes the socket. m_bIsAlive, m_bReconnect and
// m_bPeerClosed are atomics written by either thread.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>

#include "CPortInterface.h"
#include "CQVMUdpScanner.h"
#include "XStringW.h"

// Splits "a.b.c.d" or "a.b.c.d:port" into the address text and the TCP port (9100 when left
// out). False, with the address emptied, for anything else: an empty name, a port that is
// not decimal digits, 0 or above 65535, or an address that is not a dotted IPv4 address.
bool ParseNetOption(const XStringW& portName, XStringW& address, int& tcpPort);

// One ICMP echo at a time.
class CIcmpHelper {
public:
    enum { kEchoTimeoutMs = 2000 };
    CIcmpHelper();
    virtual ~CIcmpHelper();
    // Round trip in ms of one echo to the address, or -1.
    int Ping(const XStringW& address);
    int SendEcho(const char* address);

    XStringW m_address;  // address of the last echo

private:
    bool m_bStarted;
};

class CPortNet : public CPortInterface {
public:
    enum { kDefaultTcpPort = 9100 };

    CPortNet();
    ~CPortNet() override;

    void SetUsePing(bool flag) override { m_bUsePing = flag; }
    void SetUseKeepAlive(bool flag) override { m_bUseKeepAlive = flag; }
    void SetConnectOption(int connectTimeoutMs, int pingMaxRoundTripMs,
                          int pingRetryCount) override;
    void SetWriteTimeout(int writableWaitMs, int writeTimeoutMs) override;
    void SetReadTimeout(int ms) override { m_nReadTimeoutMs = ms; }
    bool OpenPort() override;
    void ClosePort() override;
    bool CreateDeviceOption(int portType, const XStringW& portName) override;
    int ReadPort(uint8_t* buffer, int length) override;
    int ReadPortAvailable() override;
    int WritePort(const uint8_t* buffer, int length, int afterWriteSleepMs) override;
    DWORD GetWriteStallTimeout() const override { return static_cast<DWORD>(m_nWriteTimeoutMs); }

    // Intervals the read thread keeps (tests shorten them).
    void SetPingInterval(DWORD ms) { m_dwPingInterval = ms; }
    void SetLinkCheckInterval(DWORD ms) { m_dwLinkCheckInterval = ms; }

    // Notes the peer's close as if its FD_CLOSE had come: Windows may tell the close while
    // data is still unread, wine only once it is read. Tests only.
    void NotePeerClosed() { m_bPeerClosed = true; }

    int GetTcpPort() const { return m_nTcpPort; }
    bool IsAlive() const { return m_bIsAlive; }

private:
    bool ConnectSocket(SOCKET* outSocket, WSAEVENT* outCloseEvent);
    void InstallSocket(SOCKET s, WSAEVENT closeEvent);
    void CloseSocket(bool graceful);
    static void CloseSocketHandles(SOCKET s, WSAEVENT closeEvent, bool graceful, int traceId);
    bool ReceiveFINPacket();
    bool SetSOLinger(SOCKET s);
    bool SetNonBlockingSocket(SOCKET s);
    bool SetKeepAlive(SOCKET s, bool on);
    bool SetTcpNoDelay(SOCKET s);
    bool AddFDCloseEventSelect(SOCKET s, WSAEVENT* outEvent);
    bool CheckWriteFD(SOCKET s, int timeoutMs);
    bool WriteNullByte();
    void ReportOffline();
    bool ReconnectRound();
    // Writer side: notes an FD_CLOSE the write wait saw and gives FD_CLOSE back to the close
    // event (selecting FD_WRITE on the socket replaced that selection).
    void EndWriteWait(SOCKET s, unsigned generation, WSAEVENT writeEvent);

    SOCKET m_socket;  // under m_SocketLock
    int m_nTcpPort;
    std::atomic<bool> m_bIsAlive;
    std::atomic<bool> m_bReconnect;
    WSAEVENT m_hCloseEvent;    // under m_SocketLock; FD_CLOSE of m_socket
    CQVMUdpScanner m_Scanner;  // only its background stop is used
    bool m_bUsePing;
    bool m_bUseKeepAlive;
    int m_nPingRetryCount;
    int m_nPingMaxRoundTripMs;
    int m_nConnectTimeoutMs;
    int m_nReadTimeoutMs;
    DWORD m_dwPingInterval;
    DWORD m_dwLastPingTime;  // read thread
    DWORD m_dwLinkCheckInterval;
    DWORD m_dwLastLinkCheckTime;  // read thread
    int m_nWritableWaitMs;
    int m_nWriteTimeoutMs;

    CRITICAL_SECTION m_SocketLock;
    unsigned m_nSocketGeneration;     // under m_SocketLock; grows with every socket change
    std::atomic<bool> m_bPeerClosed;  // FIN seen outside ReceiveFINPacket (write wait, recv 0)
    bool m_bWsaStarted;
};
