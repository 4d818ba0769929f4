// Names of COM and LPT devices (see PortDeviceName.h).
#include "PortDeviceName.h"

#include <cwchar>
#include <vector>

namespace {

const int kMaxDigits = 3;
const int kMaxBareDigits = 1;  // COM1 .. COM9 and LPT1 .. LPT9 are device names of their own

}  // namespace

XStringW UpperAscii(const XStringW& text) {
    std::vector<wchar_t> chars(text.c_str(), text.c_str() + text.GetLength());
    for (wchar_t& c : chars) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    chars.push_back(0);
    return XStringW(chars.data());
}

XStringW PortDevicePath(const XStringW& name, const wchar_t* kind) {
    const int kindLength = static_cast<int>(wcslen(kind));
    const int length = name.GetLength();
    if (length <= kindLength || length > kindLength + kMaxDigits || name.Left(kindLength) != kind)
        return XStringW();
    for (int i = kindLength; i < length; ++i) {
        if (name.c_str()[i] < L'0' || name.c_str()[i] > L'9')
            return XStringW();
    }
    if (length <= kindLength + kMaxBareDigits)
        return name;
    XStringW path;
    path.Format(L"\\\\.\\%@", &name);
    return path;
}
