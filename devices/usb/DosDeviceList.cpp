// DOS device names and the COM ports among them (see DosDeviceList.h).
#include "DosDeviceList.h"

#include <windows.h>

#include <vector>

namespace {

const int kLastDeviceNumber = 254;
const DWORD kTargetRoom = 5000;  // characters for QueryDosDeviceW's answer

}  // namespace

XStringWList GetDosDeviceList(const XStringW& prefix) {
    XStringWList names;
    std::vector<wchar_t> target(kTargetRoom);
    for (int n = 1; n <= kLastDeviceNumber; ++n) {
        XStringW name;
        name.Format(L"%@%d", &prefix, n);
        if (QueryDosDeviceW(name.GetBuffer(), target.data(), kTargetRoom) != 0)
            names.Add(name);
    }
    return names;
}

XStringWList GetComPortList() {
    return GetDosDeviceList(XStringW(L"COM"));
}
