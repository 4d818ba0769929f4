// The USB port-name resolver against three fake devices: port names by position, product
// ids, device paths, catalogue model names and serial numbers.
#include "UsbPathLookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "FakeUsbDevice.h"

namespace {

std::wstring W(const XStringW& s) {
    return s.GetBuffer();
}

std::wstring Resolve(const wchar_t* name) {
    return W(GetUsbDevicePath(XStringW(name)));
}

TEST(UsbPortNames, ResolveToNothingWhenNoAdmittedDeviceIsPresent) {
    // wine's own HID devices are present, but the filter refuses them.
    EXPECT_EQ(GetUsbPathList().GetCount(), 0);
    printf("  no admitted device present:\n");
    for (const wchar_t* name : {L"USB", L"USB01:", L"USB1", L"USB02", L"pid_0001", L"845e"}) {
        const std::wstring got = Resolve(name);
        printf("  %-10ls %s\n", name, got.empty() ? "none" : "a path");
        EXPECT_EQ(got, L"") << name;
    }
}

class UsbPortNamesWithThreeDevices : public ::testing::Test {
protected:
    void SetUp() override {
        // Two of one product (admitted by the maker's vendor wildcard) and a BRC-LX40.
        m_fakes[0] = std::make_unique<FakeUsbDevice>(L"3E91", L"1A2B", L"rsA");
        m_fakes[1] = std::make_unique<FakeUsbDevice>(L"3E91", L"1A2B", L"rsB");
        m_fakes[2] = std::make_unique<FakeUsbDevice>(L"5B2D", L"1A40", L"rsC");
        for (const auto& fake : m_fakes)
            ASSERT_TRUE(fake->IsReady());
        const XStringWList list = GetUsbPathList();
        ASSERT_EQ(list.GetCount(), 3);
        for (int i = 0; i < 3; ++i)
            m_listed[i] = W(list.GetAt(i));
    }
    std::wstring PathOf(int fake) const { return m_fakes[fake]->Path(); }

    std::unique_ptr<FakeUsbDevice> m_fakes[3];
    std::wstring m_listed[3];  // in the order of the path list
};

TEST_F(UsbPortNamesWithThreeDevices, PortNamesCountPositionsAndNameNoDevicePastTheLast) {
    const struct {
        const wchar_t* name;
        int position;  // -1: nothing
    } cases[] = {
        {L"USB", 0},       {L"usb01:", 0},  {L"USB02:", 1},  {L"USB03:", 2},  {L"USB1", 0},
        {L"USB02", 1},     {L"usb03", 2},   {L"USB003:", 2}, {L"USB04:", -1}, {L"USB09:", -1},
        {L"USB04", -1},    {L"usb9", -1},  // past the last
        {L"USB99999", -1}, {L"usb0:", -1},  {L"usb0", -1},   {L"usb:", -1},   {L"USBx:", -1},
        {L"USBx", -1},     {L"usb-1:", -1}, {L"usb2x", -1},  {L"usb 2", -1},
    };
    // The table of what each name reached, for the record.
    printf("  three devices present:\n  %-10s %-9s %s\n", "name", "expected", "resolved");
    for (const auto& c : cases) {
        const std::wstring got = Resolve(c.name);
        int at = -1;
        for (int i = 0; i < 3; ++i)
            if (got == m_listed[i])
                at = i;
        printf("  %-10ls %-9s %s\n", c.name,
               c.position < 0 ? "none" : ("device " + std::to_string(c.position + 1)).c_str(),
               got.empty() ? "none"
               : at < 0    ? "other path"
                           : ("device " + std::to_string(at + 1)).c_str());
        EXPECT_EQ(got, c.position < 0 ? L"" : m_listed[c.position]) << c.name;
    }
}

TEST_F(UsbPortNamesWithThreeDevices, ProductIdsJoinEveryPathOfThatProduct) {
    // The two of product 1a2b in list order, joined by "|" with none at the end.
    std::wstring both;
    for (const auto& path : m_listed)
        if (path != PathOf(2))
            both += (both.empty() ? L"" : L"|") + path;
    const struct {
        const wchar_t* name;
        std::wstring path;
    } cases[] = {
        {L"pid_1a2b", both},  {L"PID_1A2B", both}, {L"1A2B", both},
        {L"1a40", PathOf(2)}, {L"pid_1a2", L""},   {L"pid_1a2bc", L""},
        {L"pid_1a2g", L""},   {L"0c21", L""},  // admitted product, none present
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.name), c.path) << c.name;
    EXPECT_EQ(W(GetUsbPathByPid(XStringW(L"1A2B"))), both);
}

TEST_F(UsbPortNamesWithThreeDevices, PathsModelNamesAndSerialsResolve) {
    const struct {
        const wchar_t* name;
        std::wstring path;
    } cases[] = {
        {L"\\\\?\\USB#Vid_Anything#{X}", L"\\\\?\\usb#vid_anything#{x}"},  // taken as it is
        {L"BRC-LX40", PathOf(2)},  // catalogue model -> pid 1a40
        {L"brc-lx40", PathOf(2)},
        {L"BRC-LX41R", L""},  // a model whose product is not present
        {L"rsB", PathOf(1)},  // no such model: a serial number
        {L"RSA", PathOf(0)},
        {L"1a2b3", L""},  // neither model nor serial
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.name), c.path) << c.name;
    EXPECT_EQ(W(GetUsbPathBySerial(XStringW(L"RSC"))), PathOf(2));
}

}  // namespace
