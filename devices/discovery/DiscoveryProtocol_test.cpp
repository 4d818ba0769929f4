// Decoding of discovery replies against golden datagrams written out from the wire layout:
// both kinds, every length class, short and foreign datagrams, and blocks of several.
#include "DiscoveryProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Hex(const char* text) {
    Bytes out;
    unsigned value = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0)
            continue;
        value = value * 16 + d;
        if (++digits == 2) {
            out.push_back(uint8_t(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

Bytes Text(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Body pieces: MAC 00:1B:2C:3D:4E:5F, address 10.231.7.2, values 1..7 (26 bytes), value 8,
// value 9 with the extension flag clear or set, and an extension of C0..FF.
const Bytes kUpToValue7 = Hex("00 1B 2C 3D 4E 5F  0A E7 07 02  11 12 13 14  21 22 23 24"
                              "31 32  41  51 52  61  71 72");
const Bytes kValue8 = Hex("81");
const Bytes kValue9Plain = Hex("11 92");
const Bytes kValue9Flagged = Hex("91 92");
Bytes Extension() {
    Bytes e;
    for (int i = 0; i < 64; ++i)
        e.push_back(uint8_t(0xC0 + i));
    return e;
}

const Bytes kImin30 = Text("IMIN") + kUpToValue7;
const Bytes kImin31 = Text("IMIN") + kUpToValue7 + kValue8;
const Bytes kImin97 = Text("IMIN") + kUpToValue7 + kValue8 + kValue9Flagged + Extension();
const Bytes kReg47 = Text("__[I_F]__[REG_RSP]") + kUpToValue7 + kValue8 + kValue9Plain;
const Bytes kReg111 =
    Text("__[I_F]__[REG_RSP]") + kUpToValue7 + kValue8 + kValue9Flagged + Extension();

bool Decode(const Bytes& b, _DISCOVERY_DEVICE_INFO_& r, uint8_t iface = 3) {
    return DecodeDiscoveryReply(b.data(), b.size(), iface, r);
}

bool AllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

void ExpectCommonFields(const _DISCOVERY_DEVICE_INFO_& r) {
    const uint8_t mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    const uint8_t ip[4] = {10, 231, 7, 2};
    EXPECT_EQ(0, std::memcmp(r.mac, mac, 6));
    EXPECT_EQ(0, std::memcmp(r.ip, ip, 4));
    EXPECT_EQ(0x14131211u, r.value1);
    EXPECT_EQ(0x24232221u, r.value2);
    EXPECT_EQ(0x3231u, r.value3);
    EXPECT_EQ(0x41u, r.value4);
    EXPECT_EQ(0x5251u, r.value5);
    EXPECT_EQ(0x61u, r.value6);
    EXPECT_EQ(0x7271u, r.value7);
    EXPECT_EQ(3u, r.interfaceNumber);
    EXPECT_EQ(0, std::memcmp(r.raw, kUpToValue7.data(), kUpToValue7.size()));
    EXPECT_EQ(3u, r.raw[93]);
}

TEST(DiscoveryReply, KindOneShortReplyLeavesLaterValuesZero) {
    _DISCOVERY_DEVICE_INFO_ r;
    ASSERT_TRUE(Decode(kImin30, r));
    ExpectCommonFields(r);
    EXPECT_EQ(1u, r.replyKind);
    EXPECT_STREQ("IMIN", r.header);
    EXPECT_EQ(0u, r.value8);
    EXPECT_EQ(0u, r.value9);
    EXPECT_TRUE(AllZero(r.extension, 64));
    EXPECT_EQ(30u, r.lengthCode);
    EXPECT_EQ(95u, r.rawLength);
    EXPECT_EQ(30u, r.raw[94]);
    EXPECT_TRUE(AllZero(r.raw + 26, 93 - 26));
    EXPECT_TRUE(AllZero(r.raw + 95, 512 - 95));
}

TEST(DiscoveryReply, KindOneMiddleAndOddLengthsTakeValueEight) {
    // 31 bytes, and any other length from 31 up (here 40 and 120) count as 31.
    Bytes longer = kImin31 + Hex("EE EE EE EE EE EE EE EE EE");
    Bytes longest = kImin97 + Hex("EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE"
                                  "EE EE EE");
    const Bytes* lengths[] = {&kImin31, &longer, &longest};
    for (const Bytes* b : lengths) {
        _DISCOVERY_DEVICE_INFO_ r;
        ASSERT_TRUE(Decode(*b, r)) << b->size();
        ExpectCommonFields(r);
        EXPECT_EQ(0x81u, r.value8);
        EXPECT_EQ(0u, r.value9) << b->size();
        EXPECT_TRUE(AllZero(r.extension, 64));
        EXPECT_EQ(31u, r.lengthCode);
        EXPECT_EQ(31u, r.raw[94]);
    }
}

TEST(DiscoveryReply, KindOneFullReplyFillsEverything) {
    _DISCOVERY_DEVICE_INFO_ r;
    ASSERT_TRUE(Decode(kImin97, r));
    ExpectCommonFields(r);
    EXPECT_EQ(0x81u, r.value8);
    EXPECT_EQ(0x9291u, r.value9);
    Bytes ext = Extension();
    EXPECT_EQ(0, std::memcmp(r.extension, ext.data(), 64));
    EXPECT_EQ(0, std::memcmp(r.raw + 29, ext.data(), 64));
    EXPECT_EQ(97u, r.lengthCode);
    EXPECT_EQ(97u, r.raw[94]);
}

TEST(DiscoveryReply, SetcAndSetRspHeadersAreTheirKinds) {
    _DISCOVERY_DEVICE_INFO_ r;
    ASSERT_TRUE(Decode(Text("SETC") + kUpToValue7, r));
    EXPECT_EQ(1u, r.replyKind);
    EXPECT_STREQ("SETC", r.header);
    ASSERT_TRUE(Decode(Text("__[I_F]__[SET_RSP]") + kUpToValue7 + kValue8 + kValue9Plain, r));
    EXPECT_EQ(2u, r.replyKind);
    EXPECT_STREQ("__[I_F]__[SET_RSP]", r.header);
    ExpectCommonFields(r);
}

TEST(DiscoveryReply, KindTwoTakesExtensionOnlyWhenFlaggedAndPresent) {
    _DISCOVERY_DEVICE_INFO_ r;
    ASSERT_TRUE(Decode(kReg47, r));
    ExpectCommonFields(r);
    EXPECT_EQ(2u, r.replyKind);
    EXPECT_STREQ("__[I_F]__[REG_RSP]", r.header);
    EXPECT_EQ(0x81u, r.value8);
    EXPECT_EQ(0x9211u, r.value9);
    EXPECT_TRUE(AllZero(r.extension, 64));
    EXPECT_EQ(93u, r.lengthCode);
    EXPECT_EQ(94u, r.rawLength);
    EXPECT_EQ(0u, r.raw[94]);

    ASSERT_TRUE(Decode(kReg111, r));
    Bytes ext = Extension();
    EXPECT_EQ(0x9291u, r.value9);
    EXPECT_EQ(0, std::memcmp(r.extension, ext.data(), 64));

    // Flag clear on a long datagram: no extension.
    Bytes unflagged = Text("__[I_F]__[REG_RSP]") + kUpToValue7 + kValue8 + kValue9Plain + ext;
    ASSERT_TRUE(Decode(unflagged, r));
    EXPECT_TRUE(AllZero(r.extension, 64));
    // Flag set, but the body is shorter than 93 bytes: no extension either.
    Bytes cut(kReg111.begin(), kReg111.end() - 1);
    ASSERT_TRUE(Decode(cut, r));
    EXPECT_EQ(0x9291u, r.value9);
    EXPECT_TRUE(AllZero(r.extension, 64));
}

TEST(DiscoveryReply, ShortAndForeignDatagramsAreRefused) {
    const Bytes cases[] = {
        Bytes(kImin30.begin(), kImin30.end() - 1),  // 29 bytes of kind 1
        Bytes(kReg47.begin(), kReg47.end() - 1),    // 46 bytes of kind 2
        Text("IMIN"),
        Text("__[I_F]__[REG_RSP]"),
        Text("FIND"),  // the probes themselves
        Text("__[I_F]__[PRT_REG]") + kUpToValue7 + kValue8 + kValue9Plain,
        Text("imin") + kUpToValue7,  // case matters
        Text("IMI"),
        Text("__[I_F]__[REG_RS]") + kUpToValue7 + kValue8 + kValue9Plain,
        Hex("00 00 00 00") + kUpToValue7,
        Bytes(),
    };
    for (const Bytes& b : cases) {
        _DISCOVERY_DEVICE_INFO_ r;
        std::memset(&r, 0x5A, sizeof(r));
        EXPECT_FALSE(Decode(b, r)) << std::string(b.begin(), b.end());
        EXPECT_TRUE(AllZero(reinterpret_cast<const uint8_t*>(&r), sizeof(r)));
    }
    _DISCOVERY_DEVICE_INFO_ r;
    EXPECT_FALSE(DecodeDiscoveryReply(nullptr, 30, 0, r));
}

TEST(DiscoveryReply, BlockOfSeveralRepliesSplitsAtEachReply) {
    struct Case {
        std::vector<const Bytes*> parts;
    };
    const Case cases[] = {
        {{&kImin30, &kReg47}}, {{&kImin97, &kImin30}},          {{&kImin31, &kImin31, &kImin30}},
        {{&kReg47, &kReg111}}, {{&kReg111, &kImin97, &kReg47}},
    };
    for (const Case& c : cases) {
        Bytes block;
        for (const Bytes* p : c.parts)
            block = block + *p;
        size_t at = 0;
        for (const Bytes* p : c.parts) {
            ASSERT_LT(at, block.size());
            EXPECT_EQ(p->size(), DiscoveryReplyExtent(block.data() + at, block.size() - at));
            at += p->size();
        }
        EXPECT_EQ(block.size(), at);
    }
    // A reply followed by foreign bytes keeps them (a datagram may carry more than its body);
    // foreign bytes at the front end the walk.
    Bytes tail = kImin30 + Hex("01 02 03");
    EXPECT_EQ(tail.size(), DiscoveryReplyExtent(tail.data(), tail.size()));
    Bytes front = Hex("01 02 03") + kImin30;
    EXPECT_EQ(0u, DiscoveryReplyExtent(front.data(), front.size()));
    // A long kind 2 reply without a header after it is one reply.
    Bytes long2 = kReg111 + Hex("AA AA AA AA");
    EXPECT_EQ(long2.size(), DiscoveryReplyExtent(long2.data(), long2.size()));
}

TEST(DiscoveryReply, KeyIsUpperCaseMacAndDottedAddress) {
    _DISCOVERY_DEVICE_INFO_ r;
    ASSERT_TRUE(Decode(kImin30, r));
    wchar_t key[kDiscoveryKeyLength];
    DiscoveryDeviceKey(r, key);
    EXPECT_STREQ(L"00:1B:2C:3D:4E:5F|10.231.7.2", key);
    const uint8_t ip[4] = {10, 231, 7, 2};
    uint32_t expected;
    std::memcpy(&expected, ip, 4);
    EXPECT_EQ(expected, DiscoveryReplyAddress(r));
}

}  // namespace
