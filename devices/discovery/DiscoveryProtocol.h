// The UDP discovery protocol on the wire: the two probes, the ports, the two reply kinds,
// and the decoded reply record _DISCOVERY_DEVICE_INFO_. Decoding is pure (no sockets, no
// locks), so the scanner's event threads can call it side by side.
//
// A received block may hold several datagrams back to back (the socket drains everything
// waiting at once); DiscoveryReplyExtent tells where the reply at the front of a block ends,
// so the caller walks the block reply by reply.
#pragma once

#include <cstddef>
#include <cstdint>

// Probes; sent without terminator.
extern const char kDiscoveryFindProbe[];      // "FIND"
extern const char kDiscoveryRegisterProbe[];  // "__[I_F]__[PRT_REG]"
enum : int {
    kDiscoveryFindProbeLength = 4,
    kDiscoveryRegisterProbeLength = 18,
    kDiscoveryProbeBufferSize = 19,
};

// Socket A sends "FIND" from 48780 to 48781, socket B the register probe from 9000 to 3337.
enum : uint16_t {
    kDiscoveryFindLocalPort = 48780,
    kDiscoveryFindRemotePort = 48781,
    kDiscoveryRegisterLocalPort = 9000,
    kDiscoveryRegisterRemotePort = 3337,
};

// Reply kinds and their headers.
enum : uint8_t {
    kDiscoveryKindNone = 0,
    kDiscoveryKindFind = 1,      // "IMIN" / "SETC"
    kDiscoveryKindRegister = 2,  // "__[I_F]__[REG_RSP]" / "__[I_F]__[SET_RSP]"
};
extern const char kDiscoveryHeaderImin[];
extern const char kDiscoveryHeaderSetc[];
extern const char kDiscoveryHeaderRegRsp[];
extern const char kDiscoveryHeaderSetRsp[];
enum : int {
    kDiscoveryKind1HeaderLength = 4,
    kDiscoveryKind2HeaderLength = 18,
    kDiscoveryBodyLength = 93,            // every field up to the end of the extension
    kDiscoveryKind1ShortLength = 30,      // body of 26 bytes: ends before value 8
    kDiscoveryKind1MiddleLength = 31,     // body of 27 bytes: ends before value 9
    kDiscoveryKind1FullLength = 97,       // body of 93 bytes
    kDiscoveryKind2MinLength = 47,        // header and 29 body bytes
    kDiscoveryKind2ExtendedLength = 111,  // header and the full body
    kDiscoveryKind2LengthCode = 93,
    kDiscoveryRawLengthKind1 = 95,
    kDiscoveryRawLengthKind2 = 94,
};

// Body offsets.
enum : int {
    kBodyMac = 0,
    kBodyIp = 6,
    kBodyValue1 = 10,
    kBodyValue2 = 14,
    kBodyValue3 = 18,
    kBodyValue4 = 20,
    kBodyValue5 = 21,
    kBodyValue6 = 23,
    kBodyValue7 = 24,
    kBodyValue8 = 26,
    kBodyValue9 = 27,
    kBodyExtension = 29,
};
enum : uint8_t { kBodyExtensionFlag = 0x80 };  // high bit of body byte 27 (kind 2)

#pragma pack(push, 1)
// One decoded reply; integers little-endian (the wire bytes as they come).
struct _DISCOVERY_DEVICE_INFO_ {
    uint8_t raw[512];    // body bytes 0..92, interface number, kind 1: length code
    uint32_t rawLength;  // 95 kind 1, 94 kind 2
    uint8_t replyKind;   // kDiscoveryKind*
    char header[32];     // 4 or 18 characters, zero-filled
    uint8_t mac[6];
    uint8_t ip[4];  // in the order of the dotted form
    uint32_t value1;
    uint32_t value2;
    uint16_t value3;
    uint8_t value4;
    uint16_t value5;
    uint8_t value6;
    uint16_t value7;
    uint8_t value8;
    uint16_t value9;
    uint8_t extension[64];
    uint8_t interfaceNumber;  // the interface whose socket received the reply
    uint8_t lengthCode;       // kind 1: 30, 31 or 97; kind 2: 93
};
#pragma pack(pop)
static_assert(sizeof(_DISCOVERY_DEVICE_INFO_) == 644, "discovery record layout");
static_assert(offsetof(_DISCOVERY_DEVICE_INFO_, rawLength) == 512, "discovery record layout");
static_assert(offsetof(_DISCOVERY_DEVICE_INFO_, header) == 517, "discovery record layout");
static_assert(offsetof(_DISCOVERY_DEVICE_INFO_, mac) == 549, "discovery record layout");
static_assert(offsetof(_DISCOVERY_DEVICE_INFO_, ip) == 555, "discovery record layout");
static_assert(offsetof(_DISCOVERY_DEVICE_INFO_, value9) == 576, "discovery record layout");
static_assert(offsetof(_DISCOVERY_DEVICE_INFO_, extension) == 578, "discovery record layout");
static_assert(offsetof(_DISCOVERY_DEVICE_INFO_, interfaceNumber) == 642, "discovery record layout");

// Kind of the reply at the front of data (by its header), or kDiscoveryKindNone.
uint8_t DiscoveryReplyKind(const uint8_t* data, size_t count);

// Bytes of the reply at the front of a block of count bytes: up to the end of the block or
// to the next reply header after the kind's shortest length; 0 when the front holds no
// reply header (the rest of the block is then not a reply either).
size_t DiscoveryReplyExtent(const uint8_t* data, size_t count);

// Decodes one reply of count bytes (one datagram) into record, which it zeroes first.
// False, with the record zeroed, for a datagram of another kind and for one shorter than
// its kind's body (under 30 bytes for kind 1, under 47 for kind 2).
bool DecodeDiscoveryReply(const uint8_t* data, size_t count, uint8_t interfaceNumber,
                          _DISCOVERY_DEVICE_INFO_& record);

// The reply's body address in network order (as a 32-bit value in memory order).
uint32_t DiscoveryReplyAddress(const _DISCOVERY_DEVICE_INFO_& record);

// Key of a record in the found map: "%02X:%02X:%02X:%02X:%02X:%02X|%d.%d.%d.%d"; out holds
// at least kDiscoveryKeyLength characters.
enum : int { kDiscoveryKeyLength = 40 };
void DiscoveryDeviceKey(const _DISCOVERY_DEVICE_INFO_& record, wchar_t* out);
