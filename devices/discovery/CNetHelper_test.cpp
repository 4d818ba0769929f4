// Address texts: what they convert to; the interface list as far as a machine without a
// known network can show it, and a list that could not be had (many interfaces: the
// installer's search test on a network of its own).
#include "CNetHelper.h"

#include <gtest/gtest.h>

#include <winsock2.h>

namespace {

uint32_t Net(int a, int b, int c, int d) {
    return htonl((uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d));
}

TEST(CNetHelper, ConvertsPartsAsDecimalInNetworkOrder) {
    EXPECT_EQ(Net(10, 0, 0, 1), CNetHelper::GetIpAddress(L"10.0.0.1"));
    EXPECT_EQ(Net(10, 231, 7, 2), CNetHelper::GetIpAddress(L"10.231.7.2"));
    // Which texts are addresses is the one rule's table (IPv4Address_test.cpp).
    EXPECT_EQ(CNetHelper::INVALID_ADDRESS, CNetHelper::GetIpAddress(L"010.008.009.001"));
    EXPECT_EQ(CNetHelper::INVALID_ADDRESS, CNetHelper::GetIpAddress(L"10..0.0.1"));
    EXPECT_EQ(CNetHelper::INVALID_ADDRESS, CNetHelper::GetIpAddress(L"192.168.0.256"));
    EXPECT_EQ(CNetHelper::INVALID_ADDRESS, CNetHelper::GetIpAddress(L"10.0.0.1:9100"));

    // The two-argument form tells the broadcast address from failure.
    uint32_t address = 0;
    EXPECT_TRUE(CNetHelper::GetIpAddress(L"255.255.255.255", address));
    EXPECT_EQ(0xFFFFFFFFu, address);
    EXPECT_FALSE(CNetHelper::GetIpAddress(L"10.0.0", address));
}

TEST(CNetHelper, InterfaceCountMatchesTheRecordsHandedOut) {
    int count = CNetHelper::GetNetworkInterfaceList(nullptr);
    ASSERT_GE(count, 0);
    NetInterfaceRecord* records[CNetHelper::kMaxInterfaces] = {};
    int filled = CNetHelper::GetNetworkInterfaceList(records);
    EXPECT_EQ(count, filled);
    for (int i = 0; i < filled; ++i) {
        ASSERT_NE(nullptr, records[i]);
        EXPECT_EQ(3u, records[i]->flags & 3u);
        EXPECT_NE(Net(127, 0, 0, 1), records[i]->address);
        EXPECT_NE(0u, records[i]->address);
        delete records[i];
    }
    // A smaller array gets no more records than it has room for.
    if (count > 0) {
        NetInterfaceRecord* one[1] = {};
        EXPECT_EQ(1, CNetHelper::GetNetworkInterfaceList(one, 1));
        delete one[0];
    }
}

// A list that could not be had answers 0 as an empty one does, and says why beside it: a
// failing call, and a list that stays too long for the largest buffer.
TEST(CNetHelper, AListThatCouldNotBeHadIsToldFromAnEmptyOne) {
    DWORD failure = 99;
    const int count = CNetHelper::GetNetworkInterfaceList(nullptr, 0, &failure);
    EXPECT_EQ(0u, failure) << "this machine's list was read";
    for (const DWORD error : {DWORD(WSAENETDOWN), DWORD(WSAEFAULT)}) {
        SCOPED_TRACE(error);
        CNetHelper::SetListFailureForTests(error);
        NetInterfaceRecord* records[CNetHelper::kMaxInterfaces] = {};
        failure = 0;
        EXPECT_EQ(
            0, CNetHelper::GetNetworkInterfaceList(records, CNetHelper::kMaxInterfaces, &failure));
        EXPECT_EQ(error, failure);
        EXPECT_EQ(nullptr, records[0]);
    }
    CNetHelper::SetListFailureForTests(0);
    EXPECT_EQ(count, CNetHelper::GetNetworkInterfaceList(nullptr, 0, &failure));
    EXPECT_EQ(0u, failure);
}

}  // namespace
