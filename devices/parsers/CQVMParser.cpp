// Device stream parser base: event routing, per-id queues and the automatic-status splitter.
#include "CQVMParser.h"

#include <cstring>

#include "CQVMQueue.h"
#include "XTrace.h"

namespace {

const int kDataQueueCapacity = 8;
const int kStatusQueueCapacity = 4;
const int kSplitOutputCapacity = 64;

// First automatic status form: allowed bytes per position.
const uint8_t kFirstForm0[] = {0x10, 0x14, 0x18, 0x1C, 0x30, 0x34, 0x38, 0x3C, 0x54, 0x58, 0x5C};
const uint8_t kFirstForm1[] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x20, 0x40, 0x60};
const uint8_t kFirstForm2[] = {0x00, 0x03, 0x0C, 0x0F, 0x80};
const uint8_t kFirstForm3[] = {0x00, 0x0F, 0x4F};
// Second form.
const uint8_t kSecondForm0[] = {0x35};
const uint8_t kSecondForm1[] = {0x40, 0x41, 0x42, 0x44, 0x48, 0x4C, 0x60};
const uint8_t kSecondForm2[] = {0x40, 0x41, 0x42};
const uint8_t kSecondForm3[] = {0x00};

// Data window: 0x37 0x21 and, ten bytes after the 0x37, 0x00 (an 11-byte record) is data.
const uint8_t kWindowFirst = 0x37;
const uint8_t kWindowSecond = 0x21;
const uint8_t kWindowLast = 0x00;
const int kWindowSpan = 10;

template <size_t N>
bool InSet(const uint8_t (&set)[N], uint8_t b) {
    for (size_t i = 0; i < N; ++i) {
        if (set[i] == b)
            return true;
    }
    return false;
}

}  // namespace

CQVMParser::CQVMParser() {
    InitDeviceTables();
}

void CQVMParser::InitDeviceTables() {
    m_deviceCount = kDeviceCount;
    m_traceId = 0;
    m_bGatewayMode = false;
    for (int i = 0; i < kDeviceCount; ++i) {
        m_dataCb[i] = nullptr;
        m_statusCb[i] = nullptr;
        m_powerCb[i] = nullptr;
        m_dataCbCtx[i] = nullptr;
        m_statusCbCtx[i] = nullptr;
        m_powerCbCtx[i] = nullptr;
        m_dataCtx[i] = nullptr;
        m_statusCtx[i] = nullptr;
        m_powerCtx[i] = nullptr;
        m_bSplitStatus[i] = false;
        m_bUseDevice[i] = false;
        m_dataQueue[i].reset(new CQVMQueue());
        m_dataQueue[i]->Reset(kDataQueueCapacity);
        m_statusQueue[i].reset(new CQVMQueue());
        m_statusQueue[i]->Reset(kStatusQueueCapacity);
        m_unreadData[i] = PayloadLog();
        m_unreadStatus[i] = PayloadLog();
        std::memset(&m_split[i], 0, sizeof(m_split[i]));
    }
}

CQVMParser::~CQVMParser() {
    for (int i = 0; i < kDeviceCount; ++i) {
        m_dataCb[i] = nullptr;
        m_statusCb[i] = nullptr;
        m_powerCb[i] = nullptr;
        m_dataCbCtx[i] = nullptr;
        m_statusCbCtx[i] = nullptr;
        m_powerCbCtx[i] = nullptr;
        m_dataQueue[i].reset();
        m_statusQueue[i].reset();
        m_splitOutput[i].reset();
        // Held-back bytes are printer traffic too.
        std::memset(&m_split[i], 0, sizeof(m_split[i]));
    }
}

void CQVMParser::Parse(const uint8_t*, int) {}

namespace {

// A reader took bytes from the front of the queue (a payload it cut keeps its rest), or bytes
// came in another way (one payload in front of the known ones): the log follows the queue.
void FollowQueue(const CQVMQueue& queue, std::vector<int>& lengths, size_t& head, int& held) {
    for (int taken = held - queue.GetCount(); taken > 0 && head < lengths.size();) {
        int& front = lengths[head];
        const int n = front < taken ? front : taken;
        front -= n;
        taken -= n;
        held -= n;
        if (front == 0)
            ++head;
    }
    if (queue.GetCount() > held) {
        const int unknown = queue.GetCount() - held;
        if (head > 0)
            lengths[--head] = unknown;
        else
            lengths.insert(lengths.begin(), unknown);
        held = queue.GetCount();
    }
}

}  // namespace

void CQVMParser::AppendUnread(CQVMQueue& queue, PayloadLog& log, int limit, int deviceId,
                              const uint8_t* data, int count, const wchar_t* kind) {
    FollowQueue(queue, log.lengths, log.head, log.held);
    if (count > limit) {
        XTRACE_ERROR_ID(m_traceId, CQVMParser,
                        L"%s of deviceId=%d larger than its queue (%d bytes): %d bytes dropped",
                        kind, deviceId, limit, count);
        return;
    }
    int dropped = 0;
    if (log.held + count > limit) {
        const int over = log.held + count - limit;
        const int wanted = over > limit / 4 ? over : limit / 4;
        while (dropped < wanted && log.head < log.lengths.size())
            dropped += log.lengths[log.head++];
        log.held -= dropped;
        queue.DropOldest(dropped);
    }
    // The lengths of payloads gone are erased once they are the larger part: each length
    // moves about once.
    if (log.head > 0 && log.head * 2 >= log.lengths.size()) {
        log.lengths.erase(log.lengths.begin(),
                          log.lengths.begin() + static_cast<std::ptrdiff_t>(log.head));
        log.head = 0;
    }
    queue.Write(count, data);
    log.lengths.push_back(count);
    log.held += count;
    if (dropped > 0)
        XTRACE_ERROR_ID(m_traceId, CQVMParser,
                        L"%s queue of deviceId=%d full (%d bytes): %d oldest bytes dropped", kind,
                        deviceId, limit, dropped);
}

void CQVMParser::EnqueueData(int deviceId, const uint8_t* data, int count) {
    if (count <= 0 || data == nullptr || !IsValidId(deviceId))
        return;
    const bool callback = m_dataCb[deviceId] != nullptr || m_dataCbCtx[deviceId] != nullptr;
    if (!callback || (m_bGatewayMode && (deviceId == 0 || deviceId == kDeviceCount - 1))) {
        if (deviceId == 0)
            m_dataQueue[deviceId]->Write(count, data);
        else
            AppendUnread(*m_dataQueue[deviceId], m_unreadData[deviceId], kUnreadDataLimit, deviceId,
                         data, count, L"data");
        if (!callback)
            XTRACE_INFO_ID(m_traceId, CQVMParser, L"input Queue Data : deviceId=%d, len=%d",
                           deviceId, count);
        return;
    }
    XTRACE_INFO_ID(m_traceId, CQVMParser, L"Fire DataEvent(deviceId : %d, len : %d)", deviceId,
                   count);
    if (m_dataCbCtx[deviceId] != nullptr) {
        m_dataCbCtx[deviceId](data, count, m_dataCtx[deviceId]);
    } else {
        m_dataCb[deviceId](data, count);
    }
}

void CQVMParser::EnqueueStatus(const uint8_t* status, int deviceId, int count) {
    if (!IsValidId(deviceId))
        return;
    // Every status event hands out four bytes: a shorter block would be read past its end.
    if (status == nullptr || count < kStatusBlockSize) {
        XTRACE_ERROR_ID(m_traceId, CQVMParser, L"short status ignored : deviceId=%d, len=%d",
                        deviceId, count);
        return;
    }
    if (m_statusCb[deviceId] != nullptr || m_statusCbCtx[deviceId] != nullptr) {
        XTRACE_INFO_ID(m_traceId, CQVMParser,
                       L"Fire StatusEvent : deviceId=%d (%02x %02x %02x %02x)", deviceId, status[0],
                       status[1], status[2], status[3]);
        if (m_statusCb[deviceId] != nullptr) {
            m_statusCb[deviceId](status);
        } else {
            m_statusCbCtx[deviceId](status, m_statusCtx[deviceId]);
        }
        return;
    }
    XTRACE_INFO_ID(m_traceId, CQVMParser, L"Enqueue Status : deviceId=%d (%02x %02x %02x %02x)",
                   deviceId, status[0], status[1], status[2], status[3]);
    AppendUnread(*m_statusQueue[deviceId], m_unreadStatus[deviceId], kUnreadStatusLimit, deviceId,
                 status, count, L"status");
}

void CQVMParser::FirePowerStatusReceiver(int online) {
    for (int i = 0; i < kDeviceCount; ++i) {
        if (m_powerCb[i] != nullptr) {
            XTRACE_INFO_ID(m_traceId, CQVMParser, L"Fire PowerStatusEvent=%d", online);
            m_powerCb[i](online);
        }
        if (m_powerCbCtx[i] != nullptr) {
            XTRACE_INFO_ID(m_traceId, CQVMParser, L"Fire PowerStatusEvent=%d with Ctx", online);
            m_powerCbCtx[i](online, m_powerCtx[i]);
        }
    }
}

void CQVMParser::SetUseDevice(int deviceId, bool inUse) {
    if (!IsValidId(deviceId)) {
        XTRACE_ERROR_ID(m_traceId, CQVMParser, L"over deviceId");
        return;
    }
    m_bUseDevice[deviceId] = inUse;
}

bool CQVMParser::IsUseDevice(int deviceId) const {
    return IsValidId(deviceId) && m_bUseDevice[deviceId];
}

bool CQVMParser::IsStatusByte(uint8_t b, int position) {
    switch (position) {
    case 0:
        return InSet(kFirstForm0, b);
    case 1:
        return InSet(kFirstForm1, b);
    case 2:
        return InSet(kFirstForm2, b);
    case 3:
        return InSet(kFirstForm3, b);
    default:
        return false;
    }
}

bool CQVMParser::IsSecondStatusByte(uint8_t b, int position) {
    switch (position) {
    case 0:
        return InSet(kSecondForm0, b);
    case 1:
        return InSet(kSecondForm1, b);
    case 2:
        return InSet(kSecondForm2, b);
    case 3:
        return InSet(kSecondForm3, b);
    default:
        return false;
    }
}

void CQVMParser::SplitPrinterStatus(const uint8_t* data, int count, int deviceId) {
    if (!IsValidId(deviceId) || data == nullptr || count <= 0)
        return;
    if (!m_splitOutput[deviceId]) {
        m_splitOutput[deviceId].reset(new CQVMQueue());
        m_splitOutput[deviceId]->Reset(kSplitOutputCapacity);
    }
    CQVMQueue* out = m_splitOutput[deviceId].get();
    out->Reset(out->GetCapacity());  // empty, old bytes wiped, buffer kept
    SplitState& s = m_split[deviceId];

    auto flushPending = [&]() {
        out->Write(s.pending, s.pendingBytes);
        std::memset(s.pendingBytes, 0, sizeof(s.pendingBytes));
        s.firstPos = s.secondPos = s.pending = 0;
    };

    bool window = false;
    int windowLast = -1;
    int i = 0;
    while (i < count) {
        if (window && i > windowLast)
            window = false;
        if (!window && i + kWindowSpan < count && data[i] == kWindowFirst &&
            data[i + 1] == kWindowSecond && data[i + kWindowSpan] == kWindowLast) {
            window = true;
            windowLast = i + kWindowSpan;
        }
        const uint8_t b = data[i];
        if (!window && IsStatusByte(b, s.firstPos)) {
            s.firstBytes[s.firstPos++] = b;
            s.pendingBytes[s.pending++] = b;
            ++i;
            if (s.secondPos != 0) {
                flushPending();
            } else if (s.firstPos == kStatusBlockSize) {
                EnqueueStatus(s.firstBytes, deviceId, kStatusBlockSize);
                s.firstPos = s.pending = 0;
                std::memset(s.firstBytes, 0, sizeof(s.firstBytes));
                std::memset(s.pendingBytes, 0, sizeof(s.pendingBytes));
            }
        } else if (!window && IsSecondStatusByte(b, s.secondPos)) {
            s.secondBytes[s.secondPos++] = b;
            s.pendingBytes[s.pending++] = b;
            ++i;
            if (s.firstPos != 0) {
                flushPending();
            } else if (s.secondPos == kStatusBlockSize) {
                EnqueueStatus(s.secondBytes, deviceId, kStatusBlockSize);
                s.secondPos = s.pending = 0;
                std::memset(s.secondBytes, 0, sizeof(s.secondBytes));
                std::memset(s.pendingBytes, 0, sizeof(s.pendingBytes));
            }
        } else if (s.pending == 0) {
            out->Push(b);
            ++i;
        } else {
            flushPending();  // b is examined again at the same position
        }
    }
    if (out->GetCount() > 0) {
        EnqueueData(deviceId, out->GetData(), out->GetCount());
        out->Clear();
    }
}

void CQVMParser::SetDataCallback(int id, QVMDataCallback cb) {
    if (IsValidId(id))
        m_dataCb[id] = cb;
}
void CQVMParser::SetStatusCallback(int id, QVMStatusCallback cb) {
    if (IsValidId(id))
        m_statusCb[id] = cb;
}
void CQVMParser::SetPowerCallback(int id, QVMPowerCallback cb) {
    if (IsValidId(id))
        m_powerCb[id] = cb;
}
void CQVMParser::SetDataCallbackCtx(int id, QVMDataCallbackCtx cb, void* context) {
    if (!IsValidId(id))
        return;
    m_dataCtx[id] = context;
    m_dataCbCtx[id] = cb;
}
void CQVMParser::SetStatusCallbackCtx(int id, QVMStatusCallbackCtx cb, void* context) {
    if (!IsValidId(id))
        return;
    m_statusCtx[id] = context;
    m_statusCbCtx[id] = cb;
}
void CQVMParser::SetPowerCallbackCtx(int id, QVMPowerCallbackCtx cb, void* context) {
    if (!IsValidId(id))
        return;
    m_powerCtx[id] = context;
    m_powerCbCtx[id] = cb;
}
void CQVMParser::SetSplitPrinterStatus(int id, bool split) {
    if (IsValidId(id))
        m_bSplitStatus[id] = split;
}
CQVMQueue* CQVMParser::GetDataQueue(int id) const {
    return IsValidId(id) ? m_dataQueue[id].get() : nullptr;
}
CQVMQueue* CQVMParser::GetStatusQueue(int id) const {
    return IsValidId(id) ? m_statusQueue[id].get() : nullptr;
}
