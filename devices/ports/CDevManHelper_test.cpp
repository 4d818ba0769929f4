// Device-manager helpers: the Bluetooth stack from fake "Ports" devices and INF providers,
// whole-name matching of "PortName", the class installer's refusal, and the started test on
// a device tree of the test's own (the configuration manager has none under wine).
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDevManHelper.h"
#include "SerialTestBed_test.h"
#include "XTrace.h"

using serialbed::FakeDeviceTree;
using serialbed::FakeDriverInf;
using serialbed::FakeNode;
using serialbed::FakePortsDevice;
using serialbed::TraceFolder;

namespace {

const ULONG kStarted = CDevManHelper::kStartedStatus;

bool NotAdmin() {
    return false;
}

TEST(BluetoothStack, ComesFromTheProviderOfTheCompatibleDrivers) {
    struct Case {
        const wchar_t* provider;
        int stack;
    } cases[] = {
        {L"Microsoft", BTSTACK_MICROSOFT},
        {L"TOSHIBA", BTSTACK_TOSHIBA},
        {L"IVT Corporation", BTSTACK_IVT},
        {L"Pellmar Devices", BTSTACK_OTHER},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::wstring com = L"COM" + std::to_wstring(41 + n);
        const std::wstring id = L"QVMTEST\\BTLINK_" + std::to_wstring(n++);
        FakeDriverInf inf(c.provider, id.c_str());
        FakePortsDevice device(com.c_str(), id.c_str());
        ASSERT_TRUE(device.ok());
        XStringW message;
        EXPECT_EQ(c.stack, CDevManHelper::GetBluetoothStack(XStringW(com.c_str()), message))
            << c.provider;
        EXPECT_FALSE(message.HasText()) << message.c_str();
    }
}

TEST(BluetoothStack, MatchesOnlyTheWholePortNameAndNeedsAnAdministrator) {
    FakeDriverInf inf(L"Microsoft", L"QVMTEST\\BTLINK_TEN");
    FakePortsDevice device(L"COM10", L"QVMTEST\\BTLINK_TEN");
    ASSERT_TRUE(device.ok());
    XStringW message;
    EXPECT_EQ(BTSTACK_MICROSOFT, CDevManHelper::GetBluetoothStack(XStringW(L"COM10"), message));
    EXPECT_EQ(BTSTACK_OTHER, CDevManHelper::GetBluetoothStack(XStringW(L"COM1"), message));
    EXPECT_EQ(BTSTACK_OTHER, CDevManHelper::GetBluetoothStack(XStringW(L"COM199"), message));

    CDevManHelper::SetAdminTest(NotAdmin);
    EXPECT_EQ(BTSTACK_NOT_ADMIN, CDevManHelper::GetBluetoothStack(XStringW(L"COM10"), message));
    CDevManHelper::SetAdminTest(nullptr);
}

TEST(SetUsage, FindsTheDeviceByWholeNameAndReportsTheInstallersRefusal) {
    TraceFolder traces;
    FakePortsDevice device(L"COM10", L"QVMTEST\\BTLINK_USAGE");
    ASSERT_TRUE(device.ok());
    EXPECT_EQ(CDevManHelper::USAGE_NO_DEVICE, CDevManHelper::SetUsage(XStringW(L"COM1"), true));
    EXPECT_EQ(0,
              TraceFolder::Count(traces.Text(XTrace::APP_TRACE_ID), L"SetupDiCallClassInstaller"));
    // wine's class installer refuses DIF_PROPERTYCHANGE: a failure, not a success.
    EXPECT_EQ(CDevManHelper::USAGE_INSTALLER_FAILED,
              CDevManHelper::SetUsage(XStringW(L"COM10"), false));
    const std::wstring app = traces.Text(XTrace::APP_TRACE_ID);
    EXPECT_EQ(0, TraceFolder::Count(app, L"settling"))
        << "no settling pause after a refused change";
    EXPECT_NE(std::wstring::npos, app.find(L"CDevManHelper::SetUsage")) << app;
    EXPECT_NE(std::wstring::npos, app.find(L"SetupDiCallClassInstaller : GetLastError()=")) << app;
}

// root -> 2 (not started) -> 3 (no class GUID) -> 4 (description only, started)
//      -> 5 (one flag too many) -> 6 (problem 22) -> 7 (no names, started)
//      -> 8 (a second COM5, started) -> 9 (status unreadable)
std::vector<FakeNode> Tree() {
    return {
        {2, FakeDeviceTree::kRoot, true, L"ACPI x64 (COM2)", nullptr, kStarted & ~DN_STARTED, 0,
         false},
        {3, 2, false, L"Ghost hub (COM4)", nullptr, kStarted, 0, false},
        {4, 3, true, nullptr, L"Serial over Bluetooth (COM4)", kStarted, 0, false},
        {5, FakeDeviceTree::kRoot, true, L"Bluetooth link (COM5)", nullptr,
         kStarted | DN_HAS_PROBLEM, 0, false},
        {6, FakeDeviceTree::kRoot, true, L"Printer port (COM6)", nullptr, kStarted, 22, false},
        {7, FakeDeviceTree::kRoot, true, nullptr, nullptr, kStarted, 0, false},
        {8, FakeDeviceTree::kRoot, true, L"Second link (COM5)", nullptr, kStarted, 0, false},
        {9, FakeDeviceTree::kRoot, true, L"Mute (COM9)", nullptr, 0, 0, true},
    };
}

TEST(DeviceStarted, SearchesTheTreeDepthFirstAndTestsTheExactFlags) {
    FakeDeviceTree tree(Tree());
    struct Case {
        const char* what;
        const wchar_t* text;
        int result;
    } cases[] = {
        {"a node without class GUID is searched through", L"(COM4)", 1},
        {"the first match decides; one flag too many is not started", L"COM5", 0},
        {"a problem number is not started", L"COM6", 0},
        {"a node without names is an unknown device", L"Unknown Device", 1},
        {"an unreadable status is not started", L"Mute", 0},
        {"the empty text matches the first node with a class GUID", L"", 0},
        {"the search is case-sensitive", L"bluetooth", -1},
        {"no name holds the text", L"COM77", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, CDevManHelper::IsDeviceStarted(CString(c.text))) << c.what;

    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(computer, &length);
    EXPECT_EQ(std::wstring(L"\\\\") + computer, tree.MachineName());
    EXPECT_TRUE(tree.Disconnected());
}

TEST(DeviceStarted, VisitsNodeThenChildrenThenLaterSiblings) {
    FakeDeviceTree tree(Tree());
    EXPECT_EQ(-1, CDevManHelper::IsDeviceStarted(CString(L"no such device")));
    EXPECT_EQ((std::vector<DEVINST>{2, 3, 4, 5, 6, 7, 8, 9}), tree.ClassReads());
}

TEST(DeviceStarted, IsUnknownWithoutAMachine) {
    {
        FakeDeviceTree tree(Tree());
        tree.SetConnectFails(true);
        EXPECT_EQ(-1, CDevManHelper::IsDeviceStarted(CString(L"COM4")));
    }
    // wine's configuration manager has no device tree.
    EXPECT_EQ(-1, CDevManHelper::IsDeviceStarted(CString(L"")));
}

TEST(DevNodeProperty, GivesTheConfigurationFlagsAsText) {
    FakeDeviceTree tree(Tree());
    const DWORD flags = 0x2a;
    tree.SetConfigFlags(2, REG_DWORD,
                        std::vector<BYTE>(reinterpret_cast<const BYTE*>(&flags),
                                          reinterpret_cast<const BYTE*>(&flags) + 4));
    const wchar_t multi[] = L"first\0second\0";
    tree.SetConfigFlags(4, REG_MULTI_SZ,
                        std::vector<BYTE>(reinterpret_cast<const BYTE*>(multi),
                                          reinterpret_cast<const BYTE*>(multi) + sizeof(multi)));
    HMACHINE machine = nullptr;
    EXPECT_STREQ(L"0x0000002a", CDevManHelper::GetDevNodeProperty(2, machine).c_str());
    EXPECT_STREQ(L"first,second", CDevManHelper::GetDevNodeProperty(4, machine).c_str());
    EXPECT_STREQ(L"", CDevManHelper::GetDevNodeProperty(5, machine).c_str());
}

}  // namespace
