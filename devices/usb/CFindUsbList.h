// CFindUsbList: the process-wide USB filter. It admits the devices the library is made for:
// (vendor id, product id) pairs, where a product id of "0000" admits every product of the
// vendor (and a vendor id of "0000" that product of any vendor), and a list of serial
// numbers. Beside it the three readers of a device path's vendor id, product id and serial.
//
// Threads: any thread may ask. The two lists lock themselves for each operation; the pair
// list only grows. GetInstance has no lock: its first call must not race.
#pragma once

#include "XSingleton.h"
#include "XStringW.h"
#include "XStringWList.h"

// The parts of a device path ("\\?\usb#vid_5b2d&pid_1a40#sn01#{...}"), searched
// case-sensitively, so they expect the path in small letters.
// The four characters after the first "vid_"; empty when there is none.
XStringW GetVidFromPath(const XStringW& path);
// The four characters after the first "pid_"; empty when there is none.
XStringW GetPidFromPath(const XStringW& path);
// The characters between the first "#" at or after the first "pid_" (from the start when
// there is no "pid_") and the next "#" or the end; empty when there is no such "#".
XStringW GetSerialFromPath(const XStringW& path);

class CFindUsbList : public XSingleton<CFindUsbList> {
public:
    CFindUsbList();
    ~CFindUsbList() override;

    // Registers "vid_xxxx&pid_yyyy" (lowered; an empty id counts as "0000", the prefixes
    // are added where missing); a key that is listed already is not added again.
    void AddFindList(const XStringW& vid, const XStringW& pid);
    // True when the path's vid and pid pass the pair list, or its serial is listed.
    bool IsInFindList(const XStringW& path) const;
    // The pair test alone; false when either id is empty.
    bool IsInVidPidList(const XStringW& vid, const XStringW& pid) const;

    const XStringWList& GetVidPidList() const { return m_VidPidList; }
    // No operation of the system fills it.
    XStringWList& GetSerialList() { return m_SerialList; }

private:
    XStringWList m_VidPidList;  // "vid_xxxx&pid_yyyy", lower case, no duplicates
    XStringWList m_SerialList;
};
