// Port facade (see CPortFacade.h).
#include "CPortFacade.h"

#include "CPortInterface.h"
#include "CPortListMng.h"

CPortFacade::CPortFacade()
    : m_nPortId(0), m_bOpened(false), m_bUsePing(true), m_bUseKeepAlive(true) {}

CPortFacade::~CPortFacade() {
    std::lock_guard<std::recursive_mutex> guard(CPortListMng::Lock());
    if (CPortListMng::HasInstance() && CPortListMng::GetInstance()->GetPortCount() == 0) {
        CPortListMng::DestroyInstance();
    }
}

bool CPortFacade::Open(int portType, const XStringW& portName) {
    CPortListMng* mng = nullptr;
    {
        // Until the port is in the list, another facade's end could remove the manager.
        std::lock_guard<std::recursive_mutex> guard(CPortListMng::Lock());
        mng = CPortListMng::GetInstance();
        m_nPortId = mng->Create(portType, portName);
        if (m_nPortId == 0) {
            mng->Remove(0);
            return false;
        }
    }
    mng->SetConnectMode(m_nPortId, CONNECT_MODE_PRINTER);
    mng->SetUseReadThread(m_nPortId, true);
    mng->SetUseOverlappedIO(m_nPortId, true);
    mng->SetUseWriteNullByte(m_nPortId, true);
    mng->SetUsePing(m_nPortId, m_bUsePing);
    mng->SetUseKeepAlive(m_nPortId, m_bUseKeepAlive);
    m_bOpened = mng->OpenPort(m_nPortId) > 0;
    if (!m_bOpened) {
        mng->ClosePort(m_nPortId);
        mng->Remove(m_nPortId);
    }
    return m_bOpened;
}

bool CPortFacade::Close() {
    if (m_bOpened) {
        CPortListMng* mng = CPortListMng::GetInstance();
        mng->ClosePort(m_nPortId);
        mng->Remove(m_nPortId);
        m_bOpened = false;
    }
    return true;
}
