// The DOS device lists in a prefix whose wine port map names COM3 and COM12
// (run_com_port_list_test.sh): COM ports in number order, nothing else, and the number
// appended to whatever prefix is asked for.
#include "DosDeviceList.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Items(const XStringWList& list) {
    std::vector<std::wstring> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetAt(i).GetBuffer());
    return items;
}

// The number after "COM", or -1 when the rest is not all digits.
int ComNumber(const std::wstring& name) {
    if (name.compare(0, 3, L"COM") != 0 || name.size() == 3)
        return -1;
    for (size_t i = 3; i < name.size(); ++i)
        if (name[i] < L'0' || name[i] > L'9')
            return -1;
    return std::stoi(name.substr(3));
}

TEST(ComPortList, ListsMappedPortsInNumberOrderAndNothingElse) {
    const std::vector<std::wstring> ports = Items(GetComPortList());
    int previous = 0;
    bool com3 = false, com12 = false;
    for (const auto& name : ports) {
        const int number = ComNumber(name);
        EXPECT_GT(number, previous) << "not a COM port, or out of order: " << name.c_str();
        previous = number;
        wchar_t target[5000];
        EXPECT_NE(QueryDosDeviceW(name.c_str(), target, 5000), 0u) << name.c_str();
        com3 = com3 || name == L"COM3";
        com12 = com12 || name == L"COM12";
    }
    EXPECT_TRUE(com3);
    EXPECT_TRUE(com12);
}

TEST(ComPortList, AppendsTheNumberToAnyPrefix) {
    // "COM1" followed by 2 is COM12; COM11 and COM13 do not exist.
    EXPECT_EQ(Items(GetDosDeviceList(XStringW(L"COM1"))), std::vector<std::wstring>{L"COM12"});
    EXPECT_TRUE(Items(GetDosDeviceList(XStringW(L"NOSUCHDEVICE"))).empty());
}

}  // namespace
