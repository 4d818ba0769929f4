// USB hot-plug observer (see CUsbObserver.h).
#include "CUsbObserver.h"

#include "CRegistUsb.h"
#include "XReleaseLock.h"

namespace {

const wchar_t kThreadName[] = L"CUsbObserver";

}  // namespace

CUsbObserver::CUsbObserver()
    : m_hMutex(CreateMutexW(nullptr, FALSE, nullptr)),
      m_hIdleEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    SetName(XStringW(kThreadName));
    SetRoutine(&XThread::ThreadEntry);
    SetContext(this);
    SetInterval(kIntervalMs);
    Start();
}

CUsbObserver::~CUsbObserver() {
    StopObserving();
    RemoveAllObservers();
    CloseHandle(m_hIdleEvent);
    CloseHandle(m_hMutex);
}

void CUsbObserver::StopObserving() {
    Quit();
    Join();
}

int CUsbObserver::Run() {
    bool idle = false;
    {
        if (!XWaitLock(m_hMutex, "CUsbObserver::Run"))
            return 0;  // reported; the next pass tries again
        XReleaseLock unlock(m_hMutex);
        if (m_map.empty()) {
            ResetEvent(m_hIdleEvent);
            m_nState = STATE_SUSPENDED;
            idle = true;
        }
    }
    if (idle) {
        // Wakes on AddObserver, or on the quit of StopObserving.
        const HANDLE wakes[] = {m_hIdleEvent, m_hWakeEvent};
        WaitForMultipleObjects(2, wakes, FALSE, INFINITE);
        m_nState = STATE_RUNNING;
        if (m_bTerminateThread)
            return 0;
    }

    // The enumeration opens every admitted interface; it runs without the mutex, so adding
    // and removing paths never waits for the system's device calls.
    CRegistUsb present;
    present.SetUseFilter(true);
    present.EnumPresentDevices();

    if (!XWaitLock(m_hMutex, "CUsbObserver::Run"))
        return 0;
    XReleaseLock unlock(m_hMutex);
    for (auto& entry : m_map) {
        if (m_bTerminateThread)
            break;
        _OBSERVER_INFO_& info = *entry.second;
        // A pass that could not tell (no list of a class, an interface it could not read)
        // changes nothing: the port keeps its handle and its status.
        const CRegistUsb::Presence presence = present.PresenceOf(info.devicePath);
        if (presence == CRegistUsb::UNKNOWN)
            continue;
        const bool isPresent = presence == CRegistUsb::PRESENT;
        if (isPresent == info.bConnected)
            continue;
        const bool taken = !info.callback || info.callback(isPresent, info.context);
        if (taken)
            info.bConnected = isPresent;
    }
    return 0;
}

void CUsbObserver::AddObserver(const XStringW& devicePath, UsbConnectCallback callback,
                               void* context, bool connected) {
    if (!XWaitLock(m_hMutex, "CUsbObserver::AddObserver"))
        return;
    XReleaseLock unlock(m_hMutex);
    std::unique_ptr<_OBSERVER_INFO_> info(
        new _OBSERVER_INFO_{devicePath, connected, callback, context});
    m_map[devicePath.c_str()] = std::move(info);
    SetEvent(m_hIdleEvent);
    m_nState = STATE_RUNNING;
}

void CUsbObserver::RemoveObserver(const XStringW& devicePath) {
    if (!XWaitLock(m_hMutex, "CUsbObserver::RemoveObserver"))
        return;
    XReleaseLock unlock(m_hMutex);
    auto it = m_map.find(devicePath.c_str());
    if (it == m_map.end())
        return;
    it->second->callback = nullptr;
    it->second->context = nullptr;
    m_map.erase(it);
}

void CUsbObserver::RemoveAllObservers() {
    if (!XWaitLock(m_hMutex, "CUsbObserver::RemoveAllObservers"))
        return;
    XReleaseLock unlock(m_hMutex);
    m_map.clear();
}

void CUsbObserver::ForgetConnected(const XStringW& devicePath) {
    if (!XWaitLock(m_hMutex, "CUsbObserver::ForgetConnected"))
        return;
    XReleaseLock unlock(m_hMutex);
    auto it = m_map.find(devicePath.c_str());
    if (it != m_map.end())
        it->second->bConnected = false;
}

bool CUsbObserver::IsObserved(const XStringW& devicePath) {
    if (!XWaitLock(m_hMutex, "CUsbObserver::IsObserved"))
        return false;
    XReleaseLock unlock(m_hMutex);
    return m_map.count(devicePath.c_str()) != 0;
}
