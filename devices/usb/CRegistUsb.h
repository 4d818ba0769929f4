// CRegistUsb: a snapshot of the USB printers present now. It lists the device interfaces of
// a class that are present, that can be opened and that pass the USB filter (CFindUsbList),
// in the order found, and answers path lookups by product id or serial number. Users build
// one on the stack, set the filter flag, enumerate (EnumPresentDevices: HID interfaces
// first, then USB-device interfaces), ask once and drop it.
//
// Threads: one thread at a time uses an object; the filter it asks is shared (CFindUsbList.h).
// The version source (SetVersionSource) is process-wide and set before any enumeration.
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

    // Registers the built-in filter pairs.
    CRegistUsb();
    virtual ~CRegistUsb();

    void SetUseFilter(bool useFilter) { m_bUseFilter = useFilter; }
    // Adds the present, openable, admitted interfaces of the class, in the system's order.
    void EnumDevice(const GUID& interfaceClass);
    // EnumDevice of the HID class, then of the USB-device class.
    void EnumPresentDevices();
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

private:
    CRegistUsb(const CRegistUsb&) = delete;
    CRegistUsb& operator=(const CRegistUsb&) = delete;

    enum Field { FIELD_PID, FIELD_SERIAL };
    XStringW JoinPaths(Field field, const XStringW& value) const;

    bool m_bUseFilter;
    CPtrList m_Devices;  // owned _USB_DEVICE_INFO_*, in the order found
};
