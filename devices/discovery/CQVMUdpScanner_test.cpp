// The scanner without a network: replies handed to OnReply as a socket's event thread
// would, the found map's order, the sender check and blocks of several replies.
#include "CQVMUdpScanner.h"

#include <gtest/gtest.h>

#include "XTrace.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// A 30-byte "IMIN" reply (or a 47-byte register reply) for mac and address.
Bytes Reply(const uint8_t mac[6], const uint8_t ip[4], bool kind2 = false) {
    const char* header = kind2 ? "__[I_F]__[REG_RSP]" : "IMIN";
    Bytes b(header, header + std::strlen(header));
    b.insert(b.end(), mac, mac + 6);
    b.insert(b.end(), ip, ip + 4);
    b.resize(kind2 ? 47 : 30, 0x33);
    return b;
}

uint32_t Addr(const uint8_t ip[4]) {
    uint32_t a;
    std::memcpy(&a, ip, 4);
    return a;
}

std::wstring Key(const uint8_t mac[6], const uint8_t ip[4]) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%02X:%02X:%02X:%02X:%02X:%02X|%d.%d.%d.%d", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5], ip[0], ip[1], ip[2], ip[3]);
    return text;
}

// The map's rule: bucket (h = h * 33 + c, 32 bits) mod 17, walked from 0; in a bucket the
// newest key first.
unsigned Bucket(const std::wstring& key) {
    unsigned h = 0;
    for (wchar_t c : key)
        h = h * 33 + (unsigned)(unsigned short)c;
    return h % 17;
}

std::vector<std::wstring> FoundList(CQVMUdpScanner& scanner) {
    XStringWList* list = scanner.GetFoundIpList();
    std::vector<std::wstring> out;
    for (int i = 0; i < list->GetCount(); ++i)
        out.push_back(list->GetAt(i).GetBuffer());
    delete list;
    return out;
}

struct Device {
    uint8_t mac[6];
    uint8_t ip[4];
};

Device MakeDevice(int n) {
    Device d = {{0x00, 0x1B, 0x2C, 0x00, 0x00, uint8_t(n)}, {10, 231, 7, uint8_t(10 + n)}};
    return d;
}

TEST(CQVMUdpScanner, FoundListFollowsTheMapOrder) {
    CQVMUdpScanner scanner;
    // Twelve devices, among them at least one pair sharing a bucket, added in this order.
    std::vector<Device> devices;
    for (int n = 0; n < 12; ++n)
        devices.push_back(MakeDevice(n));
    std::vector<std::vector<int>> buckets(17);
    for (int n = 0; n < 12; ++n) {
        const Device& d = devices[n];
        Bytes r = Reply(d.mac, d.ip, n % 2 == 1);
        ASSERT_TRUE(scanner.OnReply(r.data(), int(r.size()), 0, Addr(d.ip)));
        buckets[Bucket(Key(d.mac, d.ip))].insert(buckets[Bucket(Key(d.mac, d.ip))].begin(), n);
    }
    bool shared = false;
    std::vector<std::wstring> expected;
    for (const std::vector<int>& bucket : buckets) {
        shared = shared || bucket.size() > 1;
        for (int n : bucket)
            expected.push_back(L"10.231.7." + std::to_wstring(10 + n));
    }
    ASSERT_TRUE(shared) << "pick devices that share a bucket";
    EXPECT_EQ(expected, FoundList(scanner));
    EXPECT_EQ(12, scanner.GetFoundCount());

    // A known key answering again keeps its place and takes the new record.
    const Device& d = devices[0];
    Bytes again = Reply(d.mac, d.ip, true);
    ASSERT_TRUE(scanner.OnReply(again.data(), int(again.size()), 1, Addr(d.ip)));
    EXPECT_EQ(expected, FoundList(scanner));
    _DISCOVERY_DEVICE_INFO_ record;
    ASSERT_TRUE(scanner.GetFoundRecord(Key(d.mac, d.ip).c_str(), record));
    EXPECT_EQ(2u, record.replyKind);
    EXPECT_EQ(1u, record.interfaceNumber);

    scanner.ClearFoundDevices();
    EXPECT_TRUE(FoundList(scanner).empty());
    EXPECT_EQ(0, scanner.GetFoundCount());
}

TEST(CQVMUdpScanner, BlockOfSeveralRepliesIsWalkedReplyByReply) {
    CQVMUdpScanner scanner;
    Device a = MakeDevice(1), b = MakeDevice(2);
    std::memcpy(b.ip, a.ip, 4);  // a second MAC behind one sender address
    Bytes block = Reply(a.mac, a.ip);
    Bytes second = Reply(b.mac, b.ip, true);
    Bytes third = Reply(a.mac, a.ip, true);
    block.insert(block.end(), second.begin(), second.end());
    block.insert(block.end(), third.begin(), third.end());
    ASSERT_TRUE(scanner.OnReply(block.data(), int(block.size()), 0, Addr(a.ip)));
    EXPECT_EQ(1, scanner.GetFoundCount());
    EXPECT_EQ(1, scanner.GetDropCount(Addr(a.ip), CQVMUdpScanner::DROP_SECOND_MAC));
    _DISCOVERY_DEVICE_INFO_ record;
    ASSERT_TRUE(scanner.GetFoundRecord(Key(a.mac, a.ip).c_str(), record));
    EXPECT_EQ(2u, record.replyKind) << "the third reply of the block was not taken";
}

TEST(CQVMUdpScanner, AnAddressIsListedOnceHoweverManyMacsAnswerForIt) {
    CQVMUdpScanner scanner;
    const Device first = MakeDevice(1), other = MakeDevice(2);
    for (int n = 0; n < 20; ++n) {
        Device d = first;
        d.mac[5] = uint8_t(0x80 + n);
        Bytes r = Reply(d.mac, d.ip, n % 2 == 1);
        EXPECT_EQ(n == 0, scanner.OnReply(r.data(), int(r.size()), 0, Addr(d.ip))) << n;
    }
    Bytes r = Reply(other.mac, other.ip);
    ASSERT_TRUE(scanner.OnReply(r.data(), int(r.size()), 0, Addr(other.ip)));

    std::vector<std::wstring> found = FoundList(scanner);
    std::sort(found.begin(), found.end());
    EXPECT_EQ((std::vector<std::wstring>{L"10.231.7.11", L"10.231.7.12"}), found);
    Device winner = first;
    winner.mac[5] = 0x80;
    _DISCOVERY_DEVICE_INFO_ record;
    EXPECT_TRUE(scanner.GetFoundRecord(Key(winner.mac, winner.ip).c_str(), record))
        << "the first MAC that answered is the one kept";
    EXPECT_EQ(19, scanner.GetDropCount(Addr(first.ip), CQVMUdpScanner::DROP_SECOND_MAC));

    // The first MAC answering again is the same printer, not a drop.
    Bytes again = Reply(winner.mac, winner.ip, true);
    EXPECT_TRUE(scanner.OnReply(again.data(), int(again.size()), 0, Addr(first.ip)));
    EXPECT_EQ(19, scanner.GetDropCount(Addr(first.ip), CQVMUdpScanner::DROP_SECOND_MAC));

    // A new scan forgets the addresses and the counts.
    scanner.ClearFoundDevices();
    Device late = first;
    late.mac[5] = 0x85;
    Bytes lateReply = Reply(late.mac, late.ip);
    EXPECT_TRUE(scanner.OnReply(lateReply.data(), int(lateReply.size()), 0, Addr(late.ip)));
    EXPECT_EQ(0, scanner.GetDropCount(Addr(first.ip), CQVMUdpScanner::DROP_SECOND_MAC));
}

TEST(CQVMUdpScanner, DropsAreCountedPerSenderAndKindAndTracedOnlyTheFirstTime) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring home =
        std::wstring(temp) + L"scanner_drops_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(home.c_str(), nullptr);
    XTrace::SetHomeFolder(XStringW(home.c_str()));
    XTrace::Open(1, XTrace::APP_TRACE_ID, XStringW(L"drops"), XStringW(), false);
    {
        CQVMUdpScanner scanner;
        const Device flooder = MakeDevice(1), liar = MakeDevice(2), good = MakeDevice(3);
        Bytes foreign = Reply(liar.mac, liar.ip);
        Bytes garbage(40, 0x55);
        Bytes shortReply = Reply(flooder.mac, flooder.ip);
        shortReply.resize(20);
        struct Case {
            const char* what;
            const Bytes* datagram;
            CQVMUdpScanner::DropKind kind;
            int times;
        };
        const Case cases[] = {
            {"replies naming another address", &foreign, CQVMUdpScanner::DROP_FOREIGN_ADDRESS, 500},
            {"datagrams of no reply kind", &garbage, CQVMUdpScanner::DROP_MALFORMED, 300},
            {"replies shorter than their body", &shortReply, CQVMUdpScanner::DROP_MALFORMED, 200},
        };
        for (const Case& c : cases)
            for (int i = 0; i < c.times; ++i)
                EXPECT_FALSE(scanner.OnReply(c.datagram->data(), int(c.datagram->size()), 0,
                                             Addr(flooder.ip)))
                    << c.what;
        Bytes r = Reply(good.mac, good.ip);
        EXPECT_TRUE(scanner.OnReply(r.data(), int(r.size()), 0, Addr(good.ip)))
            << "a good reply amid the flood is still taken";
        EXPECT_EQ(500,
                  scanner.GetDropCount(Addr(flooder.ip), CQVMUdpScanner::DROP_FOREIGN_ADDRESS));
        EXPECT_EQ(500, scanner.GetDropCount(Addr(flooder.ip), CQVMUdpScanner::DROP_MALFORMED));
        EXPECT_EQ(0, scanner.GetDropCount(Addr(good.ip), CQVMUdpScanner::DROP_MALFORMED));

        // Senders beyond the noted ones (the flooder is one) are counted together, untraced.
        const int senders = CQVMUdpScanner::MAX_NOTED_SENDERS + 10;
        for (int n = 0; n < senders; ++n)
            scanner.OnReply(garbage.data(), int(garbage.size()), 0, htonl(0x0A630000u + n));
        EXPECT_EQ(senders - (CQVMUdpScanner::MAX_NOTED_SENDERS - 1),
                  scanner.GetDropCount(0, CQVMUdpScanner::DROP_MALFORMED));
        scanner.TraceDropCounts();
    }
    XTrace::Close(XTrace::APP_TRACE_ID);
    XTrace::SetHomeFolder(XStringW());

    std::wstring text;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((home + L"\\Log\\drops_*.log").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    FindClose(find);
    const std::wstring path = home + L"\\Log\\" + data.cFileName;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    std::vector<wchar_t> buffer(1 << 20);
    DWORD got = 0;
    ReadFile(file, buffer.data(), DWORD(buffer.size() * 2), &got, nullptr);
    CloseHandle(file);
    DeleteFileW(path.c_str());
    RemoveDirectoryW((home + L"\\Log").c_str());
    RemoveDirectoryW(home.c_str());
    text.assign(buffer.data(), got / 2);

    auto count = [&text](const std::wstring& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(1, count(L"reply for 10.231.7.12 from 10.231.7.11 refused")) << text;
    EXPECT_EQ(1, count(L"bytes from 10.231.7.11 dropped as malformed")) << text;
    EXPECT_EQ(1, count(L"500 datagrams from 10.231.7.11 refused")) << text;
    EXPECT_EQ(1, count(L"500 datagrams from 10.231.7.11 dropped as malformed")) << text;
    EXPECT_EQ(1, count(L"bytes from 10.99.0.254 dropped as malformed")) << "last noted sender";
    EXPECT_EQ(0, count(L"bytes from 10.99.0.255 dropped")) << "first sender beyond the noted";
    EXPECT_EQ(1, count(L"11 datagrams from other senders dropped as malformed")) << text;
}

TEST(CQVMUdpScanner, ReplyIsStoredOnlyFromTheAddressItNames) {
    CQVMUdpScanner scanner;
    Device honest = MakeDevice(1), liar = MakeDevice(2);
    Bytes r = Reply(liar.mac, liar.ip);
    EXPECT_FALSE(scanner.OnReply(r.data(), int(r.size()), 0, Addr(honest.ip)));
    EXPECT_EQ(0, scanner.GetFoundCount());

    // In one block, only the reply matching the sender counts.
    Bytes block = Reply(honest.mac, honest.ip);
    block.insert(block.end(), r.begin(), r.end());
    EXPECT_TRUE(scanner.OnReply(block.data(), int(block.size()), 0, Addr(honest.ip)));
    EXPECT_EQ(std::vector<std::wstring>{L"10.231.7.11"}, FoundList(scanner));
}

TEST(CQVMUdpScanner, ShortAndForeignRepliesStoreNothing) {
    CQVMUdpScanner scanner;
    Device d = MakeDevice(1);
    Bytes shortReply = Reply(d.mac, d.ip);
    shortReply.resize(29);
    Bytes shortRegister = Reply(d.mac, d.ip, true);
    shortRegister.resize(46);
    const char probe[] = "FIND";
    EXPECT_FALSE(scanner.OnReply(shortReply.data(), int(shortReply.size()), 0, Addr(d.ip)));
    EXPECT_FALSE(scanner.OnReply(shortRegister.data(), int(shortRegister.size()), 0, Addr(d.ip)));
    EXPECT_FALSE(scanner.OnReply(reinterpret_cast<const uint8_t*>(probe), 4, 0, Addr(d.ip)));
    EXPECT_FALSE(scanner.OnReply(nullptr, 30, 0, Addr(d.ip)));
    EXPECT_EQ(0, scanner.GetFoundCount());
}

void Collect(_DISCOVERY_DEVICE_INFO_ record, void* context) {
    static_cast<std::vector<uint8_t>*>(context)->push_back(record.replyKind);
}

TEST(CQVMUdpScanner, FoundCallbackSeesNewKeysOrEveryReply) {
    Device d = MakeDevice(3);
    Bytes one = Reply(d.mac, d.ip), two = Reply(d.mac, d.ip, true);
    for (bool newOnly : {true, false}) {
        CQVMUdpScanner scanner;
        std::vector<uint8_t> seen;
        scanner.SetFoundCallback(&Collect, &seen, newOnly);
        scanner.OnReply(one.data(), int(one.size()), 0, Addr(d.ip));
        scanner.OnReply(two.data(), int(two.size()), 0, Addr(d.ip));
        const std::vector<uint8_t> expected =
            newOnly ? std::vector<uint8_t>{1} : std::vector<uint8_t>{1, 2};
        EXPECT_EQ(expected, seen);
    }
}

TEST(CQVMUdpScanner, ProbesAreTheWireTexts) {
    char buffer[kDiscoveryProbeBufferSize] = {};
    EXPECT_EQ(4, CQVMUdpScanner::BuildProbe(buffer, CQVMUdpScanner::PROBE_FIND));
    EXPECT_STREQ("FIND", buffer);
    std::memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(18, CQVMUdpScanner::BuildProbe(buffer, CQVMUdpScanner::PROBE_REGISTER));
    EXPECT_STREQ("__[I_F]__[PRT_REG]", buffer);
    std::memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(0, CQVMUdpScanner::BuildProbe(buffer, 3));
    EXPECT_STREQ("", buffer);
}

}  // namespace
