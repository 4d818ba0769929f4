// Port facade: opens one port through the port manager with the library's fixed settings
// (printer connect mode, read thread, overlapped I/O, NUL-byte link check, ping and
// keep-alive as set here) and undoes everything on failure or close. Reads and writes go
// through CPortListMng with GetPortId().
// Threads: one facade belongs to one thread; facades of different threads work at once
// (the manager's lock keeps the manager alive from the creation of the port to its removal).
#pragma once

#include <winsock2.h>

#include "XStringW.h"

class CPortFacade {
public:
    CPortFacade();
    // Does not close the port; deletes the manager when it holds no port any more.
    virtual ~CPortFacade();

    // True when the port is open.
    bool Open(int portType, const XStringW& portName);
    // Always true.
    bool Close();

    int GetPortId() const { return m_nPortId; }
    bool IsOpened() const { return m_bOpened; }
    void SetUsePing(bool flag) { m_bUsePing = flag; }
    void SetUseKeepAlive(bool flag) { m_bUseKeepAlive = flag; }

private:
    CPortFacade(const CPortFacade&) = delete;
    CPortFacade& operator=(const CPortFacade&) = delete;

    int m_nPortId;
    bool m_bOpened;
    bool m_bUsePing;
    bool m_bUseKeepAlive;
};
