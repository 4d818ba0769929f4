// CRegistUsb: a snapshot of the USB printers present now. It lists the device interfaces of
// a class that are present, that can be opened and that pass the USB filter (CFindUsbList),
// in the order found, and answers path lookups by product id or serial number. Users build
// one on the stack, set the filter flag, enumerate (EnumPresentDevices: HID interfaces
// first, then USB-device interfaces), ask once and drop it.
//
// The list is what could be opened now. A watcher of one path asks PresenceOf instead: a
// device held by another program is there although it is not listed, and a path missing
// from an enumeration that could not see every interface may be there all the same.
//
// Threads: one thread at a time uses an object; the filter it asks is shared (CFindUsbList.h).
// The version source (SetVersionSource) and the system seams (SetClassDevs, SetOpenDevice)
// are process-wide and set before any enumeration.
#pragma once

#include <windows.h>
#include <setupapi.h>
// GUID_DEVINTERFACE_HID and GUID_DEVINTERFACE_USB_DEVICE, the classes the library enumerates.
#include <hidclass.h>
#include <usbiodef.h>

#include "XStringW.h"
#include "XStringWList.h"
#include "afxcoll.h"

// One kept interface.
struct _USB_DEVICE_INFO_ {
    int nIndex;           // 1 + records before it with the same pid
    XStringW devicePath;  // ASCII capitals lowered
    XStringW portName;    // "USB%02d:" with 1 + records before it
    XStringW pid;
    XStringW vid;
    XStringW serial;  // empty when the ids come from the registry
};

class CRegistUsb {
public:
    // What GetVersion answers; a test puts another one in to reach the registry branch.
    typedef DWORD(WINAPI* VersionSource)();
    // SetupDiGetClassDevsW and the test open's CreateFileW, unless a test puts in failing ones.
    typedef HDEVINFO(WINAPI* ClassDevsFn)(const GUID*, PCWSTR, HWND, DWORD);
    typedef HANDLE(WINAPI* OpenDeviceFn)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                         HANDLE);

    // What a watcher of one path learns from an enumeration.
    enum Presence {
        PRESENT,  // listed, or held by another program (its test open refused for sharing)
        ABSENT,   // not met in an enumeration that saw every interface
        UNKNOWN   // not met, but the enumeration missed some interface
    };

    // Registers the built-in filter pairs.
    CRegistUsb();
    virtual ~CRegistUsb();

    void SetUseFilter(bool useFilter) { m_bUseFilter = useFilter; }
    // Adds the present, openable, admitted interfaces of the class, in the system's order;
    // false when the system gave no set of the class.
    bool EnumDevice(const GUID& interfaceClass);
    // EnumDevice of the HID class, then of the USB-device class.
    void EnumPresentDevices();
    // False once an enumeration could not see every interface: no set, an interface or its
    // path that could not be read, a test open failing for a reason that says neither
    // "gone" nor "held", or a stop at an index checkpoint.
    bool SawEverything() const { return m_bSawEverything; }
    // The path (ignoring case) as the enumerations so far tell it.
    Presence PresenceOf(const XStringW& path) const;
    // Fetches the interface's path (unchanged) into path and applies the filter; false, with
    // path emptied when the filter refuses it.
    bool CheckUsbDevicePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* interfaceData, XStringW& path);
    // Appends one record unless the path is listed already.
    void AddDevice(const XStringW& path);
    // The "DeviceInstance" text of the interface in the registry, lowered; empty when none.
    XStringW GetDeviceInstance(const XStringW& path) const;

    // Paths of the records whose pid (serial) equals the argument ignoring case, in list
    // order, joined by "|"; empty when none.
    XStringW GetPathByPid(const XStringW& pid) const;
    XStringW GetPathBySerial(const XStringW& serial) const;
    XStringWList GetPathList() const;

    int GetCount() const { return (int)m_Devices.GetCount(); }
    const _USB_DEVICE_INFO_* GetDeviceAt(int index) const;

    // True when GetVersion's answer names a system whose ids come from the registry: the
    // Windows 9x family (high bit) with major version 4 or more, or a build number of 0.
    static bool UsesRegistryIds(DWORD version);
    // Null restores GetVersion.
    static void SetVersionSource(VersionSource source);
    // Null restores SetupDiGetClassDevsW (CreateFileW).
    static void SetClassDevs(ClassDevsFn classDevs);
    static void SetOpenDevice(OpenDeviceFn open);

private:
    CRegistUsb(const CRegistUsb&) = delete;
    CRegistUsb& operator=(const CRegistUsb&) = delete;

    enum Field { FIELD_PID, FIELD_SERIAL };
    XStringW JoinPaths(Field field, const XStringW& value) const;
    // Fetches the interface's path; false when it could not be read.
    static bool FetchDevicePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* interfaceData,
                                XStringW& path);
    // CheckUsbDevicePath, telling whether the path could be read at all.
    bool CheckUsbDevicePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* interfaceData, XStringW& path,
                            bool& fetched);
    // The test open of an admitted path: true when it opened; otherwise notes what its
    // failure tells.
    bool TestOpen(const XStringW& path);

    bool m_bUseFilter;
    bool m_bSawEverything;
    CPtrList m_Devices;        // owned _USB_DEVICE_INFO_*, in the order found
    XStringWList m_heldPaths;  // admitted, but another program holds them (lowered)
};
