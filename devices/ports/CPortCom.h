// Serial and Bluetooth port: a COM device opened for overlapped I/O with line settings from
// the port name ("COM5:9600:8:N:0:N"); the modem lines decide whether the printer is on-line.
// A Bluetooth port (type 4) closes its device when the lines drop (once no job runs: a job
// waits for a busy printer within its write time-out) and the read thread opens
// it again, switching the device off and on through the device manager (or the outside
// program "Quendril.exe" in a 32-bit process on 64-bit Windows) when that is asked for.
//
// Threads: the read thread runs ReadPort, including the Bluetooth close and reopen; the
// caller's thread runs WritePort (through CPortInterface::Write), open and close. The handle
// lives in m_handle (CSharedPortHandle) and is never used bare: each I/O holds a use of it.
// A thread that retires the handle (ClosePort, the Bluetooth drop) purges it so pending I/O
// ends, and the last user closes it: no thread ever uses a closed or reused handle, and a
// write that loses the handle returns -1. Lines off on a serial port (a busy printer)
// purge nothing: a pending write waits within the comm write time-out, and one that runs
// out reports the bytes it sent, -1 for none. m_bReopen and m_dwLastModemStatus belong to the
// read thread (and to open, before the thread starts); the close mark of m_handle stops a
// reopen that races with ClosePort.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "CPortInterface.h"
#include "CSharedPortHandle.h"
#include "XStringW.h"

// Line settings of a COM port.
enum {
    COM_PARITY_NONE = 0,
    COM_PARITY_ODD = 1,
    COM_PARITY_EVEN = 2,
    COM_PARITY_MARK = 3,
    COM_PARITY_SPACE = 4,
};
enum { COM_STOPBITS_ONE = 0, COM_STOPBITS_ONE5 = 1, COM_STOPBITS_TWO = 2 };
enum { COM_FLOW_HARDWARE = 0, COM_FLOW_XONXOFF = 1, COM_FLOW_NONE = 2 };
// Hardware handshake kinds (flow control 0).
enum { COM_HANDSHAKE_BOTH = 0, COM_HANDSHAKE_DTRDSR = 1, COM_HANDSHAKE_RTSCTS = 2 };

// "COMn" and up to five ":" fields: baud rate, data bits, parity, stop bits, flow control.
// Empty fields are left out (so later ones move forward); absent fields leave the outputs
// unchanged; with seven fields or more the flow field is not read.
bool ParseSerialOption(const XStringW& portName, XStringW& comName, DWORD& baudRate, int& dataBits,
                       int& parity, int& stopBits, int& flowControl);
// What CreateFileW opens for a COM name, or empty when the name is not "COM" and one to three
// digits: \\.\COM10 and above, the name itself below.
XStringW ComDevicePath(const XStringW& comName);

class CPortCom : public CPortInterface {
public:
    // The comm calls a pseudo-terminal cannot answer (modem lines, the XOFF hold flag, the
    // settings handed to the driver, purges) and the Wow64 question: the real calls unless a
    // test puts its own in.
    struct CommSeam {
        BOOL(WINAPI* getModemStatus)(HANDLE port, LPDWORD status);
        BOOL(WINAPI* clearError)(HANDLE port, LPDWORD errors, LPCOMSTAT status);
        BOOL(WINAPI* setState)(HANDLE port, LPDCB dcb);
        BOOL(WINAPI* purge)(HANDLE port, DWORD flags);
        bool (*isWow64)();
    };
    // Null restores the real calls.
    static void SetCommSeam(const CommSeam* seam);

    // Comm time-outs in ms.
    struct Timeouts {
        DWORD readInterval, readPerByte, readConstant, writePerByte, writeConstant;
    };

    CPortCom();
    ~CPortCom() override;

    void SetSwitchDeviceState(bool flag) override { m_bSwitchDeviceState = flag; }
    void SetHandshake(int kind) override;
    void SetCheckModemLine(bool watchCts, bool watchDsr) override;
    bool OpenPort() override;
    void ClosePort() override;
    bool CreateDeviceOption(int portType, const XStringW& portName) override;
    int ReadPort(uint8_t* buffer, int length) override;
    int WritePort(const uint8_t* buffer, int length, int afterWriteSleepMs) override;

    DWORD GetBaudRate() const { return m_dwBaudRate; }
    int GetDataBits() const { return m_nDataBits; }
    int GetParity() const { return m_nParity; }
    int GetStopBits() const { return m_nStopBits; }
    int GetFlowControl() const { return m_nFlowControl; }
    int GetHandshake() const { return m_nHandshake; }
    int GetBluetoothStack() const { return m_nBluetoothStack; }
    bool WatchesCts() const { return m_bWatchCts; }
    bool WatchesDsr() const { return m_bWatchDsr; }
    const Timeouts& GetTimeouts() const { return m_Timeouts; }

private:
    bool OpenPortSerial(bool bluetoothRetry);
    bool OpenPortBluetooth();
    bool SwitchDeviceState();
    void ApplyLineSettings(DCB& dcb);
    bool CheckModemStatus(HANDLE port);
    bool WaitModemStatus(HANDLE port);
    int BytesToRead(HANDLE port, int length);
    int WaitCommEventCount(HANDLE port);
    int ReadDevice(HANDLE port, uint8_t* buffer, DWORD count);
    const wchar_t* KindText() const;

    // Takes the handle away from every thread (purged, so their I/O ends); the last user
    // closes it.
    void RetireHandle();

    CSharedPortHandle m_handle;
    Timeouts m_Timeouts;
    DWORD m_dwBaudRate;
    int m_nDataBits;
    int m_nParity;
    int m_nStopBits;
    int m_nFlowControl;
    int m_nHandshake;
    bool m_bReopen;  // read thread
    int m_nBluetoothStack;
    DWORD m_dwLastModemStatus;  // read thread (open before it)
    bool m_bSwitchDeviceState;
    bool m_bWatchCts;
    bool m_bWatchDsr;
    int m_nPrevStatus;  // read thread
};
