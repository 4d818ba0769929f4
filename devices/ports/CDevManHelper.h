// Device-manager helpers of the serial and Bluetooth port: which Bluetooth stack serves a COM
// port (from the provider of its compatible drivers), whether a device is started, and
// switching a "Ports" device on or off. Everything goes through SetupDi and the configuration
// manager; nothing is kept between calls, so every helper may run on any thread.
//
// The configuration-manager calls go through a table of function pointers (cfgmgr32's by
// default) and the administrator test is injectable, so the device-tree search can be shown
// on a tree of a test's own where the platform has none.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include "XStringW.h"

// Bluetooth stack codes, by the provider name of a compatible driver.
enum {
    BTSTACK_OTHER = 0,
    BTSTACK_MICROSOFT = 1,
    BTSTACK_TOSHIBA = 2,
    BTSTACK_IVT = 3,
    BTSTACK_NOT_ADMIN = -99,  // not asked: the user is not an administrator
};

// Stack code of one provider name (tested in the order Microsoft, TOSHIBA, IVT).
int ClassifyProvider(const wchar_t* providerName);
// Stack code from the compatible drivers of one device; failing steps leave their text in
// message and the search goes on.
int GetProviderName(HDEVINFO devices, SP_DEVINFO_DATA* device, XStringW& message);

class CDevManHelper {
public:
    // Results of SetUsage.
    enum {
        USAGE_REQUESTED = 1,
        USAGE_NO_DEVICE = 0,
        USAGE_NO_CLASS = -1,
        USAGE_INSTALLER_FAILED = -2,  // the class installer refused the change
    };
    // Results of the started tests.
    enum { DEVICE_STARTED = 1, DEVICE_NOT_STARTED = 0, DEVICE_NOT_FOUND = -1 };
    // Status flags of a started device: driver loaded, started, disableable, removable,
    // NT enumerator and NT driver, nothing else.
    enum : ULONG {
        kStartedStatus = DN_DRIVER_LOADED | DN_STARTED | DN_DISABLEABLE | DN_REMOVABLE |
                         DN_NT_ENUMERATOR | DN_NT_DRIVER
    };

    static int GetBluetoothStack(const XStringW& comName, XStringW& message);
    static int SetUsage(const XStringW& comName, bool enable);
    static int IsDeviceStarted(const CString& text);
    static int FindDevNode(DEVINST node, HMACHINE machine, const CString& text);
    static XStringW GetDevNodeName(DEVINST node, HMACHINE machine);
    static bool IsDevNodeStarted(DEVINST node, HMACHINE machine);
    static XStringW GetDevNodeProperty(DEVINST node, HMACHINE machine);

    // The configuration-manager calls the helpers make.
    struct CmApi {
        CONFIGRET(WINAPI* connectMachine)(PCWSTR machineName, PHMACHINE machine);
        CONFIGRET(WINAPI* disconnectMachine)(HMACHINE machine);
        CONFIGRET(WINAPI* locateDevNode)
        (PDEVINST node, DEVINSTID_W id, ULONG flags, HMACHINE machine);
        CONFIGRET(WINAPI* getChild)(PDEVINST child, DEVINST node, ULONG flags, HMACHINE machine);
        CONFIGRET(WINAPI* getSibling)
        (PDEVINST sibling, DEVINST node, ULONG flags, HMACHINE machine);
        CONFIGRET(WINAPI* getProperty)
        (DEVINST node, ULONG property, PULONG type, PVOID buffer, PULONG length, ULONG flags,
         HMACHINE machine);
        CONFIGRET(WINAPI* getStatus)
        (PULONG status, PULONG problem, DEVINST node, ULONG flags, HMACHINE machine);
    };
    // Null restores cfgmgr32's calls.
    static void SetCmApi(const CmApi* api);
    // Null restores CWinHelper::IsUserAdmin.
    typedef bool (*AdminTest)();
    static void SetAdminTest(AdminTest test);
};
