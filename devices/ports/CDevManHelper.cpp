// Device-manager helpers (see CDevManHelper.h).
#include "CDevManHelper.h"

#include <cwchar>
#include <vector>

#include "CWinHelper.h"
#include "XTrace.h"

namespace {

const wchar_t kPortsClass[] = L"Ports";
const wchar_t kPortNameValue[] = L"PortName";
const DWORD kPortNameBytes = 260;
const DWORD kSettleAfterSwitchMs = 1000;
const ULONG kNameChars = 460;
const wchar_t kUnknownDevice[] = L"Unknown Device";
const ULONG kPropertyBytes = 1024;

// The detail record keeps room for a hardware-id list of one character: the read fails for
// every driver whose ids need more, and only then is its provider classified.
#if defined(__i386__)
static_assert(sizeof(SP_DRVINFO_DETAIL_DATA_W) == 1570, "32-bit detail record");
#endif

struct ProviderText {
    const wchar_t* text;
    int code;
};
const ProviderText kProviders[] = {
    {L"Microsoft", BTSTACK_MICROSOFT},
    {L"TOSHIBA", BTSTACK_TOSHIBA},
    {L"IVT", BTSTACK_IVT},
};

const CDevManHelper::CmApi kCfgMgr = {
    CM_Connect_MachineW,      CM_Disconnect_Machine, CM_Locate_DevNode_ExW,
    CM_Get_Child_Ex,          CM_Get_Sibling_Ex,     CM_Get_DevNode_Registry_Property_ExW,
    CM_Get_DevNode_Status_Ex,
};
const CDevManHelper::CmApi* g_cm = &kCfgMgr;

bool RealAdminTest() {
    return CWinHelper::IsUserAdmin();
}
CDevManHelper::AdminTest g_adminTest = RealAdminTest;

// Owners of what the helpers open, so every way out releases them.
class DeviceList {
public:
    explicit DeviceList(HDEVINFO set) : m_set(set) {}
    ~DeviceList() {
        if (m_set != INVALID_HANDLE_VALUE)
            SetupDiDestroyDeviceInfoList(m_set);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    HDEVINFO get() const { return m_set; }
    bool valid() const { return m_set != INVALID_HANDLE_VALUE; }

private:
    HDEVINFO m_set;
};

class RegKey {
public:
    explicit RegKey(HKEY key) : m_key(key) {}
    ~RegKey() {
        if (m_key != INVALID_HANDLE_VALUE && m_key)
            RegCloseKey(m_key);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    HKEY get() const { return m_key; }
    bool valid() const { return m_key != INVALID_HANDLE_VALUE && m_key; }

private:
    HKEY m_key;
};

// The present devices of the "Ports" class (its first GUID); invalid when either lookup fails.
HDEVINFO OpenPortsDevices() {
    DWORD count = 0;
    SetupDiClassGuidsFromNameW(kPortsClass, nullptr, 0, &count);
    if (count == 0)
        return INVALID_HANDLE_VALUE;
    std::vector<GUID> guids(count);
    if (!SetupDiClassGuidsFromNameW(kPortsClass, guids.data(), count, &count) || count == 0)
        return INVALID_HANDLE_VALUE;
    return SetupDiGetClassDevsW(&guids[0], nullptr, nullptr, DIGCF_PRESENT);
}

// "PortName" of a device's key; empty when it cannot be read.
XStringW ReadPortName(HDEVINFO devices, SP_DEVINFO_DATA* device, REGSAM access) {
    RegKey key(SetupDiOpenDevRegKey(devices, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, access));
    if (!key.valid())
        return XStringW();
    wchar_t name[kPortNameBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0, size = kPortNameBytes;
    if (RegQueryValueExW(key.get(), kPortNameValue, nullptr, &type, reinterpret_cast<BYTE*>(name),
                         &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return XStringW();
    return XStringW(name);
}

void SetMessage(XStringW& message, const wchar_t* format) {
    message.Format(format, static_cast<int>(GetLastError()));
}

}  // namespace

void CDevManHelper::SetCmApi(const CmApi* api) {
    g_cm = api ? api : &kCfgMgr;
}

void CDevManHelper::SetAdminTest(AdminTest test) {
    g_adminTest = test ? test : RealAdminTest;
}

int ClassifyProvider(const wchar_t* providerName) {
    if (!providerName)
        return BTSTACK_OTHER;
    for (const ProviderText& p : kProviders) {
        if (wcsstr(providerName, p.text))
            return p.code;
    }
    return BTSTACK_OTHER;
}

int GetProviderName(HDEVINFO devices, SP_DEVINFO_DATA* device, XStringW& message) {
    SP_DEVINSTALL_PARAMS_W params = {};
    params.cbSize = sizeof(params);
    if (!SetupDiGetDeviceInstallParamsW(devices, device, &params))
        SetMessage(message, L"GetProviderName : SetupDiGetDeviceInstallParams failed with (%d)");
    if (!SetupDiSetDeviceInstallParamsW(devices, device, &params))
        SetMessage(message, L"GetProviderName : SetupDiSetDeviceInstallParams failed with (%d)");
    if (!SetupDiBuildDriverInfoList(devices, device, SPDIT_COMPATDRIVER))
        SetMessage(message, L"GetProviderName : SetupDiBuildDriverInfoList failed with (%d)");

    int stack = BTSTACK_OTHER;
    SP_DRVINFO_DATA_W driver = {};
    driver.cbSize = sizeof(driver);
    for (DWORD i = 0; SetupDiEnumDriverInfoW(devices, device, SPDIT_COMPATDRIVER, i, &driver);
         ++i) {
        SP_DRVINFO_DETAIL_DATA_W detail = {};
        detail.cbSize = sizeof(detail);
        DWORD needed = 0;
        if (!SetupDiGetDriverInfoDetailW(devices, device, &driver, &detail, sizeof(detail),
                                         &needed))
            stack = ClassifyProvider(driver.ProviderName);
    }
    SetupDiDestroyDriverInfoList(devices, device, SPDIT_COMPATDRIVER);
    return stack;
}

int CDevManHelper::GetBluetoothStack(const XStringW& comName, XStringW& message) {
    if (!g_adminTest())
        return BTSTACK_NOT_ADMIN;
    DeviceList devices(OpenPortsDevices());
    if (!devices.valid())
        return BTSTACK_OTHER;
    int stack = BTSTACK_OTHER;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    // Every device is visited: the last one with the port name decides.
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices.get(), i, &device); ++i) {
        if (ReadPortName(devices.get(), &device, KEY_READ) == comName) {
            message.Empty();
            stack = GetProviderName(devices.get(), &device, message);
        }
    }
    return stack;
}

int CDevManHelper::SetUsage(const XStringW& comName, bool enable) {
    DeviceList devices(OpenPortsDevices());
    if (!devices.valid())
        return USAGE_NO_CLASS;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    bool found = false;
    for (DWORD i = 0; !found && SetupDiEnumDeviceInfo(devices.get(), i, &device); ++i) {
        const XStringW name = ReadPortName(devices.get(), &device, KEY_ALL_ACCESS);
        found = name.GetLength() == comName.GetLength() && name == comName;
    }
    if (!found)
        return USAGE_NO_DEVICE;

    SP_PROPCHANGE_PARAMS change = {};
    change.ClassInstallHeader.cbSize = sizeof(change.ClassInstallHeader);
    change.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
    change.StateChange = enable ? DICS_ENABLE : DICS_DISABLE;
    change.Scope = DICS_FLAG_CONFIGSPECIFIC;
    change.HwProfile = 0;
    // Only the class installer's answer counts: it fails on its own when the parameters
    // did not take.
    SetupDiSetClassInstallParamsW(devices.get(), &device, &change.ClassInstallHeader,
                                  sizeof(change));
    if (!SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, devices.get(), &device)) {
        XTRACE_ERROR_ID(XTrace::APP_TRACE_ID, CDevManHelper,
                        L"SetupDiCallClassInstaller : GetLastError()=%d",
                        static_cast<int>(GetLastError()));
        return USAGE_INSTALLER_FAILED;
    }
    // Give the device time to settle before its state is read again.
    XTRACE_INFO_ID(XTrace::APP_TRACE_ID, CDevManHelper, L"settling %d ms after the change",
                   static_cast<int>(kSettleAfterSwitchMs));
    Sleep(kSettleAfterSwitchMs);
    return USAGE_REQUESTED;
}

int CDevManHelper::IsDeviceStarted(const CString& text) {
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(computer, &length);
    XStringW machineName;
    machineName.Format(L"\\\\%s", computer);
    HMACHINE machine = nullptr;
    if (g_cm->connectMachine(machineName.c_str(), &machine) != CR_SUCCESS)
        return DEVICE_NOT_FOUND;
    int result = DEVICE_NOT_FOUND;
    DEVINST root = 0, child = 0;
    if (g_cm->locateDevNode(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL, machine) == CR_SUCCESS &&
        g_cm->getChild(&child, root, 0, machine) == CR_SUCCESS)
        result = FindDevNode(child, machine, text);
    g_cm->disconnectMachine(machine);
    return result;
}

int CDevManHelper::FindDevNode(DEVINST node, HMACHINE machine, const CString& text) {
    for (;;) {
        DEVINST sibling = 0;
        const bool hasSibling = g_cm->getSibling(&sibling, node, 0, machine) == CR_SUCCESS;

        wchar_t classGuid[kNameChars] = {};
        ULONG size = sizeof(classGuid);
        if (g_cm->getProperty(node, CM_DRP_CLASSGUID, nullptr, classGuid, &size, 0, machine) ==
            CR_SUCCESS) {
            if (wcsstr(GetDevNodeName(node, machine).c_str(), text.GetString()))
                return IsDevNodeStarted(node, machine) ? DEVICE_STARTED : DEVICE_NOT_STARTED;
        }
        DEVINST child = 0;
        if (g_cm->getChild(&child, node, 0, machine) == CR_SUCCESS) {
            const int found = FindDevNode(child, machine, text);
            if (found != DEVICE_NOT_FOUND)
                return found;
        }
        if (!hasSibling)
            return DEVICE_NOT_FOUND;
        node = sibling;
    }
}

XStringW CDevManHelper::GetDevNodeName(DEVINST node, HMACHINE machine) {
    wchar_t name[kNameChars] = {};
    ULONG size = sizeof(name);
    if (g_cm->getProperty(node, CM_DRP_FRIENDLYNAME, nullptr, name, &size, 0, machine) ==
        CR_SUCCESS)
        return XStringW(name);
    size = sizeof(name);
    if (g_cm->getProperty(node, CM_DRP_DEVICEDESC, nullptr, name, &size, 0, machine) == CR_SUCCESS)
        return XStringW(name);
    return XStringW(kUnknownDevice);
}

bool CDevManHelper::IsDevNodeStarted(DEVINST node, HMACHINE machine) {
    ULONG status = 0, problem = 0;
    if (g_cm->getStatus(&status, &problem, node, 0, machine) != CR_SUCCESS)
        return false;
    return status == kStartedStatus && problem == 0;
}

XStringW CDevManHelper::GetDevNodeProperty(DEVINST node, HMACHINE machine) {
    // Room for a multi-string with two terminators, whatever the platform writes.
    std::vector<wchar_t> buffer(kPropertyBytes / sizeof(wchar_t) + 2, 0);
    ULONG type = 0, size = kPropertyBytes;
    XStringW text;
    if (g_cm->getProperty(node, CM_DRP_CONFIGFLAGS, &type, buffer.data(), &size, 0, machine) !=
        CR_SUCCESS)
        return text;
    if (type == REG_DWORD) {
        text.Format(L"0x%08x", static_cast<unsigned>(*reinterpret_cast<DWORD*>(buffer.data())));
    } else if (type == REG_MULTI_SZ) {
        for (const wchar_t* p = buffer.data(); *p; p += wcslen(p) + 1) {
            if (text.HasText())
                text += L",";
            text += p;
        }
    }
    return text;
}
