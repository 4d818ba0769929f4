// The record text of a found printer; see PrinterRecord.h.
#include "PrinterRecord.h"

#include "CQVMTokenizer.h"

namespace {

const wchar_t kSeparator[] = L":";
const wchar_t kMarkInstalled[] = L"Y";
const wchar_t kMarkNotInstalled[] = L"N";

}  // namespace

XStringW PrinterRecord::Format() const {
    XStringW text = name;
    text += kSeparator;
    text += address.Text();
    text += kSeparator;
    if (mark == Mark::Installed)
        text += kMarkInstalled;
    else if (mark == Mark::NotInstalled)
        text += kMarkNotInstalled;
    return text;
}

PrinterRecord PrinterRecord::Parse(const XStringW& text) {
    CQVMTokenizer tokens(text, kSeparator);
    PrinterRecord r;
    r.name = tokens.NextToken();
    r.address = IPv4Address::Parse(tokens.NextToken());
    XStringW mark = tokens.NextToken();
    if (mark == kMarkInstalled)
        r.mark = Mark::Installed;
    else if (mark == kMarkNotInstalled)
        r.mark = Mark::NotInstalled;
    return r;
}
