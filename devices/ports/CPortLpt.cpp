// Parallel port (see CPortLpt.h).
#include "CPortLpt.h"

#include <intrin.h>
#include <ntddpar.h>

#include <algorithm>

#include "CWinHelper.h"
#include "PortDeviceName.h"
#include "XReleaseLock.h"
#include "XTrace.h"

namespace {

const DWORD kReadIntervalMs = 300;

// Comm time-outs (ms): NT family, 9x family.
const CPortLpt::Timeouts kNtTimeouts = {1, 0, 0, 1, 3000};
const CPortLpt::Timeouts k9xTimeouts = {1, 1, 1, 0, 500};

const DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

// Status register of the 9x family: LPT1 at 0x379, others at 0x279; on-line when the value
// with its inverted busy bit put right is exactly selected, paper present and no error.
const unsigned short kLpt1StatusRegister = 0x379;
const unsigned short kLpt2StatusRegister = 0x279;
const uint8_t kStatusBusyInverted = 0x80;
const uint8_t kStatusOnline9x = 0x58;

// The status query's failures that mean the port has no status to give, as a redirected port
// (wine's on a pseudo-terminal answers ERROR_NOT_SUPPORTED).
bool SaysNoStatusQuery(DWORD error) {
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
}

const CPortLpt::IoLines kQueryLines = {
    L"************ DeviceIoControl start *********************",
    L"************ DeviceIoControl GetOverlappedResult start *********************",
    L"************ DeviceIoControl GetOverlappedResult end *********************"};
const CPortLpt::IoLines kReadLines = {
    L"************ ReadFile start *********************",
    L"************ ReadFile GetOverlappedResult start *********************",
    L"************ ReadFile GetOverlappedResult end *********************"};

}  // namespace

XStringW LptDevicePath(const XStringW& lptName) {
    return PortDevicePath(lptName, L"LPT");
}

CPortLpt::CPortLpt()
    : m_hPort(INVALID_HANDLE_VALUE), m_Timeouts(kNtTimeouts), m_byLastStatus(LPT_STATUS_AT_START),
      m_nPrevStatus(PORTSTAT_INITIAL), m_bWin9x(false), m_dwLinkCheckInterval(kLinkCheckIntervalMs),
      m_dwLastLinkCheck(0), m_bQueryFailing(false), m_bStatusSeen(false),
      m_hHandleLock(CreateMutexW(nullptr, FALSE, nullptr)) {
    m_dwReadInterval = kReadIntervalMs;
}

CPortLpt::~CPortLpt() {
    // The manager closes a port before it deletes it; a handle left over is not kept open.
    if (m_hPort != INVALID_HANDLE_VALUE)
        CloseHandle(m_hPort);
    if (m_hHandleLock)
        CloseHandle(m_hHandleLock);
}

bool CPortLpt::HasHandle() {
    if (!XWaitLock(m_hHandleLock, "CPortLpt::HasHandle"))
        return false;
    XReleaseLock unlock(m_hHandleLock);
    return m_hPort != INVALID_HANDLE_VALUE;
}

template <class Issue>
int CPortLpt::RunOverlapped(Issue issue, DWORD waitMs, const IoLines* lines) {
    OVERLAPPED ov = {};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ov.hEvent)
        return -1;
    HANDLE h = INVALID_HANDLE_VALUE;
    bool pending = false;
    DWORD done = 0;
    DWORD error = 0;
    {
        if (!XWaitLock(m_hHandleLock, "CPortLpt::RunOverlapped")) {
            CloseHandle(ov.hEvent);
            return -1;
        }
        XReleaseLock unlock(m_hHandleLock);
        h = m_hPort;
        if (h == INVALID_HANDLE_VALUE) {
            CloseHandle(ov.hEvent);
            SetLastError(ERROR_INVALID_HANDLE);
            return -1;
        }
        if (lines && lines->start)
            XTRACE_DEBUG_ID(m_nPortId, CPortLpt, L"%s", lines->start);
        if (!issue(h, &ov, &done)) {
            error = GetLastError();
            pending = error == ERROR_IO_PENDING;
        }
    }
    int result = error == 0 ? static_cast<int>(done) : -1;
    if (pending) {
        if (lines && lines->waitStart)
            XTRACE_DEBUG_ID(m_nPortId, CPortLpt, L"%s", lines->waitStart);
        if (WaitForSingleObject(ov.hEvent, waitMs) != WAIT_OBJECT_0) {
            // Still pending: cancel it (unless a close took the handle, which cancels it too)
            // and wait for the cancel, so the buffer outlives the I/O.
            {
                XWaitLockAndGoOn(m_hHandleLock, "CPortLpt::RunOverlapped");
                XReleaseLock unlock(m_hHandleLock);
                if (m_hPort == h)
                    CancelIo(h);
            }
            WaitForSingleObject(ov.hEvent, INFINITE);
        }
        if (lines && lines->waitEnd)
            XTRACE_DEBUG_ID(m_nPortId, CPortLpt, L"%s", lines->waitEnd);
        // The event tells the end; the bytes are in the record, whatever became of the handle.
        // A negative status is a failure (cancelled); a time-out of the comm time-outs is not.
        const LONG status = static_cast<LONG>(ov.Internal);
        done = static_cast<DWORD>(ov.InternalHigh);
        if (status >= 0 || done > 0) {
            result = static_cast<int>(done);
        } else {
            result = -1;
            error = ERROR_OPERATION_ABORTED;
        }
    }
    CloseHandle(ov.hEvent);
    if (result < 0)
        SetLastError(error);
    return result;
}

template <class Issue>
int CPortLpt::RunPlain(Issue issue) {
    if (!XWaitLock(m_hHandleLock, "CPortLpt::RunPlain"))
        return -1;
    XReleaseLock unlock(m_hHandleLock);
    if (m_hPort == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    DWORD done = 0;
    if (!issue(m_hPort, nullptr, &done))
        return -1;
    return static_cast<int>(done);
}

bool CPortLpt::CreateDeviceOption(int, const XStringW& portName) {
    const XStringW name = UpperAscii(portName);
    const int colon = name.Find(L":", 0);
    const XStringW device = colon < 0 ? name : name.Left(colon);
    if (!LptDevicePath(device).HasText()) {
        XTRACE_ERROR_ID(m_nPortId, CPortLpt, L"Invalid port name : %@", &portName);
        m_physicalPortName.Empty();
        return false;
    }
    m_physicalPortName = device;
    m_bWin9x = CWinHelper::IsWindowsVersion(-1, -1, VER_PLATFORM_WIN32_WINDOWS, -1);
    if (m_bWin9x) {
        m_Timeouts = k9xTimeouts;
        XTRACE_INFO_ID(m_nPortId, CPortLpt, L"Windows98");
    } else {
        m_Timeouts = kNtTimeouts;
    }
    m_dwWriteChunkSize = kWriteChunkSize;
    return true;
}

bool CPortLpt::OpenPort() {
    if (!CPortInterface::OpenPort())
        return false;
    if (HasHandle())
        return m_bOpen;
    const XStringW path = LptDevicePath(m_physicalPortName);
    if (!path.HasText())
        return false;
    if (m_bWin9x)
        m_bUseOverlappedIO = false;
    const DWORD flags = m_bUseOverlappedIO ? FILE_FLAG_OVERLAPPED : 0;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        XTRACE_ERROR_ID(m_nPortId, CPortLpt, L"-port is INVALID_HANDLE_VALUE, GetLastError(%d)",
                        static_cast<int>(GetLastError()));
        return false;
    }
    // A failure of either is not examined: the status query decides.
    COMMTIMEOUTS timeouts = {m_Timeouts.readInterval, m_Timeouts.readPerByte,
                             m_Timeouts.readConstant, m_Timeouts.writePerByte,
                             m_Timeouts.writeConstant};
    SetCommTimeouts(h, &timeouts);
    PurgeComm(h, kPurgeAll);
    {
        XWaitLockAndGoOn(m_hHandleLock, "CPortLpt::OpenPort");
        XReleaseLock unlock(m_hHandleLock);
        m_hPort = h;
    }
    // What an earlier opening read is no answer of this one.
    m_bQueryFailing = false;
    m_bStatusSeen = false;
    m_byLastStatus = LPT_STATUS_AT_START;
    if (!CheckDeviceIoControl()) {
        XTRACE_ERROR_ID(m_nPortId, CPortLpt, L"CheckDeviceIoControl result OFFLINE");
        return false;
    }
    m_bOpen = true;
    m_nStatus = PORTSTAT_ONLINE;
    StartReadThread();
    CheckConnectionMode();
    XTRACE_INFO_ID(m_nPortId, CPortLpt, L"-Success");
    return true;
}

void CPortLpt::ClosePort() {
    m_bOpen = false;
    // A plain read holds the handle lock while it waits for its first byte.
    if (!m_bUseOverlappedIO && GetThreadHandle())
        CancelSynchronousIo(GetThreadHandle());
    {
        XWaitLockAndGoOn(m_hHandleLock, "CPortLpt::ClosePort");
        XReleaseLock unlock(m_hHandleLock);
        if (m_hPort != INVALID_HANDLE_VALUE) {
            // The close ends the read thread's pending I/O; its waits use their own events.
            CancelIo(m_hPort);
            CloseHandle(m_hPort);
            m_hPort = INVALID_HANDLE_VALUE;
        }
    }
    XTRACE_INFO_ID(m_nPortId, CPortLpt, L"-Success");
    CPortInterface::ClosePort();
}

uint8_t CPortLpt::ReadStatusRegister() const {
    const unsigned short reg =
        m_physicalPortName.Left(4) == L"LPT1" ? kLpt1StatusRegister : kLpt2StatusRegister;
    return __inbyte(reg);
}

bool CPortLpt::QueryStatusByte(uint8_t& status) {
    PAR_QUERY_INFORMATION info = {};
    auto issue = [&info](HANDLE h, OVERLAPPED* ov, DWORD* done) {
        return DeviceIoControl(h, IOCTL_PAR_QUERY_INFORMATION, nullptr, 0, &info, sizeof(info),
                               done, ov);
    };
    int n;
    if (m_bUseOverlappedIO) {
        n = RunOverlapped(issue, m_dwLinkCheckInterval, &kQueryLines);
    } else {
        XTRACE_DEBUG_ID(m_nPortId, CPortLpt,
                        L"************ DeviceIoControl start non-overlapped *********************");
        n = RunPlain(issue);
    }
    if (n < static_cast<int>(sizeof(info)))
        return false;
    status = info.Status;
    return true;
}

bool CPortLpt::CheckDeviceIoControl() {
    if (m_bWin9x)
        return (ReadStatusRegister() ^ kStatusBusyInverted) == kStatusOnline9x;
    uint8_t status = m_byLastStatus;
    if (QueryStatusByte(status)) {
        m_bQueryFailing = false;
        m_bStatusSeen = true;
    } else {
        const DWORD error = GetLastError();
        // A port without a status query (a redirected one) has nothing more to say: on-line
        // until it answers. Any other failure tells nothing: the last answer counts, and
        // before any answer the printer is not taken as on-line.
        if (SaysNoStatusQuery(error))
            m_bStatusSeen = true;
        const bool seen = m_bStatusSeen;
        if (!m_bQueryFailing) {
            if (seen) {
                XTRACE_ERROR_ID(m_nPortId, CPortLpt,
                                L"status query failed, GetLastError(%d); status %02x counts",
                                static_cast<int>(error), m_byLastStatus);
            } else {
                XTRACE_ERROR_ID(m_nPortId, CPortLpt,
                                L"status query failed, GetLastError(%d); no status yet: off-line",
                                static_cast<int>(error));
            }
        }
        m_bQueryFailing = true;
        if (!seen)
            return false;
        status = m_byLastStatus;
    }
    if (status != m_byLastStatus) {
        XTRACE_INFO_ID(m_nPortId, CPortLpt, L"LPT Status : %02x \n", status);
        m_byLastStatus = status;
    }
    return status != LPT_STATUS_OFFLINE;
}

int CPortLpt::ReadDevice(uint8_t* buffer, DWORD count) {
    auto issueAll = [buffer, count](HANDLE h, OVERLAPPED* ov, DWORD* done) {
        return ReadFile(h, buffer, count, done, ov);
    };
    if (m_bWin9x)
        return std::max(RunPlain(issueAll), 0);
    if (m_bUseOverlappedIO) {
        // A silent printer leaves the read pending: it ends by the link check at the latest.
        return std::max(RunOverlapped(issueAll, m_dwLinkCheckInterval, &kReadLines), 0);
    }
    XTRACE_DEBUG_ID(m_nPortId, CPortLpt,
                    L"************ ReadFile start Non-Overlapped *********************");
    DWORD got = 0;
    while (got < count) {
        uint8_t* at = buffer + got;
        auto one = [at](HANDLE h, OVERLAPPED* ov, DWORD* done) {
            return ReadFile(h, at, 1, done, ov);
        };
        if (RunPlain(one) != 1)
            break;
        ++got;
    }
    return static_cast<int>(got);
}

int CPortLpt::ReadPort(uint8_t* buffer, int length) {
    if (m_bTerminateThread) {
        XTRACE_INFO_ID(m_nPortId, CPortLpt, L"1st flag.");
        return 0;
    }
    if (!HasHandle()) {
        XTRACE_ERROR_ID(m_nPortId, CPortLpt, L"m_hPort is NULL");
        return 0;
    }
    const int status = CheckDeviceIoControl() ? PORTSTAT_ONLINE : PORTSTAT_OFFLINE;
    if (status != m_nPrevStatus) {
        XTRACE_INFO_ID(m_nPortId, CPortLpt, L"LPT Power Status Changed : %d", status);
        ReportLinkStatus(status);
    } else {
        m_nStatus = status;
    }
    m_nPrevStatus = status;
    if (!m_bOpen) {
        XTRACE_INFO_ID(m_nPortId, CPortLpt, L"m_bOpen is FALSE");
        if (m_bTerminateThread)
            XTRACE_INFO_ID(m_nPortId, CPortLpt, L"last flag.");
        return 0;
    }
    const int n =
        ReadDevice(buffer, static_cast<DWORD>(std::min(length, static_cast<int>(kLptReadSize))));
    if (n > 0)
        return std::min(n, static_cast<int>(kLptReadSize));
    XTRACE_DEBUG_ID(m_nPortId, CPortLpt,
                    L"************ ReadFile data length zero. *********************");
    if (m_bTerminateThread) {
        XTRACE_INFO_ID(m_nPortId, CPortLpt, L"2nd flag.");
        return 0;
    }
    const DWORD now = GetTickCount();
    if (!m_bWriting && now - m_dwLastLinkCheck >= m_dwLinkCheckInterval) {
        m_dwLastLinkCheck = now;
        WriteNullByte();
    }
    if (m_bTerminateThread)
        XTRACE_INFO_ID(m_nPortId, CPortLpt, L"last flag.");
    return 0;
}

void CPortLpt::WriteNullByte() {
    if (!m_bUseWriteNullByte)
        return;
    const uint8_t nul = 0;
    auto issue = [this, &nul](HANDLE h, OVERLAPPED* ov, DWORD* done) {
        // Looked at again under the handle lock, as a job's writes are issued: a job that
        // began after the read thread's look keeps its bytes together.
        if (m_bWriting) {
            *done = 0;
            return TRUE;
        }
        return WriteFile(h, &nul, 1, done, ov);
    };
    // The outcome is not examined: the status query tells the link's state.
    if (m_bUseOverlappedIO)
        RunOverlapped(issue, m_Timeouts.writeConstant + m_Timeouts.writePerByte, nullptr);
    else
        RunPlain(issue);
    XTRACE_INFO_ID(m_nPortId, CPortLpt, L"NULL byte write");
}

int CPortLpt::WritePort(const uint8_t* buffer, int length, int afterWriteSleepMs) {
    if (!m_bOpen || buffer == nullptr || length <= 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortLpt, L"-fail to invalid parameters");
        return -1;
    }
    auto issue = [buffer, length](HANDLE h, OVERLAPPED* ov, DWORD* done) {
        return WriteFile(h, buffer, static_cast<DWORD>(length), done, ov);
    };
    int result;
    if (m_bUseOverlappedIO) {
        // The comm time-outs bound the write (1 ms per byte and 3000 ms).
        static const IoLines kWriteLines = {L"call WriteFile", L"ERROR_IO_PENDING", nullptr};
        result = RunOverlapped(issue, INFINITE, &kWriteLines);
    } else {
        result = RunPlain(issue);
    }
    if (result < 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortLpt, L"GetLastError() : %d",
                        static_cast<int>(GetLastError()));
    } else if (result > 0) {
        XTrace::Dump(m_nPortId, buffer, result);
    }
    XTRACE_DEBUG_ID(m_nPortId, CPortLpt, L"-(%d/%d)", result, length);
    if (result != 0)
        SleepAfterWrite(afterWriteSleepMs);
    return result;
}
