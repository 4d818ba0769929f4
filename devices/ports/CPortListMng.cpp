// Port manager (see CPortListMng.h).
#include "CPortListMng.h"

#include <algorithm>

#include "CDriverHelper.h"
#include "CPortCom.h"
#include "CPortInterface.h"
#include "CPortLpt.h"
#include "CPortNet.h"
#include "CPortUsb.h"
#include "CQVMParser.h"
#include "CQVMQueue.h"
#include "XTrace.h"

namespace {

CPortListMng* g_manager = nullptr;

// Windows printers leave a COM or LPT port through the driver helper unless a test says
// otherwise.
bool MoveWindowsPrinters(const XStringW& physicalPortName) {
    XStringW failure;  // the helper traces what matters; the open goes on in any case
    return CDriverHelper::GetInstance()->MoveWindowsDriverPort(physicalPortName, failure);
}
bool RestoreWindowsPrinters(const XStringW& physicalPortName) {
    return CDriverHelper::GetInstance()->RestoreWindowsDriverPort(physicalPortName);
}
void ReleaseWindowsPrinters() {
    CDriverHelper::DestroyInstance();
}
const CPortListMng::PrinterPortMover kWindowsPrinterMover = {
    MoveWindowsPrinters, RestoreWindowsPrinters, ReleaseWindowsPrinters};
const CPortListMng::PrinterPortMover* g_printerMover = &kWindowsPrinterMover;

// One creator per type bit (1 .. 64).
const int kTypeBits = 7;
CPortListMng::PortCreator g_creators[kTypeBits] = {};

// Trace tags; "Port" marks a refused request.
const wchar_t kTagRefused[] = L"Port";
const wchar_t kTagNet[] = L"PortNet";
const wchar_t kTagCom[] = L"PortCom";
const wchar_t kTagUsb[] = L"PortUsb";
const wchar_t kTagLpt[] = L"PortLpt";
const wchar_t kNameCom[] = L"COM";
const wchar_t kNameLpt[] = L"LPT";
const int kRefusedTraceId = 1;
const int kRefusedTraceLevel = 1;

int BitIndex(int typeBit) {
    for (int i = 0; i < kTypeBits; ++i) {
        if (typeBit == (1 << i))
            return i;
    }
    return -1;
}

bool Contains(const XStringW& text, const wchar_t* part) {
    return text.Find(part, 0) >= 0;
}
bool BeginsWith(const XStringW& text, const wchar_t* prefix) {
    return text.Left(3) == prefix;
}
// Local Windows printers sit on COM and LPT ports only.
bool HoldsWindowsPrinters(const XStringW& portName) {
    return BeginsWith(portName, kNameCom) || BeginsWith(portName, kNameLpt);
}

CPortInterface* CreateNetPort(int) {
    return new CPortNet();
}
CPortInterface* CreateComPort(int) {
    return new CPortCom();
}
CPortInterface* CreateLptPort(int) {
    return new CPortLpt();
}
CPortInterface* CreateUsbPort(int) {
    return new CPortUsb();
}

}  // namespace

std::recursive_mutex& CPortListMng::Lock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;  // outlives every thread
    return *lock;
}

CPortListMng* CPortListMng::GetInstance() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!g_manager)
        g_manager = new CPortListMng();
    return g_manager;
}

bool CPortListMng::HasInstance() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return g_manager != nullptr;
}

void CPortListMng::DestroyInstance() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CPortListMng* m = g_manager;
    g_manager = nullptr;
    delete m;
}

void CPortListMng::SetPortCreator(int portTypeBit, PortCreator creator) {
    const int i = BitIndex(portTypeBit);
    if (i >= 0)
        g_creators[i] = creator;
}

void CPortListMng::SetPrinterPortMover(const PrinterPortMover* mover) {
    g_printerMover = mover ? mover : &kWindowsPrinterMover;
}

CPortListMng::CPortListMng() : m_nNextId(kFirstPortId), m_nTraceLevel(0), m_bDump(false) {}

CPortListMng::~CPortListMng() {
    // Normally empty; a port still held at exit is closed and goes with the manager.
    for (std::unique_ptr<CPortInterface>& port : m_ports) {
        if (port->m_nOpenCount > 0)
            port->ClosePort();
        const int id = port->m_nPortId;
        port.reset();
        XTrace::CloseDump(id);
        XTrace::Close(id);
    }
    m_ports.clear();
    if (g_printerMover->release)
        g_printerMover->release();
}

XStringW CPortListMng::GetPortTag(int portType, const XStringW& portName) {
    switch (portType) {
    case PORTTYPE_WIRELESS:
    case PORTTYPE_NETWORK:
        return XStringW(kTagNet);
    case PORTTYPE_BLUETOOTH:
    case PORTTYPE_SERIAL:
        return XStringW(Contains(portName, kNameCom) ? kTagCom : kTagRefused);
    case PORTTYPE_USB:
        return XStringW(kTagUsb);
    case PORTTYPE_PARALLEL:
        return XStringW(Contains(portName, kNameLpt) ? kTagLpt : kTagRefused);
    default:
        return XStringW(kTagRefused);
    }
}

XStringW CPortListMng::GetTracePrefix(int portType) {
    switch (portType) {
    case PORTTYPE_WIRELESS:
        return XStringW(L"WiPRN");
    case PORTTYPE_NETWORK:
        return XStringW(L"NetPRN");
    case PORTTYPE_BLUETOOTH:
        return XStringW(L"BtPRN");
    case PORTTYPE_BLUETOOTH_LE:
        return XStringW(L"BlePRN");
    case PORTTYPE_USB:
        return XStringW(L"UsbPRN");
    case PORTTYPE_SERIAL:
        return XStringW(L"ComPRN");
    case PORTTYPE_PARALLEL:
        return XStringW(L"LptPRN");
    default:
        return XStringW(L"PRN");
    }
}

void CPortListMng::CheckTraceFile() {
    if (XTrace::DumpSwitchOn())
        m_bDump = true;
}

std::unique_ptr<CPortInterface> CPortListMng::CreatePortObject(int portType) {
    const int i = BitIndex(portType);
    if (i >= 0 && g_creators[i])
        return std::unique_ptr<CPortInterface>(g_creators[i](portType));
    switch (portType) {
    case PORTTYPE_WIRELESS:
    case PORTTYPE_NETWORK:
        return std::unique_ptr<CPortInterface>(CreateNetPort(portType));
    case PORTTYPE_BLUETOOTH:
    case PORTTYPE_SERIAL:
        return std::unique_ptr<CPortInterface>(CreateComPort(portType));
    case PORTTYPE_PARALLEL:
        return std::unique_ptr<CPortInterface>(CreateLptPort(portType));
    case PORTTYPE_USB:
        return std::unique_ptr<CPortInterface>(CreateUsbPort(portType));
    default:
        return nullptr;
    }
}

bool CPortListMng::HasMovedPrinters(int portId) const {
    return std::find(m_movedPrinterPorts.begin(), m_movedPrinterPorts.end(), portId) !=
           m_movedPrinterPorts.end();
}

CPortInterface* CPortListMng::FindPort(int portId) const {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    for (const std::unique_ptr<CPortInterface>& port : m_ports) {
        if (port->m_nPortId == portId)
            return port.get();
    }
    return nullptr;
}

CPortInterface* CPortListMng::SetObject(int portId, const char* caller) const {
    CPortInterface* port = FindPort(portId);
    if (!port && caller) {
        XTRACE_ERROR_ID(portId, CPortListMng, L"%hs : pPortInterface is NULL", caller);
    }
    return port;
}

int CPortListMng::Create(int portType, const XStringW& portName) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!portName.HasText())
        return 0;
    CheckTraceFile();
    for (const std::unique_ptr<CPortInterface>& port : m_ports) {
        if (port->m_portName == portName) {
            ++port->m_nCreateCount;
            // A name that did not parse before gets another chance.
            if (!port->m_physicalPortName.HasText())
                port->CreateDeviceOption(portType, portName);
            XTRACE_INFO_ID(port->m_nPortId, CPortListMng, L"-existing id used <%d>",
                           port->m_nPortId);
            return port->m_nPortId;
        }
    }
    const XStringW tag = GetPortTag(portType, portName);
    if (tag == kTagRefused) {
        XTrace::Open(kRefusedTraceLevel, kRefusedTraceId, XStringW(kTagRefused), m_logFolder, true);
        XTRACE_ERROR_ID(kRefusedTraceId, CPortListMng, L"strPort is empty or invalid string.");
        XTrace::Close(kRefusedTraceId);
        return 0;
    }
    const int id = m_nNextId;
    XTrace::Open(m_nTraceLevel, id, tag, m_logFolder, true);
    const XStringW shownName = XTrace::OutsideText(portName);
    XTRACE_INFO_ID(id, CPortListMng, L"+<portType : %d, portName : %@, deviceType : %d>", portType,
                   &shownName, 0);
    std::unique_ptr<CPortInterface> port = CreatePortObject(portType);
    if (!port) {
        XTRACE_ERROR_ID(id, CPortListMng, L"pPortInterface is NULL");
        XTrace::Close(id);
        return 0;
    }
    port->m_nCreateCount = 1;
    port->m_portName = portName;
    port->m_nPortId = id;
    ++m_nNextId;
    port->m_nPortType = portType;
    // A name that does not parse still makes a port; it fails at open.
    port->CreateDeviceOption(portType, portName);
    port->m_nOpenCount = 0;
    m_ports.push_front(std::move(port));
    XTRACE_INFO_ID(id, CPortListMng, L"- new created id : %d", id);
    return id;
}

int CPortListMng::Remove(int portId) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    XTRACE_INFO_ID(portId, CPortListMng, L"+<portId : %d,  deviceId : %d>", portId, 0);
    CPortInterface* port = FindPort(portId);
    if (!port)
        return 0;
    --port->m_nCreateCount;
    if (port->m_nCreateCount > 0) {
        XTRACE_INFO_ID(portId, CPortListMng,
                       L"-<deviceId=%d> : partial remove. remain port count:%d", 0,
                       port->m_nCreateCount);
        return port->m_nCreateCount;
    }
    XTRACE_INFO_ID(portId, CPortListMng, L"All Remove. delete port.");
    m_ports.remove_if(
        [port](const std::unique_ptr<CPortInterface>& held) { return held.get() == port; });
    XTrace::Close(portId);
    return 0;
}

void CPortListMng::SetConnectMode(int portId, int connectMode) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CPortInterface* port = SetObject(portId, "CPortListMng::SetConnectMode");
    if (!port)
        return;
    port->m_nConnectMode = connectMode;
    XTRACE_INFO_ID(portId, CPortListMng, L"-<portId : %d, connectMode : %d>", portId, connectMode);
}

void CPortListMng::SetUseReadThread(int portId, bool flag) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CPortInterface* port = SetObject(portId, "CPortListMng::SetUseReadThread");
    if (!port)
        return;
    port->m_bUseReadThread = flag;
    XTRACE_INFO_ID(portId, CPortListMng, L"-<portId : %d, useThread : %d>", portId, flag ? 1 : 0);
}

void CPortListMng::SetUseOverlappedIO(int portId, bool flag) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CPortInterface* port = SetObject(portId, "CPortListMng::SetUseOverlappedIO");
    if (!port)
        return;
    port->m_bUseOverlappedIO = flag;
    XTRACE_INFO_ID(portId, CPortListMng, L"-<portId : %d, useOverlapped : %d>", portId,
                   flag ? 1 : 0);
}

void CPortListMng::SetUseWriteNullByte(int portId, bool flag) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CPortInterface* port = SetObject(portId, "CPortListMng::SetUseWriteNullByte");
    if (!port)
        return;
    port->m_bUseWriteNullByte = flag;
    XTRACE_INFO_ID(portId, CPortListMng, L"-<portId : %d, useWriteNullByte : %d>", portId,
                   flag ? 1 : 0);
}

void CPortListMng::SetUsePing(int portId, bool flag) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CPortInterface* port = SetObject(portId, "CPortListMng::SetUsePing");
    if (!port)
        return;
    port->SetUsePing(flag);
    XTRACE_INFO_ID(portId, CPortListMng, L"-<portId : %d, enable : %d>", portId, flag ? 1 : 0);
}

void CPortListMng::SetUseKeepAlive(int portId, bool flag) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CPortInterface* port = SetObject(portId, "CPortListMng::SetUseKeepAlive");
    if (!port)
        return;
    port->SetUseKeepAlive(flag);
    XTRACE_INFO_ID(portId, CPortListMng, L"-<portId : %d, enable : %d>", portId, flag ? 1 : 0);
}

int CPortListMng::OpenPort(int portId) {
    std::unique_lock<std::recursive_mutex> guard(Lock());
    XTRACE_INFO_ID(portId, CPortListMng, L"+(portId : %d, deviceId : %d)", portId, 0);
    CPortInterface* port = SetObject(portId, "CPortListMng::OpenPort");
    if (!port)
        return 0;
    if (port->m_nOpenCount >= 1) {
        ++port->m_nOpenCount;
        port->SetParserUseDevice(true);
        XTRACE_INFO_ID(portId, CPortListMng, L"- already opend port : %d", port->m_nOpenCount);
        return port->m_nOpenCount;
    }
    if (HoldsWindowsPrinters(port->m_portName) && port->m_physicalPortName.HasText() &&
        g_printerMover->move && !HasMovedPrinters(portId)) {
        // Given back once, at this port's last close, however often that is called.
        g_printerMover->move(port->m_physicalPortName);
        m_movedPrinterPorts.push_back(portId);
    }
    // The connect (ping and time-outs included) runs unlocked, so that the ports of other
    // threads open meanwhile: only this port's own caller opens, uses or removes it.
    guard.unlock();
    const bool opened = port->OpenPort() && port->IsConnected();
    guard.lock();
    if (opened) {
        ++port->m_nOpenCount;
        port->SetParserUseDevice(true);
        if (m_bDump) {
            XTrace::Register(portId + XTrace::DUMP_ID_OFFSET, 1, GetTracePrefix(port->m_nPortType),
                             m_logFolder);
        }
        XTRACE_INFO_ID(portId, CPortListMng, L"-success portId : %d, deviceId : %d)", portId, 0);
        return 1;
    }
    port->ClosePort();
    XTRACE_ERROR_ID(portId, CPortListMng, L"- fail portId : %d, deviceId : %d)", portId, 0);
    return 0;
}

int CPortListMng::ClosePort(int portId) {
    std::unique_lock<std::recursive_mutex> guard(Lock());
    XTRACE_INFO_ID(portId, CPortListMng, L"+<portId : %d, deviceId : %d>", portId, 0);
    CPortInterface* port = SetObject(portId, "CPortListMng::ClosePort");
    if (!port)
        return -1;
    if (port->m_nOpenCount > 1) {
        // The other opens still read through device id 0.
        --port->m_nOpenCount;
        XTRACE_INFO_ID(portId, CPortListMng, L"-success, but use port another device : %d",
                       port->m_nOpenCount);
        return port->m_nOpenCount;
    }
    port->SetParserUseDevice(false);
    guard.unlock();  // as the connect: the port's read thread ends unlocked
    port->ClosePort();
    guard.lock();
    port->m_nOpenCount = 0;
    if (HasMovedPrinters(portId)) {
        m_movedPrinterPorts.erase(
            std::find(m_movedPrinterPorts.begin(), m_movedPrinterPorts.end(), portId));
        if (g_printerMover->restore)
            g_printerMover->restore(port->m_physicalPortName);
    }
    XTRACE_INFO_ID(portId, CPortListMng, L"- success <portId : %d, deviceId : %d>", portId, 0);
    XTrace::CloseDump(portId);
    return 0;
}

int CPortListMng::Read(int portId, CQVMQueue& queue, int length, int timeoutMs) {
    // Unlocked: only the port's own caller reads it or removes it.
    CPortInterface* port = SetObject(portId, "CPortListMng::Read");
    if (!port)
        return 0;
    const int got = port->Read(queue, length, timeoutMs);
    XTRACE_INFO_ID(portId, CPortListMng, L"-<portId : %d, deviceId : %d, request : %d, ret : %d>",
                   portId, 0, length, got);
    return got;
}

int CPortListMng::Write(int portId, const CQVMQueue& queue) {
    // Unlocked as Read.
    CPortInterface* port = SetObject(portId, "CPortListMng::Write");
    if (!port)
        return 0;
    const int count = queue.GetCount();
    const int written = port->Write(queue.GetData(), count);
    if (written != count) {
        XTRACE_ERROR_ID(portId, CPortListMng, L"-<portId : %d, (%d/%d)>", portId, written, count);
    } else {
        XTRACE_INFO_ID(portId, CPortListMng, L"-<portId : %d, (%d/%d)>", portId, written, count);
    }
    return written;
}
