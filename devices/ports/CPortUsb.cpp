// USB port (see CPortUsb.h).
#include "CPortUsb.h"

#include "UsbPathLookup.h"
#include "XStringWList.h"
#include "XTrace.h"

namespace {

CPortUsb::OpenDeviceFn g_openDevice = &CreateFileW;

const wchar_t kPathSeparator[] = L"|";

// A write failing so holds a handle of a device that went; the observer may never have seen
// it go, when the device came back within one of its passes, so the write itself reopens.
bool SaysDeviceGone(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_DEVICE_NOT_CONNECTED:
        return true;
    default:
        return false;
    }
}

}  // namespace

void CPortUsb::SetOpenDevice(OpenDeviceFn open) {
    g_openDevice = open ? open : &CreateFileW;
}

CPortUsb::CPortUsb() {
    m_dwReadInterval = kIntervalReadMs;
}

CPortUsb::~CPortUsb() {
    // No callback may reach a port that is going.
    m_observer.StopObserving();
}

bool CPortUsb::CreateDeviceOption(int, const XStringW& portName) {
    if (!portName.HasText())
        return false;
    const XStringW resolved = GetUsbDevicePath(portName);
    // Several devices of one product come joined by "|": the port takes the first.
    XStringWList paths;
    resolved.Split(paths, kPathSeparator, true);
    m_physicalPortName = paths.GetCount() > 0 ? paths.GetAt(0) : XStringW();
    XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"m_physicalPortName:%@", &m_physicalPortName);
    for (int i = 1; i < paths.GetCount(); ++i) {
        const XStringW other = paths.GetAt(i);
        XTRACE_INFO_ID(m_nPortId, CPortUsb, L"another device of the name, not used:%@", &other);
    }
    return true;
}

bool CPortUsb::OpenPortUSB() {
    if (m_handle.Retire()) {
        XTRACE_INFO_ID(m_nPortId, CPortUsb, L"port handle is not NULL. close and reopen.");
    }
    const DWORD share = m_bUseOverlappedIO ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    const DWORD flags = m_bUseOverlappedIO ? FILE_FLAG_OVERLAPPED : FILE_ATTRIBUTE_NORMAL;
    const HANDLE h = g_openDevice(m_physicalPortName.c_str(), GENERIC_READ | GENERIC_WRITE, share,
                                  nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        XTRACE_ERROR_ID(m_nPortId, CPortUsb, L"-port is INVALID_HANDLE_VALUE, GetLastError(%d)",
                        static_cast<int>(GetLastError()));
        return false;
    }
    if (!m_handle.Install(h)) {
        // Closed meanwhile, or another thread's reopen came first and its handle serves.
        return m_handle.Has();
    }
    XTRACE_INFO_ID(m_nPortId, CPortUsb, L"-success");
    return true;
}

bool CPortUsb::OpenPort() {
    m_handle.SetClosed(false);
    CPortInterface::OpenPort();
    if (!OpenPortUSB())
        return false;
    // On-line, and observed as connected from the start: an unplug before the observer's
    // first pass is reported too.
    m_bOpen = true;
    m_nStatus = PORTSTAT_ONLINE;
    m_bTerminateThread = false;
    m_observer.AddObserver(m_physicalPortName, &CPortUsb::UsbConnectCallback, this, true);
    StartReadThread();
    CheckConnectionMode();
    XTRACE_INFO_ID(m_nPortId, CPortUsb, L"-Success");
    return true;
}

void CPortUsb::ClosePort() {
    m_bOpen = false;
    // After this neither a write nor an observer pass puts a handle in.
    m_handle.SetClosed(true);
    m_observer.RemoveObserver(m_physicalPortName);
    if (m_handle.Has()) {
        XTRACE_INFO_ID(m_nPortId, CPortUsb, L"CancelIo");
        m_handle.Retire();
    }
    XTRACE_INFO_ID(m_nPortId, CPortUsb, L"-Success");
    if (!m_bUseOverlappedIO && m_bUseReadThread) {
        // The read thread's blocking read may have begun just after the cancel: it is
        // cancelled again until the thread has ended.
        Quit();
        const HANDLE thread = GetThreadHandle();
        while (thread && WaitForSingleObject(thread, kCloseCancelMs) == WAIT_TIMEOUT &&
               m_handle.CancelRetired()) {
        }
    }
    CPortInterface::ClosePort();
}

int CPortUsb::ReadPort(uint8_t* buffer, int length) {
    if (!m_bOpen || m_nStatus != PORTSTAT_ONLINE || buffer == nullptr || length <= 0) {
        XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"********** read bytes :0");
        return 0;
    }
    if (m_bTerminateThread)
        return 0;
    const int want = length < kReadBytes ? length : kReadBytes;
    const int n =
        m_bUseOverlappedIO ? ReadPortOverlapped(buffer, want) : ReadPortNonOverlapped(buffer, want);
    if (n > 0) {
        XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"********** read bytes :%d", n);
        return n;
    }
    XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"********** read bytes :0");
    return 0;
}

int CPortUsb::ReadPortOverlapped(uint8_t* buffer, int length) {
    CSharedPortHandle::Use use(m_handle);
    if (!use.get())
        return 0;
    const HANDLE h = use.get();
    OVERLAPPED ov = {};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ov.hEvent)
        return 0;
    XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"****************ReadFile************************");
    DWORD count = 0;
    if (ReadFile(h, buffer, static_cast<DWORD>(length), &count, &ov)) {
        CloseHandle(ov.hEvent);
        return static_cast<int>(count);
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        CloseHandle(ov.hEvent);
        return 0;
    }
    XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"Read ERROR_IO_PENDING wait");
    const DWORD woke = WaitForSingleObject(ov.hEvent, kReadWaitMs);
    if (woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED) {
        if (!GetOverlappedResult(h, &ov, &count, FALSE))
            count = 0;
        if (m_bTerminateThread) {
            XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"wait complete, but m_bTerminateThread is true");
            count = 0;
        }
    } else {
        XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"Read wait cancelled");
        CancelIoEx(h, &ov);
        // The system writes into ov and the buffer until the cancelled read has ended; bytes
        // that arrived just before the cancel are kept.
        if (!GetOverlappedResult(h, &ov, &count, TRUE))
            count = 0;
        if (m_bTerminateThread) {
            XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"wait cancelled, but m_bTerminateThread is true");
            count = 0;
        }
    }
    CloseHandle(ov.hEvent);
    return static_cast<int>(count);
}

int CPortUsb::ReadPortNonOverlapped(uint8_t* buffer, int length) {
    CSharedPortHandle::Use use(m_handle);
    if (!use.get())
        return 0;
    XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"********** start");
    DWORD count = 0;
    if (!ReadFile(use.get(), buffer, static_cast<DWORD>(length), &count, nullptr))
        count = 0;
    XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"********** read bytes :%d", static_cast<int>(count));
    return static_cast<int>(count);
}

bool CPortUsb::WriteOverlapped(HANDLE h, const uint8_t* buffer, int length, DWORD& written,
                               DWORD& error, bool& timedOut) {
    OVERLAPPED ov = {};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ov.hEvent) {
        error = GetLastError();
        return false;
    }
    XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"call WriteFile");
    bool ok = WriteFile(h, buffer, static_cast<DWORD>(length), &written, &ov) != 0;
    error = GetLastError();
    XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"GetLastError() : %d", static_cast<int>(error));
    if (!ok && error == ERROR_IO_PENDING) {
        XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L" ERROR_IO_PENDING");
        const DWORD start = GetTickCount();
        const DWORD limit = static_cast<DWORD>(length) * kWriteWaitPerByteMs + kWriteWaitBaseMs;
        for (;;) {
            if (GetOverlappedResult(h, &ov, &written, FALSE)) {
                ok = true;
                break;
            }
            error = GetLastError();
            if (error != ERROR_IO_INCOMPLETE)
                break;  // also a write cancelled because the handle was taken away
            if (GetTickCount() - start <= limit) {
                Sleep(kWritePollMs);
                continue;
            }
            CancelIoEx(h, &ov);
            XTRACE_ERROR_ID(m_nPortId, CPortUsb, L"timeout error");
            // The system may use ov and the buffer until the cancelled write has ended; one
            // that completed meanwhile counts as written.
            ok = GetOverlappedResult(h, &ov, &written, TRUE) != 0;
            error = GetLastError();
            timedOut = !ok;
            break;
        }
    }
    CloseHandle(ov.hEvent);
    return ok;
}

void CPortUsb::ReopenAfterWriteFailure(DWORD error) {
    XTRACE_ERROR_ID(m_nPortId, CPortUsb, L"Failed GetLastError %d trying close/open",
                    static_cast<int>(error));
    m_handle.Retire();
    if (OpenPortUSB()) {
        if (m_nStatus != PORTSTAT_ONLINE)
            ReportLinkStatus(PORTSTAT_ONLINE);
        return;
    }
    XTRACE_INFO_ID(m_nPortId, CPortUsb, L"disconnect in write");
    if (m_nStatus != PORTSTAT_OFFLINE)
        ReportLinkStatus(PORTSTAT_OFFLINE);
    // The observer reports the device again once it is present.
    m_observer.ForgetConnected(m_physicalPortName);
}

int CPortUsb::WritePort(const uint8_t* buffer, int length, int afterWriteSleepMs) {
    if (!m_bOpen || buffer == nullptr || length <= 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortUsb, L"-fail to invalid parameters");
        return -1;
    }
    bool ok = false;
    bool timedOut = false;
    DWORD written = 0;
    DWORD error = ERROR_INVALID_HANDLE;  // what a port without a handle meets
    {
        CSharedPortHandle::Use use(m_handle);
        if (!use.get()) {
            // The observer closed the handle: as a write on a closed handle.
        } else if (m_bUseOverlappedIO) {
            ok = WriteOverlapped(use.get(), buffer, length, written, error, timedOut);
        } else {
            ok = WriteFile(use.get(), buffer, static_cast<DWORD>(length), &written, nullptr) != 0;
            if (!ok)
                error = GetLastError();
        }
    }
    int count = static_cast<int>(written);
    if (!ok && m_bUseOverlappedIO && !timedOut && SaysDeviceGone(error)) {
        ReopenAfterWriteFailure(error);
        count = -1;
    } else if (!ok && !m_bUseOverlappedIO) {
        XTRACE_ERROR_ID(m_nPortId, CPortUsb, L"GetLastError() : %d", static_cast<int>(error));
        // Held exclusively, the device is the port's alone to check (see ChangeConnectState).
        ReopenAfterWriteFailure(error);
        count = -1;
    }
    if (count > 0)
        XTrace::Dump(m_nPortId, buffer, count);
    XTRACE_DEBUG_ID(m_nPortId, CPortUsb, L"-USB Write(dwWrittenResult : %d)", count);
    if (count != 0)
        SleepAfterWrite(afterWriteSleepMs);
    return timedOut ? -1 : count;
}

bool CPortUsb::UsbConnectCallback(bool connected, void* context) {
    return context && static_cast<CPortUsb*>(context)->ChangeConnectState(connected);
}

bool CPortUsb::ChangeConnectState(bool connected) {
    const int status = connected ? PORTSTAT_ONLINE : PORTSTAT_OFFLINE;
    if (status == m_nStatus)
        return true;
    if (!connected) {
        // An exclusive open keeps the observer's own test open out, so its "gone" means
        // nothing while the port holds the device: the port's failing I/O decides then.
        if (!m_bUseOverlappedIO && m_handle.Has())
            return false;
        XTRACE_INFO_ID(m_nPortId, CPortUsb, L"********************************** usb disconnect");
        if (m_bOpen)
            m_handle.Retire();
        ReportLinkStatus(PORTSTAT_OFFLINE);
        return true;
    }
    XTRACE_INFO_ID(m_nPortId, CPortUsb, L"**********************************  usb connect");
    if (!OpenPortUSB())
        return false;  // stays off-line; the next pass tries again
    ReportLinkStatus(PORTSTAT_ONLINE);
    return true;
}
