// Decoding of the discovery replies; see DiscoveryProtocol.h.
#include "DiscoveryProtocol.h"

#include <cstring>
#include <cwchar>

const char kDiscoveryFindProbe[] = "FIND";
const char kDiscoveryRegisterProbe[] = "__[I_F]__[PRT_REG]";
const char kDiscoveryHeaderImin[] = "IMIN";
const char kDiscoveryHeaderSetc[] = "SETC";
const char kDiscoveryHeaderRegRsp[] = "__[I_F]__[REG_RSP]";
const char kDiscoveryHeaderSetRsp[] = "__[I_F]__[SET_RSP]";

static_assert(sizeof(kDiscoveryFindProbe) - 1 == kDiscoveryFindProbeLength, "probe length");
static_assert(sizeof(kDiscoveryRegisterProbe) - 1 == kDiscoveryRegisterProbeLength, "probe length");
static_assert(sizeof(kDiscoveryHeaderRegRsp) - 1 == kDiscoveryKind2HeaderLength, "header length");
static_assert(kDiscoveryKind2HeaderLength + kDiscoveryBodyLength == kDiscoveryKind2ExtendedLength,
              "kind 2 length");
static_assert(kDiscoveryKind1HeaderLength + kDiscoveryBodyLength == kDiscoveryKind1FullLength,
              "kind 1 length");

namespace {

bool StartsWith(const uint8_t* data, size_t count, const char* text, size_t length) {
    return count >= length && std::memcmp(data, text, length) == 0;
}

// The lengths a reply of a kind usually has, longest first; the block is cut at one of them
// before any other place where a header follows.
const size_t kKind1Lengths[] = {kDiscoveryKind1FullLength, kDiscoveryKind1MiddleLength,
                                kDiscoveryKind1ShortLength};
const size_t kKind2Lengths[] = {kDiscoveryKind2ExtendedLength, kDiscoveryKind2MinLength};

}  // namespace

uint8_t DiscoveryReplyKind(const uint8_t* data, size_t count) {
    if (!data)
        return kDiscoveryKindNone;
    if (StartsWith(data, count, kDiscoveryHeaderImin, kDiscoveryKind1HeaderLength) ||
        StartsWith(data, count, kDiscoveryHeaderSetc, kDiscoveryKind1HeaderLength))
        return kDiscoveryKindFind;
    if (StartsWith(data, count, kDiscoveryHeaderRegRsp, kDiscoveryKind2HeaderLength) ||
        StartsWith(data, count, kDiscoveryHeaderSetRsp, kDiscoveryKind2HeaderLength))
        return kDiscoveryKindRegister;
    return kDiscoveryKindNone;
}

size_t DiscoveryReplyExtent(const uint8_t* data, size_t count) {
    uint8_t kind = DiscoveryReplyKind(data, count);
    if (kind == kDiscoveryKindNone)
        return 0;
    const size_t* lengths = kind == kDiscoveryKindFind ? kKind1Lengths : kKind2Lengths;
    size_t lengthCount = kind == kDiscoveryKindFind ? 3 : 2;
    for (size_t i = 0; i < lengthCount; ++i)
        if (lengths[i] == count)
            return count;
    for (size_t i = 0; i < lengthCount; ++i)
        if (lengths[i] < count && DiscoveryReplyKind(data + lengths[i], count - lengths[i]))
            return lengths[i];
    size_t shortest = lengths[lengthCount - 1];
    for (size_t at = shortest; at < count; ++at)
        if (DiscoveryReplyKind(data + at, count - at))
            return at;
    return count;
}

bool DecodeDiscoveryReply(const uint8_t* data, size_t count, uint8_t interfaceNumber,
                          _DISCOVERY_DEVICE_INFO_& record) {
    std::memset(&record, 0, sizeof(record));
    uint8_t kind = DiscoveryReplyKind(data, count);
    if (kind == kDiscoveryKindNone)
        return false;

    uint8_t body[kDiscoveryBodyLength] = {};
    size_t headerLength;
    uint8_t lengthCode;
    if (kind == kDiscoveryKindFind) {
        if (count < kDiscoveryKind1ShortLength)
            return false;
        headerLength = kDiscoveryKind1HeaderLength;
        size_t bodyBytes;
        if (count == kDiscoveryKind1ShortLength) {
            bodyBytes = kDiscoveryKind1ShortLength - headerLength;
            lengthCode = kDiscoveryKind1ShortLength;
        } else if (count == kDiscoveryKind1FullLength) {
            bodyBytes = kDiscoveryBodyLength;
            lengthCode = kDiscoveryKind1FullLength;
        } else {
            bodyBytes = kDiscoveryKind1MiddleLength - headerLength;
            lengthCode = kDiscoveryKind1MiddleLength;
        }
        std::memcpy(body, data + headerLength, bodyBytes);
        record.rawLength = kDiscoveryRawLengthKind1;
    } else {
        if (count < kDiscoveryKind2MinLength)
            return false;
        headerLength = kDiscoveryKind2HeaderLength;
        std::memcpy(body, data + headerLength, kBodyExtension);
        if ((body[kBodyValue9] & kBodyExtensionFlag) &&
            count - headerLength >= static_cast<size_t>(kDiscoveryBodyLength))
            std::memcpy(body + kBodyExtension, data + headerLength + kBodyExtension,
                        kDiscoveryBodyLength - kBodyExtension);
        lengthCode = kDiscoveryKind2LengthCode;
        record.rawLength = kDiscoveryRawLengthKind2;
    }

    std::memcpy(record.raw, body, kDiscoveryBodyLength);
    record.raw[kDiscoveryBodyLength] = interfaceNumber;
    if (kind == kDiscoveryKindFind)
        record.raw[kDiscoveryBodyLength + 1] = lengthCode;
    record.replyKind = kind;
    std::memcpy(record.header, data, headerLength);
    std::memcpy(record.mac, body + kBodyMac, sizeof(record.mac));
    std::memcpy(record.ip, body + kBodyIp, sizeof(record.ip));
    std::memcpy(&record.value1, body + kBodyValue1, sizeof(record.value1));
    std::memcpy(&record.value2, body + kBodyValue2, sizeof(record.value2));
    std::memcpy(&record.value3, body + kBodyValue3, sizeof(record.value3));
    record.value4 = body[kBodyValue4];
    std::memcpy(&record.value5, body + kBodyValue5, sizeof(record.value5));
    record.value6 = body[kBodyValue6];
    std::memcpy(&record.value7, body + kBodyValue7, sizeof(record.value7));
    record.value8 = body[kBodyValue8];
    std::memcpy(&record.value9, body + kBodyValue9, sizeof(record.value9));
    std::memcpy(record.extension, body + kBodyExtension, sizeof(record.extension));
    record.interfaceNumber = interfaceNumber;
    record.lengthCode = lengthCode;
    return true;
}

uint32_t DiscoveryReplyAddress(const _DISCOVERY_DEVICE_INFO_& record) {
    uint32_t address;
    std::memcpy(&address, record.ip, sizeof(address));
    return address;
}

void DiscoveryDeviceKey(const _DISCOVERY_DEVICE_INFO_& record, wchar_t* out) {
    const uint8_t* m = record.mac;
    const uint8_t* a = record.ip;
    std::swprintf(out, kDiscoveryKeyLength, L"%02X:%02X:%02X:%02X:%02X:%02X|%d.%d.%d.%d", m[0],
                  m[1], m[2], m[3], m[4], m[5], a[0], a[1], a[2], a[3]);
}
