// Value checks and command lines of the installation tool; see CCommandCheck.h.
#include "CCommandCheck.h"

#include <cwchar>

#include "IPv4Address.h"

namespace {

const wchar_t kInstallFormat[] = L"cmd /c %@ install /name:\"%@\" /model:\"%@\" /port:\"%@\"";
const wchar_t kRemovePrinterFormat[] = L"cmd /c %@ remove /printer:\"%@\"";
const wchar_t kRemoveDriverFormat[] = L"cmd /c %@ remove /driver:\"%@\"";
const wchar_t kForbidden[] = L"\"%^&|<>()!`";
const int kMaxValueLength = 220;

}  // namespace

const wchar_t CCommandCheck::kToolName[] = L"Kestrion.exe";

bool CCommandCheck::IsDottedIPv4(const XStringW& text) {
    return IPv4Address::Parse(text).IsValid();
}

bool CCommandCheck::IsSafeValue(const XStringW& text) {
    const int length = text.GetLength();
    if (length <= 0 || length > kMaxValueLength)
        return false;
    const wchar_t* p = text.GetBuffer();
    for (int i = 0; i < length; ++i) {
        if (p[i] < 0x20 || p[i] == 0x7F)
            return false;
        if (std::wcschr(kForbidden, p[i]))
            return false;
    }
    return true;
}

bool CCommandCheck::BuildInstallCommand(const XStringW& printerName, const XStringW& model,
                                        const IPv4Address& address, XStringW& out) {
    out.Empty();
    if (!IsSafeValue(printerName) || !IsSafeValue(model) || !address.IsValid())
        return false;
    XStringW tool(kToolName);
    const XStringW port = address.Text();
    out.Format(kInstallFormat, &tool, &printerName, &model, &port);
    return true;
}

bool CCommandCheck::BuildRemovePrinterCommand(const XStringW& printerName, XStringW& out) {
    out.Empty();
    if (!IsSafeValue(printerName))
        return false;
    XStringW tool(kToolName);
    out.Format(kRemovePrinterFormat, &tool, &printerName);
    return true;
}

bool CCommandCheck::BuildRemoveDriverCommand(const XStringW& driverName, XStringW& out) {
    out.Empty();
    if (!IsSafeValue(driverName))
        return false;
    XStringW tool(kToolName);
    out.Format(kRemoveDriverFormat, &tool, &driverName);
    return true;
}
