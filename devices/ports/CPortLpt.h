// Parallel port: an LPT device ("LPT1:") whose status byte decides whether the printer is
// on-line (exactly 0xD0, selected, busy and power off, is off-line), read 20 bytes at a time,
// with one NUL byte written after each second without input to keep the link busy. On the
// Windows NT family the status comes from the parallel driver's query; on the 9x family
// straight from the port's status register.
//
// Threads: the read thread runs ReadPort (status query, read, NUL byte); the caller's thread
// runs open, close and WritePort. m_hHandleLock (a Win32 mutex, XWaitLock) guards m_hPort:
// every I/O is started under it, so no thread starts I/O on a closed handle. ClosePort
// closes the handle under the lock before it joins the read thread (on Windows the close
// cancels the handle's pending I/O, as the driver's cleanup must; under wine, from another
// thread, only the close ends a pending pseudo-terminal read); the waits after a start use the I/O's own event, and
// a read thread whose wait runs out cancels its I/O and waits for the cancel before its
// buffer goes. m_nPrevStatus, m_byLastStatus, m_bQueryFailing, m_bStatusSeen and
// m_dwLastLinkCheck belong to the read thread (and to open, before it starts).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>

#include "CPortInterface.h"
#include "XStringW.h"

// What CreateFileW opens for an LPT name, or empty when the name is not "LPT" and one to
// three digits: \\.\LPT10 and above, the name itself below.
XStringW LptDevicePath(const XStringW& lptName);

class CPortLpt : public CPortInterface {
public:
    enum : uint8_t {
        LPT_STATUS_AT_START = 0x80,  // on-line: counts on a port that has no status query
        LPT_STATUS_OFFLINE = 0xD0,   // selected, busy and power off together
    };
    enum { kLptReadSize = 20, kLinkCheckIntervalMs = 1000 };

    // Comm time-outs in ms.
    struct Timeouts {
        DWORD readInterval, readPerByte, readConstant, writePerByte, writeConstant;
    };

    // Trace lines of one overlapped operation (null: none): started, pending wait begun,
    // pending wait done.
    struct IoLines {
        const wchar_t* start;
        const wchar_t* waitStart;
        const wchar_t* waitEnd;
    };

    CPortLpt();
    ~CPortLpt() override;

    bool OpenPort() override;
    void ClosePort() override;
    bool CreateDeviceOption(int portType, const XStringW& portName) override;
    int ReadPort(uint8_t* buffer, int length) override;
    int WritePort(const uint8_t* buffer, int length, int afterWriteSleepMs) override;

    bool IsWindows9x() const { return m_bWin9x; }
    const Timeouts& GetTimeouts() const { return m_Timeouts; }

protected:
    // The device seam: the parallel driver's status byte (false when the query fails) and one
    // read of at most count bytes (bytes read, 0 for none). Real calls on the port's handle
    // unless a test overrides them.
    virtual bool QueryStatusByte(uint8_t& status);
    virtual int ReadDevice(uint8_t* buffer, DWORD count);

    // On-line answer of the status byte (the read thread, and open before it starts).
    bool CheckDeviceIoControl();
    void WriteNullByte();

private:
    // Starts one overlapped operation under the handle lock and waits for it, at most waitMs
    // (INFINITE: no limit), then cancels it and waits for the cancel. Bytes moved, or -1 when
    // there is no handle or it failed (the error is kept for GetLastError).
    template <class Issue>
    int RunOverlapped(Issue issue, DWORD waitMs, const IoLines* lines);
    // One plain operation under the handle lock; the same results.
    template <class Issue>
    int RunPlain(Issue issue);
    bool HasHandle();
    uint8_t ReadStatusRegister() const;

    HANDLE m_hPort;  // under m_hHandleLock; INVALID_HANDLE_VALUE when none
    Timeouts m_Timeouts;
    uint8_t m_byLastStatus;  // read thread
    int m_nPrevStatus;       // read thread
    bool m_bWin9x;
    DWORD m_dwLinkCheckInterval;
    DWORD m_dwLastLinkCheck;  // read thread
    bool m_bQueryFailing;     // read thread: the last status query failed
    bool m_bStatusSeen;       // read thread: a query answered, or said the port has none
    HANDLE m_hHandleLock;
};
