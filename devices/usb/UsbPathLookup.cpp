// The USB port-name resolver and its lookups (see UsbPathLookup.h).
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

// The device number of a port name: "usb" alone is the first device; otherwise the digits
// after "usb", up to a ":" or the end of the name. Anything else (no digits, other
// characters, a number too long to be a position) is 0.
const int kMaxNumberDigits = 4;

int DeviceNumber(const XStringW& name) {
    const int prefix = (int)wcslen(kPortNamePrefix);
    const int colon = name.Find(L":");
    if (colon < 0 && name.GetLength() == prefix)
        return 1;
    const int end = colon < 0 ? name.GetLength() : colon;
    if (end == prefix || end - prefix > kMaxNumberDigits)
        return 0;
    int number = 0;
    for (int i = prefix; i < end; ++i) {
        const wchar_t c = name.GetBuffer()[i];
        if (c < L'0' || c > L'9')
            return 0;
        number = number * 10 + (c - L'0');
    }
    return number;
}

XStringW PathByPortName(const XStringW& name) {
    const XStringWList paths = GetUsbPathList();
    const int number = DeviceNumber(name);
    // A number past the devices present names none of them: lowering it to the last one
    // would send a job for a printer that is switched off to another printer.
    if (number < 1 || number > paths.GetCount())
        return XStringW();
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
