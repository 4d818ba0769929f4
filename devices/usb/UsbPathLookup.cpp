#include "UsbPathLookup.h"

#include <wchar.h>

#include "CQVMDeviceList.h"
#include "CRegistUsb.h"

namespace {

const wchar_t kPortNamePrefix[] = L"usb";
const wchar_t kPidPrefix[] = L"pid_";
const wchar_t kDevicePathPrefix[] = L"\\\\?\\";
const int kPidLength = 4;

bool StartsWith(const XStringW& text, const wchar_t* prefix) {
    return text.Find(prefix) == 0;
}

// Exactly four hexadecimal digits (the text is lowered already).
bool IsPidText(const XStringW& text) {
    if (text.GetLength() != kPidLength)
        return false;
    for (int i = 0; i < kPidLength; ++i) {
        const wchar_t c = text.GetBuffer()[i];
        if (!(c >= L'0' && c <= L'9') && !(c >= L'a' && c <= L'f'))
            return false;
    }
    return true;
}

// "usb" alone is the first device; "usbN:" the N-th; anything before the colon that is not
// digits gives 0 or less.
int DeviceNumber(const XStringW& name) {
    const int colon = name.Find(L":");
    if (colon < 0)
        return 1;
    const int prefix = (int)wcslen(kPortNamePrefix);
    return name.Substring(prefix, colon).ToInt();
}

XStringW PathByPortName(const XStringW& name) {
    const XStringWList paths = GetUsbPathList();
    const int count = paths.GetCount();
    int number = DeviceNumber(name);
    if (count == 0 || number < 1)
        return XStringW();
    // The list changes as devices come and go: a number past its end is the last device.
    if (number > count)
        number = count;
    return paths.GetAt(number - 1);
}

// A CRegistUsb of the present, admitted devices.
struct PresentDevices : CRegistUsb {
    PresentDevices() {
        SetUseFilter(true);
        EnumPresentDevices();
    }
};

}  // namespace

XStringW GetUsbDevicePath(const XStringW& name) {
    XStringW lowered(name);
    lowered.MakeLower();
    if (StartsWith(lowered, kPortNamePrefix))
        return PathByPortName(lowered);
    if (StartsWith(lowered, kPidPrefix)) {
        const XStringW pid = lowered.Mid((int)wcslen(kPidPrefix));
        return IsPidText(pid) ? GetUsbPathByPid(pid) : XStringW();
    }
    if (IsPidText(lowered))
        return GetUsbPathByPid(lowered);
    if (StartsWith(lowered, kDevicePathPrefix))
        return lowered;
    const XStringW pid = CQVMDeviceList::GetInstance()->GetPidByModel(lowered);
    if (pid.HasText())
        return GetUsbPathByPid(pid);
    return GetUsbPathBySerial(lowered);
}

XStringW GetUsbPathByPid(const XStringW& pid) {
    return PresentDevices().GetPathByPid(pid);
}

XStringW GetUsbPathBySerial(const XStringW& serial) {
    return PresentDevices().GetPathBySerial(serial);
}

XStringWList GetUsbPathList() {
    return PresentDevices().GetPathList();
}
