// Port base of every device port: owns the port's stream parser and its read thread, and
// implements once for all ports the chunked write with retry, the timed read from the
// parser's data queue (or by polling), the connect-mode probe and the interruptible sleep.
// Subclasses supply the device through the virtual operations.
//
// Threads: the caller's thread (the port manager: Write, Read, open, close) and the port's
// read thread (Run -> ReadPort -> parser). The read thread hands each block to the parser
// while it holds m_hMutex; ReadQueue drains the parser's data queue of device id 0 under the
// same mutex. m_bOpen, m_bWriting and m_nStatus are written by one thread and read by the
// other without a lock (atomics). ClosePort joins the read thread before the parser goes.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "XStringW.h"
#include "XThread.h"

#include "CQVMParser.h"

class CQVMQueue;

// Port type bits.
enum {
    PORTTYPE_WIRELESS = 1,
    PORTTYPE_NETWORK = 2,
    PORTTYPE_BLUETOOTH = 4,
    PORTTYPE_BLUETOOTH_LE = 8,
    PORTTYPE_USB = 16,
    PORTTYPE_SERIAL = 32,
    PORTTYPE_PARALLEL = 64,
};

// Port status.
enum {
    PORTSTAT_INITIAL = 2000,
    PORTSTAT_ONLINE = 2001,
    PORTSTAT_OFFLINE = 2003,
};

// Connect modes.
enum {
    CONNECT_MODE_PRINTER = 0,
    CONNECT_MODE_GATEWAY = 1,
    CONNECT_MODE_DETECT = 2,
};

class CPortInterface : public XThread {
public:
    enum { kWriteChunkSize = 4096, kReadBufferSize = 4096 };

    CPortInterface();
    ~CPortInterface() override;

    int Run() override;  // one round of the read thread

    virtual void SetUsePing(bool) {}
    virtual void SetUseKeepAlive(bool) {}
    virtual void SetConnectOption(int /*connectTimeoutMs*/, int /*pingMaxRoundTripMs*/,
                                  int /*pingRetryCount*/) {}
    virtual void SetWriteTimeout(int /*writableWaitMs*/, int /*writeTimeoutMs*/) {}
    virtual void SetReadTimeout(int /*ms*/) {}
    virtual void SetSwitchDeviceState(bool) {}
    virtual void SetHandshake(int) {}
    virtual void SetCheckModemLine(bool /*watchCts*/, bool /*watchDsr*/) {}
    virtual bool OpenPort();
    virtual void ClosePort();
    virtual bool CreateDeviceOption(int portType, const XStringW& portName);
    virtual int ReadPort(uint8_t* buffer, int length);
    virtual int ReadPortAvailable();
    // Bytes written; 0: nothing could be written yet (try again later); -1: failure.
    virtual int WritePort(const uint8_t* buffer, int length, int afterWriteSleepMs);
    // Longest time Write keeps retrying a chunk that the device answers with 0.
    virtual DWORD GetWriteStallTimeout() const { return m_dwWriteStallTimeoutMs; }

    int Write(const uint8_t* buffer, int length);
    int Read(CQVMQueue& queue, int length, int timeoutMs);
    int ReadQueue(CQVMQueue& queue, int length, int timeoutMs);
    int ReadResponse(uint8_t response[6]);
    void CheckConnectionMode();
    void SetParserUseDevice(bool inUse);
    bool IsConnected() const;
    void StartReadThread();
    void StopReadThread();
    bool SleepInterruptible(DWORD ms);

    // Settings kept by the manager.
    int m_nPortType;
    int m_nPortId;
    int m_nCreateCount;
    int m_nOpenCount;
    XStringW m_physicalPortName;  // what the device is opened by; set by CreateDeviceOption
    XStringW m_portName;          // the name the port was created with
    DWORD m_dwWriteChunkSize;
    std::atomic<bool> m_bOpen;   // the device is open
    std::atomic<int> m_nStatus;  // PORT_STATUS_*
    DWORD m_dwReadInterval;      // ms between two read rounds; set by the subclass
    bool m_bUseReadThread;
    bool m_bUseOverlappedIO;
    bool m_bUseWriteNullByte;
    int m_nDefaultWriteSleepMs;             // pause after a write whose caller passed 0
    std::atomic<bool> m_bWriting;           // true while Write runs (caller's thread writes it)
    int m_nConnectMode;                     // CONNECT_MODE_*
    HANDLE m_hMutex;                        // guards the parser's data queues
    std::unique_ptr<CQVMParser> m_pParser;  // created by OpenPort, deleted by ClosePort
    DWORD m_dwWriteStallTimeoutMs;

    CQVMParser* GetParser() const { return m_pParser.get(); }
    int GetStatus() const { return m_nStatus; }

protected:
    // Sets the status and reports it to the parser's power-status receivers.
    void ReportLinkStatus(int status);
    void SleepAfterWrite(int afterWriteSleepMs);
    std::unique_ptr<CQVMParser> CreateParser(int connectMode);
    // Replaces the parser under the port mutex (the old one goes with it); operation names
    // the step in a lock time-out report.
    void ReplaceParser(std::unique_ptr<CQVMParser> parser, const char* operation);

private:
    CPortInterface(const CPortInterface&) = delete;
    CPortInterface& operator=(const CPortInterface&) = delete;
};
