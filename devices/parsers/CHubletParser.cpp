// Gateway packet parser: reassembly, the packet walk and the control payloads.
#include "CHubletParser.h"

#include "HubletPacket.h"
#include "XTrace.h"

CHubletParser::CHubletParser() : m_pnpCb(nullptr), m_pnpCbCtx(nullptr), m_pnpCtx(nullptr) {
    m_bGatewayMode = true;
    for (int i = 0; i < kDeviceCount; ++i) {
        m_bUseDevice[i] = true;
        m_controlCb[i] = nullptr;
        m_controlCbCtx[i] = nullptr;
        m_controlCtx[i] = nullptr;
    }
}

void CHubletParser::Parse(const uint8_t* data, int count) {
    if (data == nullptr || count <= 0)
        return;
    m_reassembly.Write(count, data);
    // Every packet that is whole now goes out with this read; only an incomplete tail (a
    // packet, a header or the start of a magic cut by the read) waits for the next one.
    const int walked = WalkCompletePackets(m_reassembly.GetData(), m_reassembly.GetCount());
    m_reassembly.DropOldest(walked);
    // A packet whose payload runs past the read (the reassembly test's line).
    if (m_reassembly.GetCount() >= kHubletHeaderSize &&
        XTrace::IsEnabled(m_traceId, XTrace::LEVEL_INFO))
        XTrace::ErrorId(m_traceId, XTrace::FunctionName("CHubletParser", "IsValidPacket"), __LINE__,
                        L"Invalid length");
}

bool CHubletParser::IsValidPacket(const uint8_t* data, int count) {
    if (data != nullptr && count > 0)
        m_reassembly.Write(count, data);
    int pos = 0;
    HubletPacket packet;
    while (NextHubletPacket(m_reassembly.GetData(), m_reassembly.GetCount(), pos, packet) ==
           HubletStep::kPacket) {
    }
    return pos >= m_reassembly.GetCount();
}

void CHubletParser::ParseHLTPacket(const uint8_t* buffer, int count) {
    WalkCompletePackets(buffer, count);
}

int CHubletParser::WalkCompletePackets(const uint8_t* buffer, int count) {
    int pos = 0;
    HubletPacket packet;
    HubletStep step;
    while ((step = NextHubletPacket(buffer, count, pos, packet)) == HubletStep::kPacket)
        Deliver(packet);
    return step == HubletStep::kIncomplete ? pos : count;
}

void CHubletParser::Deliver(const HubletPacket& packet) {
    const int id = packet.deviceId;
    if (id == kHubletPnpId) {
        XTRACE_INFO_ID(m_traceId, CHubletParser, L"Fire Pnp Event");
        if (m_pnpCb != nullptr) {
            m_pnpCb(packet.payload, packet.length);
        } else if (m_pnpCbCtx != nullptr) {
            m_pnpCbCtx(packet.payload, packet.length, m_pnpCtx);
        }
    } else if (id == kHubletControlId) {
        ParseControlPacket(packet.payload, packet.length);
    } else if (id >= kHubletSplitStatusFirstId && id <= kHubletSplitStatusLastId &&
               m_bSplitStatus[id]) {
        SplitPrinterStatus(packet.payload, packet.length, id);
    } else {
        EnqueueData(id, packet.payload, packet.length);
    }
}

void CHubletParser::ParseControlPacket(const uint8_t* payload, int length) {
    if (payload == nullptr || length <= 0)
        return;
    const uint8_t command = payload[0];
    const bool headed = command == kHubletControlState || command == kHubletControlPair ||
                        command == kHubletControlSubData;
    if (!headed) {
        EnqueueData(0, payload, length);
        return;
    }
    // Shorter packets would read past their payload (and give 's' a negative data length).
    if (length < kHubletControlHeadSize) {
        XTRACE_ERROR_ID(m_traceId, CHubletParser, L"short control packet (cmd : 0x%02x, len : %d)",
                        command, length);
        return;
    }
    const uint8_t first = payload[kHubletControlFirstArg];
    const uint8_t second = payload[kHubletControlSecondArg];
    switch (command) {
    case kHubletControlState:
        FireControl(first, command, 0, HubletStateCode(second));
        break;
    case kHubletControlPair:
        FireControl(0, command, first, second);
        break;
    default:  // kHubletControlSubData
        EnqueueData(first, payload + kHubletControlHeadSize, length - kHubletControlHeadSize);
        break;
    }
}

void CHubletParser::FireControl(int subDeviceId, uint8_t command, int valueA, int valueB) {
    if (m_controlCb[subDeviceId] != nullptr) {
        m_controlCb[subDeviceId](command, valueA, valueB);
    } else if (m_controlCbCtx[subDeviceId] != nullptr) {
        m_controlCbCtx[subDeviceId](command, valueA, valueB, m_controlCtx[subDeviceId]);
    }
}

void CHubletParser::SetPnpCallback(HubletPnpCallback cb) {
    m_pnpCb = cb;
}
void CHubletParser::SetPnpCallbackCtx(HubletPnpCallbackCtx cb, void* context) {
    m_pnpCtx = context;
    m_pnpCbCtx = cb;
}
void CHubletParser::SetControlCallback(int id, HubletControlCallback cb) {
    if (IsValidId(id))
        m_controlCb[id] = cb;
}
void CHubletParser::SetControlCallbackCtx(int id, HubletControlCallbackCtx cb, void* context) {
    if (!IsValidId(id))
        return;
    m_controlCtx[id] = context;
    m_controlCbCtx[id] = cb;
}
