// The gateway's packet stream on the wire: every block the gateway sends is a packet of the
// magic "QVM", the id of the device it belongs to, a big-endian payload length L and L bytes
// of payload. Control packets (id 0) carry sub-device events by their first payload byte.
// NextHubletPacket is the one walk over a buffer of packets; it is pure (no state, no
// lock) and never reads outside the buffer it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct HubletPacketHeader {
    uint8_t magic[3];   // "QVM"
    uint8_t deviceId;   // kHubletControlId, kHubletPnpId or the device of the payload
    uint8_t length[2];  // payload length, big-endian
};
#pragma pack(pop)
static_assert(sizeof(HubletPacketHeader) == 6, "gateway packet header");
static_assert(offsetof(HubletPacketHeader, deviceId) == 3, "gateway packet header");
static_assert(offsetof(HubletPacketHeader, length) == 4, "gateway packet header");

enum : int { kHubletMagicSize = 3, kHubletHeaderSize = sizeof(HubletPacketHeader) };
extern const uint8_t kHubletMagic[kHubletMagicSize];  // 'Q' 'V' 'M'

enum : uint8_t {
    kHubletControlId = 0x00,  // payload is a control payload
    kHubletPnpId = 0xFF,      // payload is a plug-and-play event
};

// Printers behind the gateway whose automatic status blocks may be split out of their data.
enum : int { kHubletSplitStatusFirstId = 10, kHubletSplitStatusLastId = 19 };

// Control payload, by its first byte.
enum : uint8_t {
    kHubletControlState = 't',    // 't', sub-device id, state
    kHubletControlPair = 'u',     // 'u', value a, value b
    kHubletControlSubData = 's',  // 's', sub-device id, one further byte, data
};
enum : int {
    kHubletControlFirstArg = 1,   // sub-device id ('t', 's') or value a ('u')
    kHubletControlSecondArg = 2,  // state ('t'), value b ('u') or the further byte ('s')
    kHubletControlHeadSize = 3,   // 't', 'u' and 's' carry at least these; 's' data follows
};

// Event codes of the sub-device states that 't' reports.
enum : int {
    kHubletStateCode0 = 1200,
    kHubletStateCode1 = 1201,
    kHubletStateCode2 = 1202,
    kHubletStateCode4 = 1203,      // states 4 and 6
    kHubletStateCodeOther = 1204,  // states 3, 5 and every other
};
int HubletStateCode(uint8_t state);

struct HubletPacket {
    int deviceId;
    const uint8_t* payload;  // inside the walked buffer
    int length;
};

enum class HubletStep {
    kPacket,      // packet holds a complete packet; pos is right after its payload
    kIncomplete,  // a packet begins at pos (or its magic begins at the end) and runs past the end
    kEnd,         // no further packet; pos is the end
};

// From pos, skips one byte at a time until the magic, then reads the packet there.
HubletStep NextHubletPacket(const uint8_t* buffer, int count, int& pos, HubletPacket& packet);
