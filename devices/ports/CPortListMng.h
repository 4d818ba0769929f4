// Port manager: the one place where device ports are created, configured, opened, read,
// written, closed and removed, by an integer id (100, 101, ... never reused). Callers that
// create the same port name share one port object; the manager counts creations and opens,
// gives every port a trace of its own (id = port id) and, with "trace.bin" beside the
// program, a dump trace of everything written (id = port id + 10000).
//
// Threads: any thread may call. One process-wide recursive mutex (Lock(), never destroyed)
// guards the manager's existence, its list and every port's counts and settings; it is held
// for each call except the port's own connect, close, reads and writes, which run unlocked
// so that ports owned by different threads (the installer's model queries) work at once. A
// port id is used by the caller that created it; each open port runs its own read thread.
#pragma once

#include <winsock2.h>

#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "CPortInterface.h"
#include "XStringW.h"

class CQVMQueue;

class CPortListMng {
public:
    enum { kFirstPortId = 100 };

    // The manager, created on the first call; DestroyInstance deletes it (the facade does
    // so when the last port is gone) and the next GetInstance starts again at id 100.
    static CPortListMng* GetInstance();
    static bool HasInstance();
    static void DestroyInstance();
    // The manager's lock; a caller holds it across several calls that belong together
    // (the facade: create, tune and open; destroy when no port is left).
    static std::recursive_mutex& Lock();

    // Port id, or 0 when refused (empty name, a type or name of no port kind).
    int Create(int portType, const XStringW& portName);
    // Create count left; 0 when the port was deleted or the id is unknown.
    int Remove(int portId);
    void SetConnectMode(int portId, int connectMode);
    void SetUseReadThread(int portId, bool flag);
    void SetUseOverlappedIO(int portId, bool flag);
    void SetUseWriteNullByte(int portId, bool flag);
    void SetUsePing(int portId, bool flag);
    void SetUseKeepAlive(int portId, bool flag);
    // Open count after the call; 0 on failure or for an unknown id.
    int OpenPort(int portId);
    // Open count left; 0 when the port was closed; -1 for an unknown id.
    int ClosePort(int portId);
    // Bytes appended to queue within timeoutMs; 0 for an unknown id.
    int Read(int portId, CQVMQueue& queue, int length, int timeoutMs);
    // Bytes of queue written; 0 for an unknown id.
    int Write(int portId, const CQVMQueue& queue);

    // The port object of an id (null when unknown), for callers that register parser
    // callbacks or tune a port; the manager keeps owning it.
    CPortInterface* FindPort(int portId) const;
    int GetPortCount() const {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        return static_cast<int>(m_ports.size());
    }

    static XStringW GetPortTag(int portType, const XStringW& portName);
    static XStringW GetTracePrefix(int portType);

    // A test puts its own class in for one bit of the type (null: the library's class again).
    typedef CPortInterface* (*PortCreator)(int portType);
    static void SetPortCreator(int portTypeBit, PortCreator creator);

    // Moving local Windows printers off a COM or LPT port while the library holds it
    // (CDriverHelper unless a test puts its own in; null puts CDriverHelper back).
    struct PrinterPortMover {
        bool (*move)(const XStringW& physicalPortName);
        bool (*restore)(const XStringW& physicalPortName);
        void (*release)();  // called when the manager is destroyed
    };
    static void SetPrinterPortMover(const PrinterPortMover* mover);

    ~CPortListMng();

private:
    CPortListMng();
    CPortListMng(const CPortListMng&) = delete;
    CPortListMng& operator=(const CPortListMng&) = delete;

    CPortInterface* SetObject(int portId, const char* caller) const;
    std::unique_ptr<CPortInterface> CreatePortObject(int portType);
    void CheckTraceFile();
    bool HasMovedPrinters(int portId) const;

    int m_nNextId;
    int m_nTraceLevel;
    bool m_bDump;
    XStringW m_logFolder;
    std::list<std::unique_ptr<CPortInterface>> m_ports;  // newest first
    std::vector<int> m_movedPrinterPorts;  // ids whose printers were moved and not given back
};
