// Port base: parser ownership, read thread, chunked write, timed read, connect-mode probe.
#include "CPortInterface.h"

#include <algorithm>
#include <cstring>

#include "CHubletParser.h"
#include "CPrinterParser.h"
#include "CQVMQueue.h"
#include "XReleaseLock.h"
#include "XTrace.h"

namespace {

const DWORD kDefaultReadIntervalMs = 100;
const DWORD kDefaultWriteStallTimeoutMs = 10000;
const DWORD kWriteRetrySleepMs = 50;
const DWORD kQueueFirstLookSleepMs = 30;
const DWORD kSleepSliceMs = 10;
const int kLongTimeoutMs = 1000;
const DWORD kLongTimeoutSleepMs = 100;

// Connect-mode probe: the question and what a gateway answers.
const uint8_t kProbeQuestion[] = {0x1D, 0x49, 0x04};
const int kProbeAnswerSize = 6;
const int kProbeReadTimeoutMs = 300;
const uint8_t kGatewayAnswerMark = 0x5F;
const uint8_t kGatewayAnswerBit = 0x10;

DWORD PollSleep(int timeoutMs) {
    return timeoutMs > kLongTimeoutMs ? kLongTimeoutSleepMs : static_cast<DWORD>(timeoutMs / 10);
}

}  // namespace

CPortInterface::CPortInterface()
    : m_nPortType(0), m_nPortId(0), m_nCreateCount(0), m_nOpenCount(0),
      m_dwWriteChunkSize(kWriteChunkSize), m_bOpen(false), m_nStatus(PORTSTAT_INITIAL),
      m_dwReadInterval(kDefaultReadIntervalMs), m_bUseReadThread(true), m_bUseOverlappedIO(true),
      m_bUseWriteNullByte(true), m_nDefaultWriteSleepMs(0), m_bWriting(false),
      m_nConnectMode(CONNECT_MODE_PRINTER), m_hMutex(CreateMutexW(nullptr, FALSE, nullptr)),
      m_dwWriteStallTimeoutMs(kDefaultWriteStallTimeoutMs) {}

CPortInterface::~CPortInterface() {
    // The manager's callers close the port first; the read thread no longer runs here.
    m_pParser.reset();
    if (m_hMutex) {
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
}

std::unique_ptr<CQVMParser> CPortInterface::CreateParser(int connectMode) {
    std::unique_ptr<CQVMParser> parser;
    if (connectMode == CONNECT_MODE_GATEWAY)
        parser = std::make_unique<CHubletParser>();
    else
        parser = std::make_unique<CPrinterParser>();
    parser->SetTraceId(m_nPortId);
    return parser;
}

void CPortInterface::ReplaceParser(std::unique_ptr<CQVMParser> parser, const char* operation) {
    // The parser changes whether or not the wait succeeded in time.
    XWaitLockAndGoOn(m_hMutex, operation);
    XReleaseLock unlock(m_hMutex);
    m_pParser = std::move(parser);
}

bool CPortInterface::OpenPort() {
    ReplaceParser(CreateParser(m_nConnectMode), "CPortInterface::OpenPort");
    return true;
}

void CPortInterface::ClosePort() {
    StopReadThread();
    ReplaceParser(nullptr, "CPortInterface::ClosePort");
}

bool CPortInterface::CreateDeviceOption(int, const XStringW&) {
    return true;
}
int CPortInterface::ReadPort(uint8_t*, int) {
    return 0;
}
int CPortInterface::ReadPortAvailable() {
    return 0;
}
int CPortInterface::WritePort(const uint8_t*, int, int) {
    return 0;
}

int CPortInterface::Run() {
    uint8_t buffer[kReadBufferSize];
    std::memset(buffer, 0, sizeof(buffer));
    const int n = ReadPort(buffer, kReadBufferSize);
    if (n > 0) {
        // A timed-out wait does not hold the bytes back from the parser.
        XWaitLockAndGoOn(m_hMutex, "CPortInterface::Run");
        XReleaseLock unlock(m_hMutex);
        if (m_pParser)
            m_pParser->Parse(buffer, n);
    }
    SecureZeroMemory(buffer, sizeof(buffer));
    return 0;
}

void CPortInterface::SleepAfterWrite(int afterWriteSleepMs) {
    int pauseMs = 0;
    if (afterWriteSleepMs > 0)
        pauseMs = afterWriteSleepMs;
    else if (afterWriteSleepMs == 0 && m_nDefaultWriteSleepMs > 0)
        pauseMs = m_nDefaultWriteSleepMs;
    if (pauseMs <= 0)
        return;
    // Said before the pause, so that a reader knows which pause ran whatever the clock did.
    XTRACE_DEBUG_ID(m_nPortId, CPortInterface, L"pause %d ms after the write", pauseMs);
    Sleep(static_cast<DWORD>(pauseMs));
}

int CPortInterface::Write(const uint8_t* buffer, int length) {
    if (!m_bOpen || buffer == nullptr || length <= 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortInterface, L"-fail to invalid parameters");
        return 0;
    }
    m_bWriting = true;
    int total = 0;
    // A device that keeps answering 0 would hold the caller for ever: the retries of one
    // chunk end once nothing moved for the port's write time-out.
    DWORD lastProgress = GetTickCount();
    while (total < length) {
        const int chunk = std::min(length - total, static_cast<int>(m_dwWriteChunkSize));
        const int r = WritePort(buffer + total, chunk, 0);
        if (r > 0) {
            total += r;
            lastProgress = GetTickCount();
            if (r != chunk) {
                XTRACE_ERROR_ID(m_nPortId, CPortInterface, L"Fail(%d/%d)", total, length);
                break;
            }
        } else if (r == 0) {
            if (GetTickCount() - lastProgress >= GetWriteStallTimeout()) {
                XTRACE_ERROR_ID(m_nPortId, CPortInterface, L"write stalled, Fail(%d/%d)", total,
                                length);
                break;
            }
            XTRACE_INFO_ID(m_nPortId, CPortInterface, L"Write buffer full continue (%d/%d)", total,
                           length);
            Sleep(kWriteRetrySleepMs);
        } else if (r == -1) {
            XTRACE_ERROR_ID(m_nPortId, CPortInterface, L"Return -1, Fail(%d/%d)", total, length);
            break;
        } else {
            XTRACE_ERROR_ID(m_nPortId, CPortInterface, L"Fail(%d/%d)", total, length);
            break;
        }
    }
    m_bWriting = false;
    return total;
}

int CPortInterface::Read(CQVMQueue& queue, int length, int timeoutMs) {
    XTRACE_DEBUG_ID(m_nPortId, CPortInterface, L"+(reqReadLen : %d, timeout: %d)", length,
                    timeoutMs);
    if (!m_bOpen) {
        XTRACE_ERROR_ID(m_nPortId, CPortInterface, L"-fail to invalid parameters");
        return 0;
    }
    if (m_bUseReadThread)
        return ReadQueue(queue, length, timeoutMs);

    int total = 0;
    const DWORD start = GetTickCount();
    uint8_t buffer[kReadBufferSize];
    while (static_cast<int>(GetTickCount() - start) < timeoutMs) {
        std::memset(buffer, 0, sizeof(buffer));
        const int n = ReadPort(buffer, std::min(length, static_cast<int>(kReadBufferSize)));
        if (n > 0) {
            {
                XWaitLockAndGoOn(m_hMutex, "CPortInterface::Read");
                XReleaseLock unlock(m_hMutex);
                if (m_pParser)
                    m_pParser->Parse(buffer, n);
            }
            total += n;
            if (total >= length)
                break;
        }
        Sleep(PollSleep(timeoutMs));
    }
    SecureZeroMemory(buffer, sizeof(buffer));
    if (total == 0)
        return 0;
    return ReadQueue(queue, total, timeoutMs);
}

int CPortInterface::ReadQueue(CQVMQueue& queue, int length, int timeoutMs) {
    // A time-out of the port mutex's wait does not stop a step of the read.
    auto held = [this]() -> int {
        XWaitLockAndGoOn(m_hMutex, "CPortInterface::ReadQueue");
        XReleaseLock unlock(m_hMutex);
        return m_pParser ? m_pParser->GetDataQueue(0)->GetCount() : 0;
    };
    if (held() < length)
        Sleep(kQueueFirstLookSleepMs);
    int remaining = length;
    auto take = [&]() -> int {
        XWaitLockAndGoOn(m_hMutex, "CPortInterface::ReadQueue");
        XReleaseLock unlock(m_hMutex);
        const int moved = m_pParser ? queue.MoveFrom(m_pParser->GetDataQueue(0), remaining) : 0;
        remaining -= moved;
        return moved;
    };
    const DWORD start = GetTickCount();
    while (remaining > 0 && static_cast<int>(GetTickCount() - start) < timeoutMs) {
        if (take() == 0)
            Sleep(PollSleep(timeoutMs));
    }
    // A caller that slept past its deadline still takes what the parser holds by then.
    if (remaining > 0)
        take();
    const int got = length - remaining;
    if (got != length)
        XTRACE_ERROR_ID(m_nPortId, CPortInterface, L"-fail (%d/%d)", got, length);
    return got;
}

int CPortInterface::ReadResponse(uint8_t response[6]) {
    std::memset(response, 0, kProbeAnswerSize);
    CQVMQueue answer;
    const int n = Read(answer, kProbeAnswerSize, kProbeReadTimeoutMs);
    answer.Read(response, kProbeAnswerSize);
    return n;
}

void CPortInterface::CheckConnectionMode() {
    if (m_nConnectMode != CONNECT_MODE_DETECT)
        return;
    XTRACE_INFO_ID(m_nPortId, CPortInterface, L"start");
    // The probe's answer arrives through device id 0 of the plain parser.
    SetParserUseDevice(true);
    Write(kProbeQuestion, sizeof(kProbeQuestion));
    uint8_t response[kProbeAnswerSize];
    ReadResponse(response);
    if (response[0] != kGatewayAnswerMark || (response[4] & kGatewayAnswerBit) == 0)
        return;
    ReplaceParser(CreateParser(CONNECT_MODE_GATEWAY), "CPortInterface::CheckConnectionMode");
    m_nConnectMode = CONNECT_MODE_GATEWAY;
    XTRACE_INFO_ID(m_nPortId, CPortInterface, L"gateway mode");
}

void CPortInterface::SetParserUseDevice(bool inUse) {
    // Every plain parser (printer and detect mode) reads device id 0; the gateway parser
    // has all its ids in use itself.
    if (m_nConnectMode == CONNECT_MODE_GATEWAY || !m_pParser)
        return;
    m_pParser->SetUseDevice(0, inUse);
}

bool CPortInterface::IsConnected() const {
    XTRACE_DEBUG_ID(m_nPortId, CPortInterface, L" %d", static_cast<int>(m_nStatus));
    return m_nStatus == PORTSTAT_ONLINE;
}

void CPortInterface::ReportLinkStatus(int status) {
    m_nStatus = status;
    // The receivers hear of the change even when the wait timed out.
    XWaitLockAndGoOn(m_hMutex, "CPortInterface::ReportLinkStatus");
    XReleaseLock unlock(m_hMutex);
    if (m_pParser)
        m_pParser->FirePowerStatusReceiver(status == PORTSTAT_ONLINE ? 1 : 0);
}

void CPortInterface::StartReadThread() {
    m_bTerminateThread = false;
    if (!m_bUseReadThread)
        return;
    if (!m_pRoutine)
        m_pRoutine = &XThread::ThreadEntry;
    if (!m_pContext)
        m_pContext = this;
    m_dwInterval = m_dwReadInterval;
    XStringW name;
    name.Format(L"PortReadThread %d", m_nPortId);
    SetName(name);
    Start();
}

void CPortInterface::StopReadThread() {
    if (!m_bUseReadThread)
        return;
    XTRACE_DEBUG_ID(m_nPortId, CPortInterface, L"stopReadThread : set to m_bTerminateThread flag");
    Quit();
    Join();
}

bool CPortInterface::SleepInterruptible(DWORD ms) {
    for (DWORD i = 0; i < ms / kSleepSliceMs; ++i) {
        if (m_bTerminateThread)
            return true;
        Sleep(kSleepSliceMs);
    }
    return false;
}
