// The gateway's packet stream (see HubletPacket.h).
#include "HubletPacket.h"

#include <cstring>

const uint8_t kHubletMagic[kHubletMagicSize] = {'Q', 'V', 'M'};

int HubletStateCode(uint8_t state) {
    switch (state) {
    case 0:
        return kHubletStateCode0;
    case 1:
        return kHubletStateCode1;
    case 2:
        return kHubletStateCode2;
    case 4:
    case 6:
        return kHubletStateCode4;
    default:
        return kHubletStateCodeOther;
    }
}

HubletStep NextHubletPacket(const uint8_t* buffer, int count, int& pos, HubletPacket& packet) {
    if (buffer == nullptr || pos < 0)
        return HubletStep::kEnd;
    // One byte at a time: a magic may begin inside bytes that broke an earlier one ("QQVM").
    while (pos < count) {
        const int left = count - pos;
        if (left < kHubletMagicSize) {
            // The start of a magic at the very end is the start of a packet still coming.
            if (std::memcmp(buffer + pos, kHubletMagic, left) == 0)
                return HubletStep::kIncomplete;
            ++pos;
            continue;
        }
        if (std::memcmp(buffer + pos, kHubletMagic, kHubletMagicSize) != 0) {
            ++pos;
            continue;
        }
        if (left < kHubletHeaderSize)
            return HubletStep::kIncomplete;
        HubletPacketHeader header;
        std::memcpy(&header, buffer + pos, sizeof(header));
        const int length = (header.length[0] << 8) | header.length[1];
        if (left - kHubletHeaderSize < length)
            return HubletStep::kIncomplete;
        packet.deviceId = header.deviceId;
        packet.payload = buffer + pos + kHubletHeaderSize;
        packet.length = length;
        pos += kHubletHeaderSize + length;
        return HubletStep::kPacket;
    }
    pos = count;
    return HubletStep::kEnd;
}
