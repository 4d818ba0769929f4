// USB port: talks to a printer through the device path of its USB or HID interface with
// plain file reads and writes, overlapped (shared open) or blocking (exclusive open). Its
// observer (CUsbObserver) watches the path while the port is open and closes or reopens the
// handle as the device goes and comes back: status 2003 off-line, 2001 on-line.
//
// Threads: the caller's thread (open, close, WritePort), the read thread (ReadPort) and the
// observer thread (ChangeConnectState, with the observer's mutex held). The handle lives in
// m_handle (CSharedPortHandle): every I/O holds a use of it, a close cancels every thread's
// pending I/O and the last use closes it, so no thread works on a closed handle. A failing
// write reopens on the caller's thread. Lock order: observer mutex, then m_handle's lock,
// then the port mutex; ClosePort and the destructor take the observer's mutex with no other
// lock held. m_nStatus and m_bOpen are atomics of the base.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "CPortInterface.h"
#include "CRegistUsb.h"
#include "CSharedPortHandle.h"
#include "CUsbObserver.h"
#include "XStringW.h"

class CPortUsb : public CPortInterface {
public:
    enum {
        kIntervalReadMs = 100,     // pause between two rounds of the read thread
        kReadBytes = 4096,         // most one read asks the device for
        kReadWaitMs = 2000,        // an overlapped read is cancelled after this
        kWritePollMs = 5,          // a pending write is looked at this often
        kWriteWaitPerByteMs = 50,  // a pending write may take length x this
        kWriteWaitBaseMs = 5000,   // ... + this, before it is cancelled
        kCloseCancelMs = 20,       // a close cancels a blocking read again this often
    };

    // CreateFileW, unless a test puts in a device that enumerates but will not open.
    typedef CRegistUsb::OpenDeviceFn OpenDeviceFn;
    // Null restores CreateFileW.
    static void SetOpenDevice(OpenDeviceFn open);

    CPortUsb();
    ~CPortUsb() override;  // ends observation first, then closes the handle

    bool OpenPort() override;
    void ClosePort() override;
    bool CreateDeviceOption(int portType, const XStringW& portName) override;
    // At most min(length, 4096) bytes.
    int ReadPort(uint8_t* buffer, int length) override;
    int WritePort(const uint8_t* buffer, int length, int afterWriteSleepMs) override;

    bool OpenPortUSB();
    // The observer's callback: true when the port took the change.
    static bool UsbConnectCallback(bool connected, void* context);
    bool ChangeConnectState(bool connected);

    bool HasDeviceHandle() { return m_handle.Has(); }
    CUsbObserver& GetObserver() { return m_observer; }

private:
    int ReadPortOverlapped(uint8_t* buffer, int length);
    int ReadPortNonOverlapped(uint8_t* buffer, int length);
    // The overlapped write; false with the system's error, and timedOut when it never
    // completed and was cancelled.
    bool WriteOverlapped(HANDLE h, const uint8_t* buffer, int length, DWORD& written, DWORD& error,
                         bool& timedOut);
    // Retires the handle and opens the path again; the status follows the outcome.
    void ReopenAfterWriteFailure(DWORD error);

    CSharedPortHandle m_handle;
    CUsbObserver m_observer;  // last member: its thread ends before the rest goes
};
