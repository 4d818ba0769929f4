// Present USB printer interfaces through the setup API, filtered (see CRegistUsb.h).
#include <initguid.h>  // defines the two interface class GUIDs here

#include "CRegistUsb.h"

#include <wchar.h>

#include "CFindUsbList.h"
#include "CRegHelper.h"
#include "XTrace.h"

namespace {

// The size field of the detail record counts its fixed part only.
#if defined(__i386__)
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == 6,
              "fixed part of the interface detail record in a 32-bit process");
#endif

// The built-in filter pairs: every product of the device maker, then single products of
// three other vendors.
const struct {
    const wchar_t* vid;
    const wchar_t* pid;
} kBuiltInPairs[] = {
    {L"3e91", L"0000"},  // Tarvimo, every model
    {L"5b2d", L"1a40"},  // Brelcot BRC-LX40
    {L"5b2d", L"1a41"},  // Brelcot BRC-LX41R
    {L"6c48", L"0c21"},  // Fenwaldt FWD-P80
    {L"7d13", L"2e07"},  // Ossilane OSL-T4
};

// Enumeration gives up at these indexes (doubling from the first) once it has opened one.
const DWORD kFirstCheckpoint = 128;

// Where the registry keeps an interface's "DeviceInstance" on the registry branch: this key
// followed by the path without its leading "\\?\".
const wchar_t kDeviceClassesKey[] = L"System\\CurrentControlSet\\Control\\DeviceClasses\\"
                                    L"{a5dcbf10-6530-11d2-901f-00c04fb951ed}\\##.#";
const wchar_t kDeviceInstanceValue[] = L"DeviceInstance";
const int kPathPrefixLength = 4;  // "\\?\"
// "usb\vid_xxxx&pid_yyyy\...": where the ids sit in a device-instance text.
const int kInstanceVidStart = 8;
const int kInstancePidStart = 17;
const int kIdLength = 4;

// GetVersion's answer: the low byte the major version, bit 31 the 9x family, the high word
// (without bit 31) the build number.
const DWORD kWin9xFamilyBit = 0x80000000;
const DWORD kMajorVersionMask = 0xFF;
const DWORD kFirstMajorWithRegistry = 4;
const int kBuildShift = 16;
const DWORD kBuildMask = 0x7FFF;

CRegistUsb::VersionSource s_versionSource = nullptr;  // null: GetVersion
CRegistUsb::ClassDevsFn s_classDevs = &SetupDiGetClassDevsW;
CRegistUsb::OpenDeviceFn s_openDevice = &CreateFileW;

DWORD CurrentVersion() {
    return s_versionSource ? s_versionSource() : GetVersion();
}

// What a refused test open says of the device.
enum OpenRefusal { REFUSED_GONE, REFUSED_HELD, REFUSED_UNCLEAR };

OpenRefusal ClassifyRefusal(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
        return REFUSED_GONE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return REFUSED_HELD;
    default:
        return REFUSED_UNCLEAR;
    }
}

}  // namespace

CRegistUsb::CRegistUsb() : m_bUseFilter(false), m_bSawEverything(true), m_Devices(10) {
    CFindUsbList* filter = CFindUsbList::GetInstance();
    for (const auto& pair : kBuiltInPairs)
        filter->AddFindList(XStringW(pair.vid), XStringW(pair.pid));
}

CRegistUsb::~CRegistUsb() {
    while (!m_Devices.IsEmpty())
        delete static_cast<_USB_DEVICE_INFO_*>(m_Devices.RemoveHead());
}

bool CRegistUsb::EnumDevice(const GUID& interfaceClass) {
    HDEVINFO set =
        s_classDevs(&interfaceClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        m_bSawEverything = false;
        return false;
    }
    int opened = 0;
    bool listedSinceCheckpoint = false;
    DWORD checkpoint = kFirstCheckpoint;
    for (DWORD index = 0;; ++index) {
        if (index == checkpoint) {
            // A set whose every index fails would be walked for ever: nothing listed since
            // the last checkpoint ends it as surely as a device opened.
            if (opened > 0 || !listedSinceCheckpoint) {
                m_bSawEverything = false;  // the interfaces past here were not looked at
                break;
            }
            checkpoint *= 2;
            listedSinceCheckpoint = false;
        }
        SP_DEVICE_INTERFACE_DATA interfaceData = {};
        interfaceData.cbSize = sizeof(interfaceData);
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, index, &interfaceData)) {
            if (GetLastError() == ERROR_NO_MORE_ITEMS)
                break;
            m_bSawEverything = false;
            continue;
        }
        listedSinceCheckpoint = true;
        XStringW path;
        bool fetched = false;
        if (!CheckUsbDevicePath(set, &interfaceData, path, fetched)) {
            if (!fetched)
                m_bSawEverything = false;
            if (GetLastError() == ERROR_NO_MORE_ITEMS)
                break;
            continue;
        }
        if (!path.HasText() || !TestOpen(path))
            continue;
        ++opened;
        path.MakeLower();
        AddDevice(path);
    }
    SetupDiDestroyDeviceInfoList(set);
    return true;
}

bool CRegistUsb::TestOpen(const XStringW& path) {
    HANDLE handle =
        s_openDevice(path.GetBuffer(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return true;
    }
    // Not listed either way; a device held by another program is still there.
    switch (ClassifyRefusal(GetLastError())) {
    case REFUSED_HELD: {
        XStringW lowered = path;
        m_heldPaths.Add(lowered.MakeLower());
        break;
    }
    case REFUSED_UNCLEAR:
        m_bSawEverything = false;
        break;
    case REFUSED_GONE:
        break;
    }
    return false;
}

void CRegistUsb::EnumPresentDevices() {
    EnumDevice(GUID_DEVINTERFACE_HID);
    EnumDevice(GUID_DEVINTERFACE_USB_DEVICE);
}

CRegistUsb::Presence CRegistUsb::PresenceOf(const XStringW& path) const {
    for (POSITION pos = m_Devices.GetHeadPosition(); pos;) {
        const auto* device = static_cast<const _USB_DEVICE_INFO_*>(m_Devices.GetNext(pos));
        if (_wcsicmp(device->devicePath.GetBuffer(), path.GetBuffer()) == 0)
            return PRESENT;
    }
    if (m_heldPaths.Find(path, true) >= 0)
        return PRESENT;
    return m_bSawEverything ? ABSENT : UNKNOWN;
}

bool CRegistUsb::FetchDevicePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* interfaceData,
                                 XStringW& path) {
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(set, interfaceData, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
        return false;
    // DWORD-aligned room for the record and its path.
    DWORD* room = new DWORD[(size + sizeof(DWORD) - 1) / sizeof(DWORD)]();
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(room);
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    const bool fetched =
        SetupDiGetDeviceInterfaceDetailW(set, interfaceData, detail, size, nullptr, nullptr);
    if (fetched)
        path = detail->DevicePath;
    delete[] room;
    return fetched;
}

bool CRegistUsb::CheckUsbDevicePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* interfaceData,
                                    XStringW& path) {
    bool fetched = false;
    return CheckUsbDevicePath(set, interfaceData, path, fetched);
}

bool CRegistUsb::CheckUsbDevicePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* interfaceData,
                                    XStringW& path, bool& fetched) {
    fetched = FetchDevicePath(set, interfaceData, path);
    if (!fetched)
        return false;
    if (!m_bUseFilter) {
        XTRACE_INFO(CRegistUsb, L"no filter. return true");
        return true;
    }
    if (!CFindUsbList::GetInstance()->IsInFindList(path)) {
        path.Empty();
        return false;
    }
    return true;
}

void CRegistUsb::AddDevice(const XStringW& path) {
    XStringW vid, pid, serial;
    if (UsesRegistryIds(CurrentVersion())) {
        const XStringW instance = GetDeviceInstance(path);
        if (!instance.HasText())
            return;
        vid = instance.Mid(kInstanceVidStart, kIdLength);
        pid = instance.Mid(kInstancePidStart, kIdLength);
    } else {
        vid = GetVidFromPath(path);
        pid = GetPidFromPath(path);
        serial = GetSerialFromPath(path);
    }
    int samePid = 0;
    for (POSITION pos = m_Devices.GetHeadPosition(); pos;) {
        const auto* device = static_cast<const _USB_DEVICE_INFO_*>(m_Devices.GetNext(pos));
        if (device->devicePath == path)
            return;
        if (device->pid == pid)
            ++samePid;
    }
    auto* device = new _USB_DEVICE_INFO_;
    device->nIndex = samePid + 1;
    device->devicePath = path;
    device->pid = pid;
    device->vid = vid;
    device->serial = serial;
    device->portName.Format(L"USB%02d:", (int)m_Devices.GetCount() + 1);
    m_Devices.AddTail(device);
}

XStringW CRegistUsb::GetDeviceInstance(const XStringW& path) const {
    XStringW instance;
    const XStringW key = XStringW(kDeviceClassesKey) + path.Mid(kPathPrefixLength);
    if (!CRegHelper::QueryString(key, XStringW(kDeviceInstanceValue), instance))
        return XStringW();
    return instance.MakeLower();
}

XStringW CRegistUsb::GetPathByPid(const XStringW& pid) const {
    return JoinPaths(FIELD_PID, pid);
}

XStringW CRegistUsb::GetPathBySerial(const XStringW& serial) const {
    return JoinPaths(FIELD_SERIAL, serial);
}

XStringW CRegistUsb::JoinPaths(Field field, const XStringW& value) const {
    XStringW paths;
    for (POSITION pos = m_Devices.GetHeadPosition(); pos;) {
        const auto* device = static_cast<const _USB_DEVICE_INFO_*>(m_Devices.GetNext(pos));
        const XStringW& own = field == FIELD_PID ? device->pid : device->serial;
        if (_wcsicmp(own.GetBuffer(), value.GetBuffer()) != 0)
            continue;
        if (paths.HasText())
            paths += L"|";
        paths += device->devicePath;
    }
    return paths;
}

XStringWList CRegistUsb::GetPathList() const {
    XStringWList paths;
    for (POSITION pos = m_Devices.GetHeadPosition(); pos;)
        paths.Add(static_cast<const _USB_DEVICE_INFO_*>(m_Devices.GetNext(pos))->devicePath);
    return paths;
}

const _USB_DEVICE_INFO_* CRegistUsb::GetDeviceAt(int index) const {
    POSITION pos = m_Devices.FindIndex(index);
    return pos ? static_cast<const _USB_DEVICE_INFO_*>(m_Devices.GetAt(pos)) : nullptr;
}

bool CRegistUsb::UsesRegistryIds(DWORD version) {
    const bool win9x = (version & kWin9xFamilyBit) != 0;
    const DWORD major = version & kMajorVersionMask;
    const DWORD build = (version >> kBuildShift) & kBuildMask;
    return (win9x && major >= kFirstMajorWithRegistry) || build == 0;
}

void CRegistUsb::SetVersionSource(VersionSource source) {
    s_versionSource = source;
}

void CRegistUsb::SetClassDevs(ClassDevsFn classDevs) {
    s_classDevs = classDevs ? classDevs : &SetupDiGetClassDevsW;
}

void CRegistUsb::SetOpenDevice(OpenDeviceFn open) {
    s_openDevice = open ? open : &CreateFileW;
}
