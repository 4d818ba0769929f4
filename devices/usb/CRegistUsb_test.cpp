// Enumeration of present USB interfaces against fake devices: the filter, the class order,
// indexes and port names, duplicates, devices without a link, what a watcher of one path
// learns from refused opens and class lists, the registry branch of old systems, and a fresh
// process after the fakes are gone.
#include "CRegistUsb.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CFindUsbList.h"
#include "FakeUsbDevice.h"
#include "UsbEnumerationFaults_test.h"
#include "XTrace.h"
#include "test_env.h"

namespace {

std::wstring W(const XStringW& s) {
    return s.GetBuffer();
}

std::vector<std::wstring> Paths(const CRegistUsb& usb) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < usb.GetCount(); ++i)
        paths.push_back(W(usb.GetDeviceAt(i)->devicePath));
    return paths;
}

bool Contains(const std::vector<std::wstring>& paths, const std::wstring& path) {
    for (const auto& p : paths)
        if (p == path)
            return true;
    return false;
}

int CountWith(const std::vector<std::wstring>& paths, const wchar_t* part) {
    int count = 0;
    for (const auto& p : paths)
        count += p.find(part) != std::wstring::npos ? 1 : 0;
    return count;
}

std::unique_ptr<FakeUsbDevice>
Fake(const wchar_t* vid, const wchar_t* pid, const wchar_t* serial,
     FakeUsbDevice::InterfaceClass cls = FakeUsbDevice::USB_DEVICE_CLASS,
     FakeUsbDevice::Wiring wiring = FakeUsbDevice::LINKED) {
    auto fake = std::make_unique<FakeUsbDevice>(vid, pid, serial, cls, wiring);
    EXPECT_TRUE(fake->IsReady()) << serial;
    return fake;
}

std::vector<std::wstring> Enumerate(bool useFilter) {
    CRegistUsb usb;
    usb.SetUseFilter(useFilter);
    usb.EnumPresentDevices();
    return Paths(usb);
}

std::wstring Utf16File(const std::wstring& path) {
    return testenv::ReadUtf16File(path);
}

// The application's trace in a folder of this test.
class AppTrace {
public:
    AppTrace() {
        m_dir = testenv::ArtifactsDir() + L"\\" + testenv::UniqueName(L"usb_trace") + L"_" +
                std::to_wstring(GetTickCount());
        CreateDirectoryW(m_dir.c_str(), nullptr);
        XTrace::Open(XTrace::LEVEL_INFO, XTrace::APP_TRACE_ID, XStringW(L"usb_test"),
                     XStringW(m_dir.c_str()), false);
    }
    ~AppTrace() { XTrace::Close(XTrace::APP_TRACE_ID); }
    std::wstring Text() const {
        return Utf16File(std::wstring(XTrace::LogFolder().c_str()) + L"\\" +
                         XTrace::CurrentFileName(XTrace::APP_TRACE_ID).c_str());
    }

private:
    std::wstring m_dir;
};

// Opens the path as a port would and writes the text; false when the open fails.
bool WriteThrough(const std::wstring& path, const std::string& text) {
    HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(handle, text.data(), (DWORD)text.size(), &written, nullptr) != 0;
    CloseHandle(handle);
    return ok && written == text.size();
}

// What the fake has received, once it holds at least count bytes (or after 30 s: long
// enough for a busy machine).
std::string ReceivedAtLeast(const FakeUsbDevice& fake, size_t count) {
    for (int i = 0; i < 600 && fake.Received().size() < count; ++i)
        Sleep(50);
    return fake.Received();
}

TEST(FakeUsbDeviceFixture, PathLeadsToItsPipeOpenAfterOpenButNotWhileUnplugged) {
    const auto fake = Fake(L"5B2D", L"1A40", L"fx01");
    std::string sent;
    // More opens than listening instances, one after the other as enumerations open: each
    // instance listens again once its client has gone.
    for (const char* text : {"one ", "two ", "three ", "four ", "five ", "six "}) {
        ASSERT_TRUE(WriteThrough(fake->Path(), text)) << text;
        sent += text;
        ASSERT_EQ(ReceivedAtLeast(*fake, sent.size()), sent);
    }
    ASSERT_TRUE(fake->Unplug());
    EXPECT_FALSE(WriteThrough(fake->Path(), "lost"));
    ASSERT_TRUE(fake->Plug());
    EXPECT_TRUE(WriteThrough(fake->Path(), "back"));
    EXPECT_EQ(ReceivedAtLeast(*fake, sent.size() + 4), sent + "back");
}

TEST(UsbEnumeration, FilterAdmitsTheFakesAndRefusesWineOwnHidDevices) {
    const auto label = Fake(L"5B2D", L"1A40", L"enA1");
    const auto maker = Fake(L"3E91", L"0111", L"enA2", FakeUsbDevice::HID_CLASS);
    const auto unlisted = Fake(L"5B2D", L"1A12", L"enA3");  // BRC-LX12: not in the pairs
    const std::vector<std::wstring> admitted = Enumerate(true);
    EXPECT_TRUE(Contains(admitted, label->Path()));
    EXPECT_TRUE(Contains(admitted, maker->Path()));
    EXPECT_FALSE(Contains(admitted, unlisted->Path()));
    EXPECT_EQ(CountWith(admitted, L"vid_845e"), 0);
    EXPECT_EQ(admitted.size(), 2u);

    const AppTrace trace;
    const std::vector<std::wstring> all = Enumerate(false);
    EXPECT_TRUE(Contains(all, unlisted->Path()));
    const int wineHid = CountWith(all, L"vid_845e");  // wine's own HID devices
    EXPECT_GT(wineHid, 0);
    EXPECT_EQ(all.size(), 3u + wineHid);
    EXPECT_NE(trace.Text().find(L"CRegistUsb::CheckUsbDevicePath"), std::wstring::npos);
    EXPECT_NE(trace.Text().find(L"no filter. return true"), std::wstring::npos);
}

TEST(UsbEnumeration, ListsHidInterfacesBeforeUsbDeviceInterfaces) {
    const auto first = Fake(L"7D13", L"2E07", L"enB1");  // made first, listed last
    const auto hid = Fake(L"6C48", L"0C21", L"enB2", FakeUsbDevice::HID_CLASS);
    const std::vector<std::wstring> expected = {hid->Path(), first->Path()};
    EXPECT_EQ(Enumerate(true), expected);
}

TEST(UsbEnumeration, CountsIndexesPerProductAndPortNamesPerPosition) {
    const auto a = Fake(L"5B2D", L"1A40", L"enC1");
    const auto b = Fake(L"5B2D", L"1A40", L"enC2");
    const auto other = Fake(L"3E91", L"0112", L"enC3", FakeUsbDevice::HID_CLASS);
    CRegistUsb usb;
    usb.SetUseFilter(true);
    usb.EnumPresentDevices();
    ASSERT_EQ(usb.GetCount(), 3);
    const struct {
        int index;
        const wchar_t* portName;
        const wchar_t* vid;
        const wchar_t* pid;
    } expected[] = {
        {1, L"USB01:", L"3e91", L"0112"},  // the HID interface comes first
        {1, L"USB02:", L"5b2d", L"1a40"},
        {2, L"USB03:", L"5b2d", L"1a40"},
    };
    for (int i = 0; i < 3; ++i) {
        const _USB_DEVICE_INFO_* device = usb.GetDeviceAt(i);
        EXPECT_EQ(device->nIndex, expected[i].index) << i;
        EXPECT_EQ(W(device->portName), expected[i].portName) << i;
        EXPECT_EQ(W(device->vid), expected[i].vid) << i;
        EXPECT_EQ(W(device->pid), expected[i].pid) << i;
        EXPECT_EQ(W(device->serial), W(GetSerialFromPath(device->devicePath))) << i;
    }
    EXPECT_EQ(W(usb.GetDeviceAt(0)->serial), L"enc3");  // paths come in small letters
}

TEST(UsbEnumeration, ASecondEnumerationIntoTheSameObjectListsNothingTwice) {
    const auto a = Fake(L"5B2D", L"1A41", L"enD1");
    const auto b = Fake(L"3E91", L"0113", L"enD2", FakeUsbDevice::HID_CLASS);
    CRegistUsb usb;
    usb.SetUseFilter(true);
    usb.EnumPresentDevices();
    const std::vector<std::wstring> once = Paths(usb);
    usb.EnumPresentDevices();
    usb.EnumDevice(GUID_DEVINTERFACE_USB_DEVICE);
    EXPECT_EQ(Paths(usb), once);
    EXPECT_EQ(once.size(), 2u);
}

TEST(UsbEnumeration, SkipsDevicesWithoutLinkOrNotPresentAndFollowsUnplugAndPlug) {
    const auto linked = Fake(L"5B2D", L"1A40", L"enE1");
    const auto noLink =
        Fake(L"5B2D", L"1A40", L"enE2", FakeUsbDevice::USB_DEVICE_CLASS, FakeUsbDevice::NO_LINK);
    const auto absent = Fake(L"5B2D", L"1A40", L"enE3", FakeUsbDevice::USB_DEVICE_CLASS,
                             FakeUsbDevice::NOT_PRESENT);
    EXPECT_EQ(Enumerate(true), std::vector<std::wstring>{linked->Path()});
    ASSERT_TRUE(linked->Unplug());
    EXPECT_TRUE(Enumerate(true).empty());
    ASSERT_TRUE(linked->Plug());
    EXPECT_EQ(Enumerate(true), std::vector<std::wstring>{linked->Path()});
}

TEST(UsbEnumeration, ARefusedTestOpenLeavesTheDeviceOutButOnlyAbsenceSaysItIsGone) {
    const auto held = Fake(L"5B2D", L"1A40", L"enH1");
    const auto other = Fake(L"5B2D", L"1A41", L"enH2");
    const auto noLink =
        Fake(L"5B2D", L"1A40", L"enH3", FakeUsbDevice::USB_DEVICE_CLASS, FakeUsbDevice::NO_LINK);
    UsbEnumerationFaults faults;
    const XStringW heldPath(held->Path().c_str());
    const struct {
        DWORD error;
        CRegistUsb::Presence presence;
        bool sawEverything;
    } cases[] = {
        // Another program holds it: there, though the list leaves it out.
        {ERROR_ACCESS_DENIED, CRegistUsb::PRESENT, true},
        {ERROR_SHARING_VIOLATION, CRegistUsb::PRESENT, true},
        // Nothing behind the path: gone.
        {ERROR_FILE_NOT_FOUND, CRegistUsb::ABSENT, true},
        {ERROR_DEVICE_NOT_CONNECTED, CRegistUsb::ABSENT, true},
        // Says neither: the enumeration cannot tell of it, nor of any path it lacks.
        {ERROR_GEN_FAILURE, CRegistUsb::UNKNOWN, false},
        {ERROR_NOT_ENOUGH_MEMORY, CRegistUsb::UNKNOWN, false},
    };
    for (const auto& c : cases) {
        faults.RefuseOpen(held->Path(), c.error);
        CRegistUsb usb;
        usb.SetUseFilter(true);
        usb.EnumPresentDevices();
        EXPECT_EQ(Paths(usb), std::vector<std::wstring>{other->Path()}) << c.error;
        EXPECT_EQ(W(usb.GetPathByPid(XStringW(L"1a40"))), L"") << c.error;
        EXPECT_EQ(usb.PresenceOf(heldPath), c.presence) << c.error;
        EXPECT_EQ(usb.SawEverything(), c.sawEverything) << c.error;
        EXPECT_EQ(usb.PresenceOf(XStringW(other->Path().c_str())), CRegistUsb::PRESENT);
        // A path without its link (wine's own answer) is gone, unless nothing can be told.
        EXPECT_EQ(usb.PresenceOf(XStringW(noLink->Path().c_str())),
                  c.sawEverything ? CRegistUsb::ABSENT : CRegistUsb::UNKNOWN)
            << c.error;
    }
    EXPECT_GE(faults.RefusedOpens(), 6);
}

TEST(UsbEnumeration, AClassListTheSystemDidNotGiveTellsNothingOfAMissingPath) {
    const auto hid = Fake(L"3E91", L"0114", L"enI1", FakeUsbDevice::HID_CLASS);
    const auto device = Fake(L"5B2D", L"1A40", L"enI2");
    const XStringW elsewhere(
        L"\\\\?\\usb#vid_5b2d&pid_1a40#eni9#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    UsbEnumerationFaults faults;
    {
        CRegistUsb usb;
        usb.SetUseFilter(true);
        EXPECT_TRUE(usb.EnumDevice(GUID_DEVINTERFACE_HID));
        EXPECT_TRUE(usb.EnumDevice(GUID_DEVINTERFACE_USB_DEVICE));
        EXPECT_TRUE(usb.SawEverything());
        EXPECT_EQ(usb.PresenceOf(elsewhere), CRegistUsb::ABSENT);
    }
    faults.RefuseClassLists(true);
    {
        CRegistUsb usb;
        usb.SetUseFilter(true);
        EXPECT_FALSE(usb.EnumDevice(GUID_DEVINTERFACE_HID));
        EXPECT_FALSE(usb.EnumDevice(GUID_DEVINTERFACE_USB_DEVICE));
        EXPECT_EQ(usb.GetCount(), 0);  // its callers see a shorter list, as before
        EXPECT_FALSE(usb.SawEverything());
        EXPECT_EQ(usb.PresenceOf(XStringW(hid->Path().c_str())), CRegistUsb::UNKNOWN);
        EXPECT_EQ(usb.PresenceOf(elsewhere), CRegistUsb::UNKNOWN);
    }
    // One class given, the other not: what was listed is there all the same.
    {
        CRegistUsb usb;
        usb.SetUseFilter(true);
        faults.RefuseClassLists(false);
        EXPECT_TRUE(usb.EnumDevice(GUID_DEVINTERFACE_USB_DEVICE));
        faults.RefuseClassLists(true);
        EXPECT_FALSE(usb.EnumDevice(GUID_DEVINTERFACE_HID));
        EXPECT_EQ(usb.PresenceOf(XStringW(device->Path().c_str())), CRegistUsb::PRESENT);
        EXPECT_EQ(usb.PresenceOf(XStringW(hid->Path().c_str())), CRegistUsb::UNKNOWN);
    }
}

TEST(UsbEnumeration, ASetWhoseEveryInterfaceFailsEndsAtTheFirstCheckpoint) {
    const auto device = Fake(L"5B2D", L"1A41", L"enI3");
    UsbEnumerationFaults faults;
    faults.GiveUnreadableSets(true);
    CRegistUsb usb;
    usb.SetUseFilter(true);
    EXPECT_TRUE(usb.EnumDevice(GUID_DEVINTERFACE_USB_DEVICE));  // returns: no endless walk
    EXPECT_EQ(usb.GetCount(), 0);
    EXPECT_FALSE(usb.SawEverything());
    EXPECT_EQ(usb.PresenceOf(XStringW(device->Path().c_str())), CRegistUsb::UNKNOWN);
}

TEST(UsbEnumeration, AStopAtAnIndexCheckpointTellsNothingOfThePathsPastIt) {
    // The system lists interfaces in the order of their paths: one that opens first (the
    // maker's vendor id sorts first), then 128 unadmitted ones, so the first checkpoint comes
    // before the last device.
    const auto first = Fake(L"3E91", L"0115", L"enJa");
    std::vector<std::unique_ptr<FakeUsbDevice>> fillers;
    for (int i = 0; i < 128; ++i) {
        wchar_t serial[16];
        swprintf(serial, 16, L"enJb%03d", i);
        fillers.push_back(Fake(L"5B2D", L"1A12", serial, FakeUsbDevice::USB_DEVICE_CLASS,
                               FakeUsbDevice::NO_LINK));
    }
    const auto last = Fake(L"7D13", L"2E07", L"enJc");
    CRegistUsb usb;
    usb.SetUseFilter(true);
    EXPECT_TRUE(usb.EnumDevice(GUID_DEVINTERFACE_USB_DEVICE));
    ASSERT_EQ(Paths(usb), std::vector<std::wstring>{first->Path()});
    EXPECT_FALSE(usb.SawEverything());
    EXPECT_EQ(usb.PresenceOf(XStringW(last->Path().c_str())), CRegistUsb::UNKNOWN);
}

TEST(UsbEnumeration, DecidesTheIdSourceByTheVersion) {
    const struct {
        const char* what;
        DWORD version;
        bool registry;
    } cases[] = {
        {"Windows 10, build 19041", 0x4A61000A, false},
        {"Windows NT 4, build 1381", 0x05650004, false},
        {"Windows 98", 0xC0000A04, true},
        {"a 9x-family system below major 4", 0x80010003, false},
        {"build number 0", 0x00000006, true},
        {"9x bit with build 0", 0x80000003, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRegistUsb::UsesRegistryIds(c.version), c.registry) << c.what;
}

DWORD WINAPI Windows98Version() {
    return 0xC0000A04;
}

// The key of the registry branch: "##.#" and the path without its "\\?\".
std::wstring OldSystemKey(const std::wstring& path) {
    return L"System\\CurrentControlSet\\Control\\DeviceClasses\\"
           L"{a5dcbf10-6530-11d2-901f-00c04fb951ed}\\##.#" +
           path.substr(4);
}

TEST(UsbEnumeration, OldSystemsTakeTheIdsFromTheDeviceInstanceValue) {
    const auto written = Fake(L"5B2D", L"1A40", L"enF1");
    const auto unwritten = Fake(L"5B2D", L"1A41", L"enF2");
    // Ids of another admitted product, so the record shows where they came from.
    const std::wstring instance = L"USB\\VID_7D13&PID_2E07\\ENF1";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, OldSystemKey(written->Path()).c_str(), 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"DeviceInstance", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(instance.c_str()),
                   (DWORD)((instance.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    CRegistUsb::SetVersionSource(&Windows98Version);
    CRegistUsb usb;
    usb.SetUseFilter(true);
    usb.EnumPresentDevices();
    CRegistUsb::SetVersionSource(nullptr);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, OldSystemKey(written->Path()).c_str());

    EXPECT_EQ(W(usb.GetDeviceInstance(XStringW(written->Path().c_str()))), L"");  // deleted
    ASSERT_EQ(usb.GetCount(), 1) << "no DeviceInstance value: no record";
    const _USB_DEVICE_INFO_* device = usb.GetDeviceAt(0);
    EXPECT_EQ(W(device->devicePath), written->Path());
    EXPECT_EQ(W(device->vid), L"7d13");
    EXPECT_EQ(W(device->pid), L"2e07");
    EXPECT_EQ(W(device->serial), L"");
    EXPECT_EQ(W(device->portName), L"USB01:");
}

// Run by the test below in a process of its own: writes every present path, filter off.
TEST(UsbEnumeration, DISABLED_WritesThePresentPathsForTheParent) {
    const char* out = getenv("USB_TEST_PATH_FILE");
    ASSERT_NE(out, nullptr);
    std::wofstream file(out);
    for (const auto& path : Enumerate(false))
        file << path << L"\n";
}

TEST(UsbEnumeration, AFreshProcessListsNoFakeDeviceAfterwards) {
    const std::wstring marker = L"enG1";
    {
        const auto fake = Fake(L"5B2D", L"1A40", marker.c_str());
        ASSERT_EQ(CountWith(Enumerate(false), L"#eng1#"), 1);
    }
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring listFile = std::wstring(temp) + testenv::UniqueName(L"usb_paths") + L".txt";
    SetEnvironmentVariableW(L"USB_TEST_PATH_FILE", listFile.c_str());
    std::wstring command =
        L"\"" + std::wstring(program) +
        L"\" --gtest_also_run_disabled_tests"
        L" --gtest_filter=UsbEnumeration.DISABLED_WritesThePresentPathsForTheParent";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(code, 0u);
    std::wifstream file(listFile.c_str());
    std::vector<std::wstring> paths;
    for (std::wstring line; std::getline(file, line);)
        paths.push_back(line);
    file.close();
    DeleteFileW(listFile.c_str());
    const int wineHid = CountWith(paths, L"vid_845e");
    EXPECT_GT(wineHid, 0) << "the child did enumerate";
    EXPECT_EQ(paths.size(), (size_t)wineHid) << "no fake device is left";
}

}  // namespace
