// The one reading of address texts, against the two readings it replaced: the command
// check of the installer (leading zeros and empty parts refused) and the interface helper of
// the device library (empty parts skipped, leading zeros read as decimal). The table prints
// where they disagreed; the checks hold the one rule, through IPv4Address and CNetHelper.
#include "CNetHelper.h"
#include "IPv4Address.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Row {
    const wchar_t* text;
    const wchar_t* commandCheck;  // the installer's old check: the text, or null (refused)
    const wchar_t* netHelper;     // the device library's old reading, or null (refused)
    const wchar_t* now;           // the one rule's address, or null (refused)
};

const Row kRows[] = {
    {L"10.0.0.1", L"10.0.0.1", L"10.0.0.1", L"10.0.0.1"},
    {L"0.0.0.0", L"0.0.0.0", L"0.0.0.0", L"0.0.0.0"},
    {L"255.255.255.255", L"255.255.255.255", L"255.255.255.255", L"255.255.255.255"},
    {L"10.231.7.2", L"10.231.7.2", L"10.231.7.2", L"10.231.7.2"},
    {L"10..0.0.1", nullptr, L"10.0.0.1", nullptr},
    {L".10.0.0.1.", nullptr, L"10.0.0.1", nullptr},
    {L"10.0.0.1.", nullptr, L"10.0.0.1", nullptr},
    {L"010.0.0.1", nullptr, L"10.0.0.1", nullptr},
    {L"010.008.009.001", nullptr, L"10.8.9.1", nullptr},
    {L"10.0.0.01", nullptr, L"10.0.0.1", nullptr},
    {L"00.0.0.0", nullptr, L"0.0.0.0", nullptr},
    {L"1000.0.0.1", nullptr, nullptr, nullptr},
    {L"192.168.0.256", nullptr, nullptr, nullptr},
    {L"10.0.0", nullptr, nullptr, nullptr},
    {L"10.0.0.1.5", nullptr, nullptr, nullptr},
    {L"10.0.0.1:9100", nullptr, nullptr, nullptr},
    {L"10.0.0.1 ", nullptr, nullptr, nullptr},
    {L" 10.0.0.1", nullptr, nullptr, nullptr},
    {L"10.0.0.-1", nullptr, nullptr, nullptr},
    {L"10.0.0.a", nullptr, nullptr, nullptr},
    {L"10.0.0.0x1", nullptr, nullptr, nullptr},
    {L"4294967306.0.0.1", nullptr, nullptr, nullptr},  // 10 in 32 bits
    {L"....", nullptr, nullptr, nullptr},
    {L"", nullptr, nullptr, nullptr},
};

std::wstring Str(const XStringW& text) {
    return text.GetBuffer() ? std::wstring(text.GetBuffer()) : std::wstring();
}

uint32_t Net(int a, int b, int c, int d) {
    return htonl((uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d));
}

TEST(IPv4Address, OneRuleForEveryAddressText) {
    std::printf("%-20s %-17s %-17s %s\n", "text", "command check", "net helper", "now");
    for (const Row& row : kRows) {
        const bool disagreed = (row.commandCheck == nullptr) != (row.netHelper == nullptr);
        std::printf("%-20ls %-17ls %-17ls %ls%s\n",
                    (L"\"" + std::wstring(row.text) + L"\"").c_str(),
                    row.commandCheck ? row.commandCheck : L"refused",
                    row.netHelper ? row.netHelper : L"refused", row.now ? row.now : L"refused",
                    disagreed ? "   (the two disagreed)" : "");
        const IPv4Address address = IPv4Address::Parse(row.text);
        EXPECT_EQ(row.now != nullptr, address.IsValid()) << testing::PrintToString(row.text);
        EXPECT_EQ(std::wstring(row.now ? row.now : L""), Str(address.Text()))
            << testing::PrintToString(row.text);
        // The device library's checks read the same rule.
        EXPECT_EQ(row.now != nullptr, CNetHelper::IsValidIpAddress(row.text));
        uint32_t value = 0;
        EXPECT_EQ(row.now != nullptr, CNetHelper::GetIpAddress(row.text, value));
        if (row.now) {
            EXPECT_EQ(address.NetworkOrder(), value);
            // Its text reads back as itself.
            EXPECT_EQ(address, IPv4Address::Parse(address.Text()));
        }
    }
    EXPECT_FALSE(IPv4Address::Parse(static_cast<const wchar_t*>(nullptr)).IsValid());
}

TEST(IPv4Address, ValuesInNetworkOrder) {
    EXPECT_EQ(Net(10, 231, 7, 2), IPv4Address::Parse(L"10.231.7.2").NetworkOrder());
    EXPECT_EQ(IPv4Address::FromBytes(10, 231, 7, 2),
              IPv4Address::FromNetworkOrder(Net(10, 231, 7, 2)));
    EXPECT_NE(IPv4Address::FromBytes(10, 231, 7, 2), IPv4Address::FromBytes(10, 231, 7, 3));
    EXPECT_NE(IPv4Address(), IPv4Address::FromBytes(0, 0, 0, 0));  // invalid is no address
    EXPECT_EQ(0u, IPv4Address().NetworkOrder());
    EXPECT_FALSE(IPv4Address().Text().HasText());
}

}  // namespace
