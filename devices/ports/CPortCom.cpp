// Serial and Bluetooth port (see CPortCom.h).
#include "CPortCom.h"

#include <algorithm>
#include <vector>

#include "CDevManHelper.h"
#include "CWinHelper.h"
#include "PortDeviceName.h"
#include "XReleaseLock.h"
#include "XStringWList.h"
#include "XTrace.h"

namespace {

const DWORD kReadIntervalMs = 100;
const DWORD kDefaultBaudRate = 115200;
const int kDefaultDataBits = 8;
const int kMinDataBits = 5;
const int kMaxDataBits = 8;
const int kMaxParity = COM_PARITY_SPACE;
const int kMaxStopBits = COM_STOPBITS_TWO;
const int kMaxFlowControl = COM_FLOW_NONE;
const int kFlowFieldCount = 6;  // the flow field is read only when the name has six fields

// Comm time-outs (ms): plain, and with a hardware handshake kind.
const CPortCom::Timeouts kPlainTimeouts = {2, 0, 50, 10, 5000};
const CPortCom::Timeouts kHandshakeTimeouts = {10, 10, 100, 10, 20000};

// Output flow control and line control by hardware handshake kind, and without hardware flow.
struct LineControl {
    BOOL ctsFlow, dsrFlow;
    DWORD dtrControl, rtsControl;
    bool handshakeTimeouts;
};
const LineControl kHandshakes[] = {
    {TRUE, TRUE, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, false},      // both lines
    {FALSE, TRUE, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_DISABLE, true},  // DTR/DSR
    {TRUE, FALSE, DTR_CONTROL_DISABLE, RTS_CONTROL_HANDSHAKE, true},  // RTS/CTS
};
const int kHandshakeKinds = sizeof(kHandshakes) / sizeof(kHandshakes[0]);
const LineControl kNoHardwareFlow = {FALSE, FALSE, DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, false};

const DWORD kQueueSize = CPortInterface::kWriteChunkSize;
const DWORD kAfterOpenSleepMs = 50;
const DWORD kModemPollMs = 100;
const DWORD kModemWaitMs = 5000;
const DWORD kRetrySuccessSleepMs = 1000;
const DWORD kNoDeviceSleepMs = 2000;
const DWORD kStateNotEnabledSleepMs = 500;
const int kBluetoothReadCount = 512;
// The IVT stack is read after a comm event; a round waits this long for one.
const DWORD kCommEventWaitMs = 500;
const DWORD kCommEventMask = EV_RXCHAR;

const DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

const wchar_t kQuendrilProgram[] = L"Quendril.exe";

bool RealIsWow64() {
    return CWinHelper::IsWow64();
}
const CPortCom::CommSeam kRealComm = {GetCommModemStatus, ClearCommError, SetCommState, PurgeComm,
                                      RealIsWow64};
const CPortCom::CommSeam* g_comm = &kRealComm;

// A number from lo to hi, else -1.
int NumberIn(const XStringW& field, int lo, int hi) {
    const int n = field.ToInt();
    return n >= lo && n <= hi ? n : -1;
}

struct NamedValue {
    const wchar_t* name;
    int value;
};
const NamedValue kParityNames[] = {
    {L"N", COM_PARITY_NONE},      {L"NONE", COM_PARITY_NONE}, {L"O", COM_PARITY_ODD},
    {L"ODD", COM_PARITY_ODD},     {L"E", COM_PARITY_EVEN},    {L"EVEN", COM_PARITY_EVEN},
    {L"M", COM_PARITY_MARK},      {L"MARK", COM_PARITY_MARK}, {L"S", COM_PARITY_SPACE},
    {L"SPACE", COM_PARITY_SPACE},
};
const NamedValue kFlowNames[] = {
    {L"H", COM_FLOW_HARDWARE}, {L"HARDWARE", COM_FLOW_HARDWARE},
    {L"D", COM_FLOW_HARDWARE}, {L"DTR/DSR", COM_FLOW_HARDWARE},
    {L"R", COM_FLOW_HARDWARE}, {L"RTS/CTS", COM_FLOW_HARDWARE},
    {L"S", COM_FLOW_XONXOFF},  {L"SOFTWARE", COM_FLOW_XONXOFF},
    {L"X", COM_FLOW_XONXOFF},  {L"XON/XOFF", COM_FLOW_XONXOFF},
    {L"N", COM_FLOW_NONE},     {L"NONE", COM_FLOW_NONE},
};

// A name of the table (the field is upper-cased already), or a number up to hi; else -1.
template <size_t N>
int NamedOrNumber(const XStringW& field, const NamedValue (&names)[N], int hi) {
    for (const NamedValue& n : names) {
        if (field == n.name)
            return n.value;
    }
    return NumberIn(field, 0, hi);
}

}  // namespace

bool ParseSerialOption(const XStringW& portName, XStringW& comName, DWORD& baudRate, int& dataBits,
                       int& parity, int& stopBits, int& flowControl) {
    if (!portName.HasText())
        return false;
    const XStringW name = UpperAscii(portName);
    if (name.Left(3) != L"COM")
        return false;
    XStringWList fields;
    name.Split(fields, L":", true);
    const int count = fields.GetCount();
    if (count < 1)
        return false;
    // Outputs change only when the whole name is valid.
    DWORD baud = baudRate;
    int data = dataBits, par = parity, stop = stopBits, flow = flowControl;
    if (count >= 2) {
        const int n = fields.GetAt(1).ToInt();
        if (n <= 0)
            return false;
        baud = static_cast<DWORD>(n);
    }
    if (count >= 3 && (data = NumberIn(fields.GetAt(2), kMinDataBits, kMaxDataBits)) < 0)
        return false;
    if (count >= 4 && (par = NamedOrNumber(fields.GetAt(3), kParityNames, kMaxParity)) < 0)
        return false;
    if (count >= 5 && (stop = NumberIn(fields.GetAt(4), 0, kMaxStopBits)) < 0)
        return false;
    if (count == kFlowFieldCount &&
        (flow = NamedOrNumber(fields.GetAt(5), kFlowNames, kMaxFlowControl)) < 0)
        return false;
    comName = fields.GetAt(0);
    baudRate = baud;
    dataBits = data;
    parity = par;
    stopBits = stop;
    flowControl = flow;
    return true;
}

XStringW ComDevicePath(const XStringW& comName) {
    return PortDevicePath(comName, L"COM");
}

void CPortCom::SetCommSeam(const CommSeam* seam) {
    g_comm = seam ? seam : &kRealComm;
}

CPortCom::CPortCom()
    : m_Timeouts(kPlainTimeouts), m_dwBaudRate(kDefaultBaudRate), m_nDataBits(kDefaultDataBits),
      m_nParity(COM_PARITY_NONE), m_nStopBits(COM_STOPBITS_ONE), m_nFlowControl(COM_FLOW_HARDWARE),
      m_nHandshake(COM_HANDSHAKE_BOTH), m_bReopen(false), m_nBluetoothStack(BTSTACK_OTHER),
      m_dwLastModemStatus(0), m_bSwitchDeviceState(false), m_bWatchCts(true), m_bWatchDsr(true),
      m_nPrevStatus(PORTSTAT_INITIAL) {
    m_dwReadInterval = kReadIntervalMs;
}

CPortCom::~CPortCom() = default;

void CPortCom::RetireHandle() {
    m_handle.Retire([](HANDLE h) { g_comm->purge(h, kPurgeAll); });
}

void CPortCom::SetHandshake(int kind) {
    m_nHandshake = kind;
    if (kind == COM_HANDSHAKE_DTRDSR)
        SetCheckModemLine(false, true);
    else if (kind == COM_HANDSHAKE_RTSCTS)
        SetCheckModemLine(true, false);
}

void CPortCom::SetCheckModemLine(bool watchCts, bool watchDsr) {
    m_bWatchCts = watchCts;
    m_bWatchDsr = watchDsr;
}

const wchar_t* CPortCom::KindText() const {
    if (m_nPortType == PORTTYPE_BLUETOOTH)
        return L"Bluetooth";
    if (m_nPortType == PORTTYPE_BLUETOOTH_LE)
        return L"BLE";
    return L"Serial";
}

bool CPortCom::CreateDeviceOption(int portType, const XStringW& portName) {
    XStringW comName;
    DWORD baud = m_dwBaudRate;
    int data = m_nDataBits, parity = m_nParity, stop = m_nStopBits, flow = m_nFlowControl;
    if (!ParseSerialOption(portName, comName, baud, data, parity, stop, flow) ||
        !ComDevicePath(comName).HasText()) {
        XTRACE_ERROR_ID(m_nPortId, CPortCom, L"Invalid port name : %@", &portName);
        m_physicalPortName.Empty();
        return false;
    }
    m_physicalPortName = comName;
    m_dwBaudRate = baud;
    m_nDataBits = data;
    m_nParity = parity;
    m_nStopBits = stop;
    m_nFlowControl = flow;
    m_Timeouts = kPlainTimeouts;
    if (portType == PORTTYPE_BLUETOOTH) {
        // A Bluetooth link takes the line settings of its profile, whatever the name says.
        m_nParity = COM_PARITY_NONE;
        m_nStopBits = COM_STOPBITS_ONE;
        m_nFlowControl = COM_FLOW_HARDWARE;
        m_nDataBits = kDefaultDataBits;
        XStringW message;
        m_nBluetoothStack = CDevManHelper::GetBluetoothStack(comName, message);
    }
    return true;
}

bool CPortCom::OpenPort() {
    m_handle.SetClosed(false);
    if (!CPortInterface::OpenPort())
        return false;
    if (!OpenPortSerial(false))
        return false;
    StartReadThread();
    CheckConnectionMode();
    return true;
}

void CPortCom::ClosePort() {
    m_bOpen = false;
    m_handle.SetClosed(true);
    if (m_handle.Has()) {
        XTRACE_DEBUG_ID(m_nPortId, CPortCom, L"call PurgeComm and CancelIo");
        RetireHandle();
    }
    XTRACE_INFO_ID(m_nPortId, CPortCom, L"-Success");
    CPortInterface::ClosePort();
}

bool CPortCom::OpenPortSerial(bool bluetoothRetry) {
    const XStringW kind(KindText());
    if (m_handle.Has())
        return m_bOpen;
    const XStringW path = ComDevicePath(m_physicalPortName);
    if (!path.HasText())
        return false;
    const DWORD flags = m_bUseOverlappedIO ? FILE_FLAG_OVERLAPPED : 0;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           flags, nullptr);
    const DWORD openError = GetLastError();
    Sleep(kAfterOpenSleepMs);
    if (h == INVALID_HANDLE_VALUE) {
        XTRACE_ERROR_ID(m_nPortId, CPortCom,
                        L"-(%@) : port is INVALID_HANDLE_VALUE, GetLastError(%d)", &kind,
                        static_cast<int>(openError));
        if (m_nPortType == PORTTYPE_BLUETOOTH && openError == ERROR_FILE_NOT_FOUND &&
            !bluetoothRetry) {
            XTRACE_ERROR_ID(m_nPortId, CPortCom, L"Call OpenPortBluetooth in OpenPort");
            return OpenPortBluetooth();
        }
        return false;
    }
    if (!m_handle.Install(h))
        return false;  // closed meanwhile
    CSharedPortHandle::Use use(m_handle);
    if (use.get() != h)
        return false;

    DCB dcb = {};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(h, &dcb)) {
        XTRACE_ERROR_ID(m_nPortId, CPortCom, L"-(%@) : fail to GetCommState, GetLastError(%d)",
                        &kind, static_cast<int>(GetLastError()));
        return false;
    }
    ApplyLineSettings(dcb);
    if (!g_comm->setState(h, &dcb)) {
        XTRACE_ERROR_ID(m_nPortId, CPortCom, L"-(%@) : fail to SetCommState=%d", &kind,
                        static_cast<int>(GetLastError()));
        return false;
    }
    COMMTIMEOUTS timeouts = {m_Timeouts.readInterval, m_Timeouts.readPerByte,
                             m_Timeouts.readConstant, m_Timeouts.writePerByte,
                             m_Timeouts.writeConstant};
    if (!SetCommTimeouts(h, &timeouts)) {
        XTRACE_ERROR_ID(m_nPortId, CPortCom, L"-(%@) : fail to SetCommTimeouts=%d", &kind,
                        static_cast<int>(GetLastError()));
        return false;
    }
    if (!SetupComm(h, kQueueSize, m_dwWriteChunkSize)) {
        XTRACE_ERROR_ID(m_nPortId, CPortCom, L"-(%@) : fail to SetupComm", &kind);
        return false;
    }
    g_comm->purge(h, kPurgeAll);

    const bool lines = m_nPortType == PORTTYPE_BLUETOOTH ? WaitModemStatus(h) : CheckModemStatus(h);
    if (!lines)
        return false;
    if (!m_handle.MarkOpen(h, m_bOpen))
        return false;
    m_nStatus = PORTSTAT_ONLINE;
    XTRACE_INFO_ID(m_nPortId, CPortCom, L"-(%@) success", &kind);
    return true;
}

void CPortCom::ApplyLineSettings(DCB& dcb) {
    dcb.BaudRate = m_dwBaudRate;
    dcb.ByteSize = static_cast<BYTE>(m_nDataBits);
    dcb.fDsrSensitivity = FALSE;
    const LineControl* lines = &kNoHardwareFlow;
    if (m_nFlowControl == COM_FLOW_HARDWARE) {
        // A handshake kind of no meaning keeps the device's own settings.
        lines = m_nHandshake >= 0 && m_nHandshake < kHandshakeKinds ? &kHandshakes[m_nHandshake]
                                                                    : nullptr;
    }
    if (lines) {
        dcb.fOutxCtsFlow = lines->ctsFlow;
        dcb.fOutxDsrFlow = lines->dsrFlow;
        dcb.fDtrControl = lines->dtrControl;
        dcb.fRtsControl = lines->rtsControl;
        if (lines->handshakeTimeouts)
            m_Timeouts = kHandshakeTimeouts;
    }
    dcb.fParity = m_nParity != COM_PARITY_NONE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fNull = FALSE;
    dcb.Parity = static_cast<BYTE>(m_nParity);
    dcb.StopBits = static_cast<BYTE>(m_nStopBits);
    dcb.fOutX = dcb.fInX = m_nFlowControl == COM_FLOW_XONXOFF;
    if (m_nFlowControl == COM_FLOW_HARDWARE) {
        XTRACE_INFO_ID(m_nPortId, CPortCom, L"flowControl DTR/DSR");
    } else if (m_nFlowControl == COM_FLOW_XONXOFF) {
        XTRACE_INFO_ID(m_nPortId, CPortCom, L"flowControl Xon/Xoff");
    } else {
        XTRACE_INFO_ID(m_nPortId, CPortCom, L"flowControl is None");
    }
}

bool CPortCom::OpenPortBluetooth() {
    if (m_bSwitchDeviceState && CWinHelper::GetOSVersionCode() >= CWinHelper::OS_WIN8) {
        if (!SwitchDeviceState())
            return false;
    }
    return OpenPortSerial(true);
}

bool CPortCom::SwitchDeviceState() {
    XTRACE_INFO_ID(m_nPortId, CPortCom, L"Switching Device State");
    const CString text(m_physicalPortName.c_str());
    const int state = CDevManHelper::IsDeviceStarted(text);
    const bool started = state == CDevManHelper::DEVICE_STARTED;
    if (!g_comm->isWow64()) {
        // A started device is switched off, any other on.
        CDevManHelper::SetUsage(m_physicalPortName, !started);
    } else {
        const XStringW folder = CWinHelper::GetModuleFolder();
        XStringW program;
        program.Format(L"%@\\%s", &folder, kQuendrilProgram);
        if (CWinHelper::FileExists(program, false)) {
            XStringW parameters;
            parameters.Format(L"%@ %d", &m_physicalPortName, started ? 0 : 1);
            // Only the state read afterwards decides; the program's exit code does not.
            CWinHelper::RunElevated(folder, program, parameters);
        } else {
            XTRACE_ERROR_ID(m_nPortId, CPortCom,
                            L"Wow64 Process, but no exist Quendril execute file.");
        }
    }
    const int after = CDevManHelper::IsDeviceStarted(text);
    if (after != CDevManHelper::DEVICE_STARTED) {
        XTRACE_ERROR_ID(m_nPortId, CPortCom, L"-OpenPortBluetooth:Comport state is not enable(%d)",
                        after);
        Sleep(kStateNotEnabledSleepMs);
        return false;
    }
    return true;
}

bool CPortCom::CheckModemStatus(HANDLE port) {
    switch (m_nFlowControl) {
    case COM_FLOW_HARDWARE: {
        DWORD mask = 0;
        if (!g_comm->getModemStatus(port, &mask)) {
            XTRACE_ERROR_ID(m_nPortId, CPortCom, L"fail GetCommModemStatus, GetLastError(%d)",
                            static_cast<int>(GetLastError()));
            return false;
        }
        if (mask != m_dwLastModemStatus) {
            XTRACE_DEBUG_ID(m_nPortId, CPortCom, L"change GetCommModemStatus : dwMask=%d",
                            static_cast<int>(mask));
            m_dwLastModemStatus = mask;
        }
        if (m_bWatchCts && !(mask & MS_CTS_ON))
            return false;
        if (m_bWatchDsr && !(mask & MS_DSR_ON))
            return false;
        return true;
    }
    case COM_FLOW_XONXOFF: {
        DWORD errors = 0;
        COMSTAT status = {};
        if (g_comm->clearError(port, &errors, &status) && status.fXoffHold)
            return false;
        return true;
    }
    default:
        return true;
    }
}

bool CPortCom::WaitModemStatus(HANDLE port) {
    const DWORD start = GetTickCount();
    for (;;) {
        const bool online = CheckModemStatus(port);
        if (online || GetTickCount() - start >= kModemWaitMs)
            return online;
        Sleep(kModemPollMs);
    }
}

int CPortCom::ReadPort(uint8_t* buffer, int length) {
    if (m_bTerminateThread)
        return 0;
    if (!m_bOpen && m_bReopen) {
        const bool reopened =
            m_nPortType == PORTTYPE_BLUETOOTH ? OpenPortBluetooth() : OpenPortSerial(false);
        if (reopened) {
            m_bReopen = false;
            XTRACE_INFO_ID(m_nPortId, CPortCom, L"retry :Success");
            Sleep(kRetrySuccessSleepMs);
        } else {
            // A device left open by a failed attempt would make every later one answer
            // "already open" and never open the link again.
            RetireHandle();
        }
    }
    if (m_bTerminateThread)
        return 0;
    CSharedPortHandle::Use use(m_handle);
    if (!use.get()) {
        if (m_nPortType == PORTTYPE_BLUETOOTH) {
            XTRACE_INFO_ID(m_nPortId, CPortCom, L"failed. sleep time");
            SleepInterruptible(kNoDeviceSleepMs);
        }
        return 0;
    }

    if (!CheckModemStatus(use.get())) {
        // A busy printer pauses the sender; what the caller handed over stays queued and
        // the pending write waits, bounded by the comm write time-out.
        if (m_nPrevStatus != PORTSTAT_OFFLINE) {
            XTRACE_INFO_ID(m_nPortId, CPortCom, L"Serial Off-line signal");
            ReportLinkStatus(PORTSTAT_OFFLINE);
        } else {
            m_nStatus = PORTSTAT_OFFLINE;
        }
        // A job under way may be a busy printer's: it waits within its write time-out, and
        // the link is closed by the first round off-line without one.
        if (m_nPortType == PORTTYPE_BLUETOOTH && m_bOpen && !m_bWriting) {
            // The link is gone: close it; later rounds open it again.
            m_bOpen = false;
            use.Release();
            RetireHandle();
            m_bReopen = true;
        }
    } else {
        if (m_nPrevStatus != PORTSTAT_ONLINE) {
            XTRACE_INFO_ID(m_nPortId, CPortCom, L"Serial On-line signal");
            ReportLinkStatus(PORTSTAT_ONLINE);
        } else {
            m_nStatus = PORTSTAT_ONLINE;
        }
    }
    m_nPrevStatus = m_nStatus;
    if (!m_bOpen || !use.get())
        return 0;

    const int count = BytesToRead(use.get(), length);
    if (count <= 0)
        return 0;
    return ReadDevice(use.get(), buffer, static_cast<DWORD>(count));
}

int CPortCom::BytesToRead(HANDLE port, int length) {
    int count = 0;
    if (m_nPortType == PORTTYPE_BLUETOOTH && m_nBluetoothStack == BTSTACK_IVT) {
        count = WaitCommEventCount(port);
    } else if (m_nPortType == PORTTYPE_BLUETOOTH) {
        count = kBluetoothReadCount;
    } else {
        DWORD errors = 0;
        COMSTAT status = {};
        if (!g_comm->clearError(port, &errors, &status))
            return 0;
        count = static_cast<int>(status.cbInQue);
    }
    return std::min(count, length);
}

int CPortCom::WaitCommEventCount(HANDLE port) {
    SetCommMask(port, kCommEventMask);
    OVERLAPPED ov = {};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ov.hEvent)
        return kBluetoothReadCount;
    DWORD events = 0;
    bool waited = WaitCommEvent(port, &events, &ov) != FALSE;
    if (!waited && GetLastError() == ERROR_IO_PENDING) {
        if (WaitForSingleObject(ov.hEvent, kCommEventWaitMs) != WAIT_OBJECT_0) {
            // No event this round: a new mask ends the pending wait.
            SetCommMask(port, kCommEventMask);
            DWORD ignored = 0;
            GetOverlappedResult(port, &ov, &ignored, TRUE);
            CloseHandle(ov.hEvent);
            return 0;
        }
        DWORD ignored = 0;
        waited = GetOverlappedResult(port, &ov, &ignored, FALSE) != FALSE;
    }
    CloseHandle(ov.hEvent);
    if (!waited)
        return kBluetoothReadCount;
    DWORD errors = 0;
    COMSTAT status = {};
    if (!g_comm->clearError(port, &errors, &status))
        return 1;
    return static_cast<int>(status.cbInQue);
}

int CPortCom::ReadDevice(HANDLE port, uint8_t* buffer, DWORD count) {
    DWORD got = 0;
    if (!m_bUseOverlappedIO) {
        if (!ReadFile(port, buffer, count, &got, nullptr))
            return 0;
        return static_cast<int>(got);
    }
    OVERLAPPED ov = {};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ov.hEvent)
        return 0;
    XTRACE_DEBUG_ID(m_nPortId, CPortCom,
                    L"******Read File start (dwRead=%d) ****************************************",
                    static_cast<int>(count));
    if (!ReadFile(port, buffer, count, &got, &ov)) {
        if (GetLastError() == ERROR_IO_PENDING) {
            XTRACE_DEBUG_ID(m_nPortId, CPortCom, L" ERROR_IO_PENDING wait");
            // A read that runs into the comm time-outs completes on Windows with the bytes that
            // came; under wine it ends with ERROR_TIMEOUT, and the bytes it reports are still
            // what came. Either way the count is the answer.
            if (!GetOverlappedResult(port, &ov, &got, TRUE) && GetLastError() != ERROR_TIMEOUT)
                got = 0;
        } else {
            got = 0;
        }
    }
    CloseHandle(ov.hEvent);
    return static_cast<int>(got);
}

int CPortCom::WritePort(const uint8_t* buffer, int length, int afterWriteSleepMs) {
    XTRACE_DEBUG_ID(m_nPortId, CPortCom, L"+(dwWritten : %d, afterSleep : %d)", length,
                    afterWriteSleepMs);
    CSharedPortHandle::Use use(m_handle);
    if (!m_bOpen || !use.get() || buffer == nullptr || length <= 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortCom, L"-fail to invalid parameters");
        return -1;
    }
    int result = -1;
    DWORD written = 0;
    if (m_bUseOverlappedIO) {
        OVERLAPPED ov = {};
        ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        XTRACE_DEBUG_ID(m_nPortId, CPortCom, L"call WriteFile");
        if (ov.hEvent && WriteFile(use.get(), buffer, static_cast<DWORD>(length), &written, &ov)) {
            result = static_cast<int>(written);
        } else if (ov.hEvent && GetLastError() == ERROR_IO_PENDING) {
            XTRACE_DEBUG_ID(m_nPortId, CPortCom, L"ERROR_IO_PENDING");
            // The comm time-outs bound the write; one that ran into them reports what it
            // sent (below: nothing is a failure).
            if (GetOverlappedResult(use.get(), &ov, &written, TRUE) ||
                GetLastError() == ERROR_TIMEOUT) {
                result = static_cast<int>(written);
            } else {
                XTRACE_ERROR_ID(m_nPortId, CPortCom, L"GetLastError() : %d",
                                static_cast<int>(GetLastError()));
            }
        } else {
            XTRACE_ERROR_ID(m_nPortId, CPortCom, L"GetLastError() : %d",
                            static_cast<int>(GetLastError()));
        }
        if (ov.hEvent)
            CloseHandle(ov.hEvent);
    } else if (WriteFile(use.get(), buffer, static_cast<DWORD>(length), &written, nullptr)) {
        result = static_cast<int>(written);
    } else {
        XTRACE_ERROR_ID(m_nPortId, CPortCom, L"GetLastError() : %d, dwWrittenResult : %d",
                        static_cast<int>(GetLastError()), static_cast<int>(written));
    }
    if (result == 0) {
        // The write time-out ran out with the printer still busy: nothing was sent, and a
        // retry would only wait the whole time-out again.
        XTRACE_ERROR_ID(m_nPortId, CPortCom, L"write timed out, nothing sent");
        result = -1;
    }
    if (result > 0)
        XTrace::Dump(m_nPortId, buffer, result);
    SleepAfterWrite(afterWriteSleepMs);
    return result;
}
