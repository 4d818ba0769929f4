// The path readers and the USB filter as tables: wildcards on either side, key building
// without duplicates, capital paths refused unless their serial is listed.
#include "CFindUsbList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CRegistUsb.h"

namespace {

std::wstring W(const XStringW& s) {
    return s.GetBuffer();
}

std::vector<std::wstring> Items(const XStringWList& list) {
    std::vector<std::wstring> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(W(list.GetAt(i)));
    return items;
}

const wchar_t kUsbClass[] = L"#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

TEST(UsbPathParts, ReadVidPidAndSerialOfLowerCasePathsOnly) {
    const struct {
        const char* what;
        std::wstring path;
        const wchar_t* vid;
        const wchar_t* pid;
        const wchar_t* serial;
    } cases[] = {
        {"usb-device path", std::wstring(L"\\\\?\\usb#vid_5b2d&pid_1a40#sn01") + kUsbClass, L"5b2d",
         L"1a40", L"sn01"},
        {"hid path with a composite serial",
         L"\\\\?\\hid#vid_845e&pid_0001#0&0000&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030}", L"845e",
         L"0001", L"0&0000&0&0"},
        {"serial up to the end of the path", L"\\\\?\\usb#vid_5b2d&pid_1a40#sn02", L"5b2d", L"1a40",
         L"sn02"},
        {"no # after pid_", L"\\\\?\\usb#vid_5b2d&pid_1a40", L"5b2d", L"1a40", L""},
        {"capitals: no vid_ or pid_, the serial counts from the first #",
         std::wstring(L"\\\\?\\USB#VID_5B2D&PID_1A40#SN01") + kUsbClass, L"", L"",
         L"VID_5B2D&PID_1A40"},
        {"capital vendor part only", std::wstring(L"\\\\?\\usb#VID_5B2D&pid_1a40#sn03") + kUsbClass,
         L"", L"1a40", L"sn03"},
        {"ids cut short at the end", L"usb#vid_5b", L"5b", L"", L"vid_5b"},
        {"empty path", L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        const XStringW path(c.path.c_str());
        EXPECT_EQ(W(GetVidFromPath(path)), c.vid) << c.what;
        EXPECT_EQ(W(GetPidFromPath(path)), c.pid) << c.what;
        EXPECT_EQ(W(GetSerialFromPath(path)), c.serial) << c.what;
    }
}

TEST(UsbFilter, AddFindListLowersAndPrefixesAndAddsNothingTwice) {
    CFindUsbList filter;
    filter.AddFindList(XStringW(L"3E91"), XStringW(L""));
    filter.AddFindList(XStringW(L"vid_3e91"), XStringW(L"pid_0000"));  // the same key
    filter.AddFindList(XStringW(L"VID_3E91"), XStringW(L"0000"));      // and again
    filter.AddFindList(XStringW(L""), XStringW(L"1A2B"));
    filter.AddFindList(XStringW(L"5b2d"), XStringW(L"PID_1A40"));
    filter.AddFindList(XStringW(L"vid_5b2d"), XStringW(L"1a40"));
    filter.AddFindList(XStringW(L""), XStringW(L""));
    const std::vector<std::wstring> expected = {L"vid_3e91&pid_0000", L"vid_0000&pid_1a2b",
                                                L"vid_5b2d&pid_1a40", L"vid_0000&pid_0000"};
    EXPECT_EQ(Items(filter.GetVidPidList()), expected);
}

TEST(UsbFilter, PairTestTakesZerosAsWildcardsOnEitherSide) {
    CFindUsbList filter;
    filter.AddFindList(XStringW(L"3e91"), XStringW(L"0000"));
    filter.AddFindList(XStringW(L"0000"), XStringW(L"1a2b"));
    filter.AddFindList(XStringW(L"5b2d"), XStringW(L"1a40"));
    CFindUsbList everything;
    everything.AddFindList(XStringW(L"0000"), XStringW(L"0000"));
    const struct {
        const char* what;
        const wchar_t* vid;
        const wchar_t* pid;
        bool admitted;
        bool admittedByEverything;
    } cases[] = {
        {"any product of a wildcard vendor", L"3e91", L"9999", true, true},
        {"a wildcard product of any vendor", L"1111", L"1a2b", true, true},
        {"an exact pair", L"5b2d", L"1a40", true, true},
        {"an exact pair in capitals", L"5B2D", L"1A40", true, true},
        {"another product of an exact vendor", L"5b2d", L"1a41", false, true},
        {"an unlisted vendor", L"845e", L"0001", false, true},
        {"an empty vid", L"", L"1a40", false, false},
        {"an empty pid", L"3e91", L"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter.IsInVidPidList(XStringW(c.vid), XStringW(c.pid)), c.admitted) << c.what;
        EXPECT_EQ(everything.IsInVidPidList(XStringW(c.vid), XStringW(c.pid)),
                  c.admittedByEverything)
            << c.what;
    }
}

TEST(UsbFilter, RefusesACapitalVendorPartUnlessItsSerialIsListed) {
    CFindUsbList filter;
    filter.AddFindList(XStringW(L"5b2d"), XStringW(L"1a40"));
    const XStringW lower((std::wstring(L"\\\\?\\usb#vid_5b2d&pid_1a40#sn03") + kUsbClass).c_str());
    const XStringW capital(
        (std::wstring(L"\\\\?\\usb#VID_5B2D&pid_1a40#sn03") + kUsbClass).c_str());
    EXPECT_TRUE(filter.IsInFindList(lower));
    EXPECT_FALSE(filter.IsInFindList(capital));
    filter.GetSerialList().Add(L"SN03");  // serials compare without regard to case
    EXPECT_TRUE(filter.IsInFindList(capital));
}

TEST(UsbFilter, EveryEnumerationRegistersTheFiveBuiltInPairsOnce) {
    { CRegistUsb first; }
    CRegistUsb second;
    const std::vector<std::wstring> expected = {L"vid_3e91&pid_0000", L"vid_5b2d&pid_1a40",
                                                L"vid_5b2d&pid_1a41", L"vid_6c48&pid_0c21",
                                                L"vid_7d13&pid_2e07"};
    EXPECT_EQ(Items(CFindUsbList::GetInstance()->GetVidPidList()), expected);
    const struct {
        const wchar_t* vid;
        const wchar_t* pid;
        bool admitted;
    } cases[] = {
        {L"3e91", L"0111", true},   // TRV-L217, through the maker's wildcard
        {L"5b2d", L"1a41", true},   // BRC-LX41R
        {L"5b2d", L"1a12", false},  // BRC-LX12: its vendor's other products are not listed
        {L"6c48", L"0c21", true},   // FWD-P80
        {L"7d13", L"2e08", false},  // OSL-T4R
        {L"845e", L"0001", false},  // wine's own HID device
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFindUsbList::GetInstance()->IsInVidPidList(XStringW(c.vid), XStringW(c.pid)),
                  c.admitted)
            << c.vid << ":" << c.pid;
}

}  // namespace
