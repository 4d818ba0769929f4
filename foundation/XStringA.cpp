// XStringA (see XStringA.h): the narrow twin of XStringW, character size 1, with a cached
// wide conversion. Every buffer is zeroed before it is released.
#include "XStringA.h"

#include "XMemory.h"
#include "XStringFormat.h"

const XStringA& XStringA::EmptyString() {
    static const XStringA empty("");
    return empty;
}
static const XStringA& s_emptyA = XStringA::EmptyString();

XStringA& XStringA::AppendTo(XStringA& target) const {
    target += *this;
    return target;
}

void XStringA::AppendWide(const CString& text) {
    if (text.IsEmpty())
        return;
    int size = WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0,
                                   nullptr, nullptr);
    if (size <= 0)
        return;
    char* tmp = static_cast<char*>(XAllocZeroed((size_t)size + 1));
    int done = WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), tmp, size,
                                   nullptr, nullptr);
    if (done > 0) {
        tmp[done] = 0;
        Append(tmp);
    }
    XWipeFree(tmp, (size_t)size + 1);
}

const wchar_t* XStringA::GetWide(UINT codePage) {
    return ConvertToOther(codePage);
}

namespace xformat {
template <>
void AppendOther<XStringA>(XStringA& out, const wchar_t* text) {
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return;
    char* tmp = new char[(size_t)n]();
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, tmp, n, nullptr, nullptr) > 0)
        out.Append(tmp);
    XWipeDeleteArray(tmp, (size_t)n);
}
template <>
void AppendOther<XStringA>(XStringA&, const char*) {}
}  // namespace xformat

void XStringA::FormatV(const char* format, va_list args) {
    xformat::FormatV<char>(*this, format, args);
}
