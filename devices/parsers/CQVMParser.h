// Device stream parser base: sorts the bytes a port receives into per-device data, 4-byte
// printer status and power-status events for 256 device ids. Each event goes to a registered
// callback (plain, or with a context pointer handed back last) or, when none is registered,
// into the id's queue, from which the port's Read takes the data of device id 0.
//
// Only the data queue of id 0 has a reader (the port's Read). Every other queue would grow
// for as long as its device sends, so each holds at most its bound (kUnreadDataLimit,
// kUnreadStatusLimit): beyond it the oldest payloads (a gateway packet's, a status block, the
// bytes of one call) are dropped whole, with a trace line, so that what a queue keeps starts
// at a payload's first byte. A payload larger than the bound is dropped itself.
//
// Threads: the parser has no lock of its own. Parse and the callbacks run on the port's read
// thread while it holds the port's mutex; the port's Read drains the data queue of id 0 on
// its caller's thread under the same mutex. FirePowerStatusReceiver runs on whichever thread
// changes the port's status. Callbacks are registered before the events they should see.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CQVMQueue.h"

typedef void (*QVMDataCallback)(const uint8_t* data, int length);
typedef void (*QVMStatusCallback)(const uint8_t* status);
typedef void (*QVMPowerCallback)(int online);
typedef void (*QVMDataCallbackCtx)(const uint8_t* data, int length, void* context);
typedef void (*QVMStatusCallbackCtx)(const uint8_t* status, void* context);
typedef void (*QVMPowerCallbackCtx)(int online, void* context);

class CQVMParser {
public:
    enum {
        kDeviceCount = 256,
        kStatusBlockSize = 4,
        kPendingSize = 8,
        // Bytes a queue without a reader may hold. Dropping takes at least a quarter of the
        // bound at once (whole payloads, so somewhat more), so that a full queue is not moved
        // on every append.
        kUnreadDataLimit = 256 * 1024,
        kUnreadStatusLimit = 4 * 1024,
    };

    CQVMParser();
    virtual ~CQVMParser();
    CQVMParser(const CQVMParser&) = delete;
    CQVMParser& operator=(const CQVMParser&) = delete;

    // Sorts a block of received bytes; the base does nothing.
    virtual void Parse(const uint8_t* data, int count);

    void EnqueueData(int deviceId, const uint8_t* data, int count);
    void EnqueueStatus(const uint8_t* status, int deviceId, int count);
    void FirePowerStatusReceiver(int online);
    void SetUseDevice(int deviceId, bool inUse);
    void SplitPrinterStatus(const uint8_t* data, int count, int deviceId);

    // True when the byte may stand at that position of the first automatic status form.
    static bool IsStatusByte(uint8_t b, int position);
    // The same for the second form.
    static bool IsSecondStatusByte(uint8_t b, int position);

    // Registration (an id of 256 or more is ignored). A null callback unregisters.
    void SetDataCallback(int deviceId, QVMDataCallback cb);
    void SetStatusCallback(int deviceId, QVMStatusCallback cb);
    void SetPowerCallback(int deviceId, QVMPowerCallback cb);
    void SetDataCallbackCtx(int deviceId, QVMDataCallbackCtx cb, void* context);
    void SetStatusCallbackCtx(int deviceId, QVMStatusCallbackCtx cb, void* context);
    void SetPowerCallbackCtx(int deviceId, QVMPowerCallbackCtx cb, void* context);

    void SetSplitPrinterStatus(int deviceId, bool split);
    bool IsUseDevice(int deviceId) const;
    void SetTraceId(int traceId) { m_traceId = traceId; }
    int GetTraceId() const { return m_traceId; }
    bool IsGatewayMode() const { return m_bGatewayMode; }
    int GetDeviceCount() const { return m_deviceCount; }

    // The per-id queues (null for an id outside the table). The caller locks around them.
    CQVMQueue* GetDataQueue(int deviceId) const;
    CQVMQueue* GetStatusQueue(int deviceId) const;

protected:
    // The lengths of the payloads a queue without a reader holds, oldest first.
    struct PayloadLog {
        std::vector<int> lengths;  // the held ones from head on
        size_t head = 0;
        int held = 0;  // their sum
    };

    void InitDeviceTables();
    // Appends one payload to a queue nobody reads, within limit, dropping the oldest whole
    // payloads to make room; what is dropped is traced.
    void AppendUnread(CQVMQueue& queue, PayloadLog& log, int limit, int deviceId,
                      const uint8_t* data, int count, const wchar_t* kind);
    static bool IsValidId(int deviceId) { return deviceId >= 0 && deviceId < kDeviceCount; }

    // Splitter state of one id, kept between Parse calls so that a block split over two
    // reads is still recognised.
    struct SplitState {
        int firstPos;   // 0-4: bytes of the first form collected
        int secondPos;  // 0-4: bytes of the second form collected
        int pending;    // 0-4 (8 of room): bytes held back in order of arrival
        uint8_t pendingBytes[kPendingSize];
        uint8_t firstBytes[kStatusBlockSize];
        uint8_t secondBytes[kStatusBlockSize];
    };

    QVMDataCallback m_dataCb[kDeviceCount];
    QVMStatusCallback m_statusCb[kDeviceCount];
    QVMPowerCallback m_powerCb[kDeviceCount];
    QVMDataCallbackCtx m_dataCbCtx[kDeviceCount];
    QVMStatusCallbackCtx m_statusCbCtx[kDeviceCount];
    QVMPowerCallbackCtx m_powerCbCtx[kDeviceCount];
    void* m_dataCtx[kDeviceCount];
    void* m_statusCtx[kDeviceCount];
    void* m_powerCtx[kDeviceCount];
    int32_t m_traceId;
    bool m_bGatewayMode;  // set by the gateway parser's constructor only
    int32_t m_deviceCount;
    bool m_bSplitStatus[kDeviceCount];
    bool m_bUseDevice[kDeviceCount];  // written by the port manager, read by the read thread
    std::unique_ptr<CQVMQueue> m_dataQueue[kDeviceCount];
    std::unique_ptr<CQVMQueue> m_statusQueue[kDeviceCount];
    SplitState m_split[kDeviceCount];
    std::unique_ptr<CQVMQueue> m_splitOutput[kDeviceCount];  // created on first use, reused
    PayloadLog m_unreadData[kDeviceCount];                   // of m_dataQueue (ids above 0)
    PayloadLog m_unreadStatus[kDeviceCount];                 // of m_statusQueue
};
