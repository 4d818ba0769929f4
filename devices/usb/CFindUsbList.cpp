// The process-wide USB filter and the device path readers (see CFindUsbList.h).
#include "CFindUsbList.h"

#include <wchar.h>

#include "XTrace.h"

namespace {

const wchar_t kVidPrefix[] = L"vid_";
const wchar_t kPidPrefix[] = L"pid_";
const wchar_t kAnyId[] = L"0000";  // a wildcard on either side of a key
const int kPrefixLength = 4;
const int kIdLength = 4;
// "vid_xxxx&pid_yyyy": where the two ids sit in a key.
const int kKeyVidStart = 4;
const int kKeyPidStart = 13;

// The kIdLength characters after the first prefix in the path; empty without one.
XStringW IdAfter(const XStringW& path, const wchar_t* prefix) {
    const int at = path.Find(prefix);
    return at < 0 ? XStringW() : path.Mid(at + kPrefixLength, kIdLength);
}

// Lowered, the prefix put in front where missing; an empty id is the wildcard.
XStringW KeyPart(const XStringW& id, const wchar_t* prefix) {
    XStringW part(id);
    part.MakeLower();
    if (!part.HasText())
        return XStringW::Concat(prefix, XStringW(kAnyId));
    if (part.Find(prefix) != 0)
        return XStringW::Concat(prefix, part);
    return part;
}

bool SameIgnoringCase(const XStringW& a, const XStringW& b) {
    return _wcsicmp(a.GetBuffer(), b.GetBuffer()) == 0;
}

}  // namespace

XStringW GetVidFromPath(const XStringW& path) {
    return IdAfter(path, kVidPrefix);
}

XStringW GetPidFromPath(const XStringW& path) {
    return IdAfter(path, kPidPrefix);
}

XStringW GetSerialFromPath(const XStringW& path) {
    const int pid = path.Find(kPidPrefix);
    const int start = path.Find(L"#", pid < 0 ? 0 : pid);
    if (start < 0)
        return XStringW();
    return path.Substring(start + 1, path.Find(L"#", start + 1));
}

CFindUsbList::CFindUsbList() {}

CFindUsbList::~CFindUsbList() {}

void CFindUsbList::AddFindList(const XStringW& vid, const XStringW& pid) {
    const XStringW key = KeyPart(vid, kVidPrefix) + L"&" + KeyPart(pid, kPidPrefix);
    if (m_VidPidList.Find(key) >= 0)
        return;
    XTRACE_VERBOSE(CFindUsbList);
    m_VidPidList.Add(key);
}

bool CFindUsbList::IsInFindList(const XStringW& path) const {
    if (IsInVidPidList(GetVidFromPath(path), GetPidFromPath(path)))
        return true;
    const XStringW serial = GetSerialFromPath(path);
    return m_SerialList.Find(serial, true) >= 0;
}

bool CFindUsbList::IsInVidPidList(const XStringW& vid, const XStringW& pid) const {
    if (!vid.HasText() || !pid.HasText())
        return false;
    const int count = m_VidPidList.GetCount();
    for (int i = 0; i < count; ++i) {
        const XStringW key = m_VidPidList.GetAt(i);
        const XStringW keyVid = key.Mid(kKeyVidStart, kIdLength);
        const XStringW keyPid = key.Mid(kKeyPidStart, kIdLength);
        const bool anyVid = keyVid == kAnyId;
        const bool anyPid = keyPid == kAnyId;
        if ((anyVid || SameIgnoringCase(keyVid, vid)) && (anyPid || SameIgnoringCase(keyPid, pid)))
            return true;
    }
    return false;
}
