// Stream parser of a port opened in the gateway connect mode: the gateway multiplexes its
// attached devices over one connection in packets (HubletPacket.h). The parser reassembles
// packets across reads, hands each device's payload to the base's per-device queues and
// callbacks, turns control packets into sub-device events and reports plug-and-play events.
//
// Threads: as the base. Parse, and every callback it calls, runs on the port's read thread
// while it holds the port's mutex; the reassembly queue is touched by Parse alone, and the
// packets are delivered from it in place (a callback never feeds the parser it runs in).
// Callbacks are registered before the events they should see.
#pragma once

#include <cstdint>

#include "CQVMParser.h"
#include "CQVMQueue.h"
#include "HubletPacket.h"

typedef void (*HubletPnpCallback)(const uint8_t* payload, int length);
typedef void (*HubletPnpCallbackCtx)(const uint8_t* payload, int length, void* context);
// 't': (command 't', 0, state code); 'u': (command 'u', value a, value b).
typedef void (*HubletControlCallback)(uint8_t command, int valueA, int valueB);
typedef void (*HubletControlCallbackCtx)(uint8_t command, int valueA, int valueB, void* context);

class CHubletParser : public CQVMParser {
public:
    CHubletParser();

    // Appends the bytes to what waits for reassembly and delivers every packet that is whole
    // now, in order; only the incomplete tail stays (never more than one packet).
    void Parse(const uint8_t* data, int count) override;
    // Appends the new bytes to the reassembly queue without delivering anything; true when
    // it holds no incomplete packet.
    bool IsValidPacket(const uint8_t* data, int count);
    // Hands every complete packet of the buffer to its receiver, in order.
    void ParseHLTPacket(const uint8_t* buffer, int count);
    // One control payload (device id 0) of length bytes.
    void ParseControlPacket(const uint8_t* payload, int length);

    // Registration. A null callback unregisters; the plain callback wins over the one with
    // context. Control callbacks live per sub-device id ('u' events go to entry 0).
    void SetPnpCallback(HubletPnpCallback cb);
    void SetPnpCallbackCtx(HubletPnpCallbackCtx cb, void* context);
    void SetControlCallback(int subDeviceId, HubletControlCallback cb);
    void SetControlCallbackCtx(int subDeviceId, HubletControlCallbackCtx cb, void* context);

    // Bytes waiting for the rest of a packet.
    int GetPendingCount() const { return m_reassembly.GetCount(); }

private:
    // Delivers the complete packets from the start of buffer; returns the bytes walked (up
    // to an incomplete packet, or all).
    int WalkCompletePackets(const uint8_t* buffer, int count);
    void Deliver(const HubletPacket& packet);
    void FireControl(int subDeviceId, uint8_t command, int valueA, int valueB);

    HubletPnpCallback m_pnpCb;
    HubletControlCallback m_controlCb[kDeviceCount];
    HubletPnpCallbackCtx m_pnpCbCtx;
    void* m_pnpCtx;
    HubletControlCallbackCtx m_controlCbCtx[kDeviceCount];
    void* m_controlCtx[kDeviceCount];
    CQVMQueue m_reassembly;  // wiped when the parser goes, as every queue
};
