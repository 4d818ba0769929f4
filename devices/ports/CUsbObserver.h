// CUsbObserver: the hot-plug watch of one USB port. A worker thread ("CUsbObserver", every
// 100 ms) lists the present HID and USB-device interfaces that pass the USB filter and tells
// the port of each observed device path whose presence changed. A device held by another
// program is present; a path missing from a pass that could not see every interface is
// not reported gone. While nothing is observed
// the thread waits on an event that AddObserver sets, and its state reads "suspended".
//
// Threads: the port's threads call AddObserver, RemoveObserver and the destructor; the
// worker runs Run. m_hMutex (XWaitLock) guards m_map; the worker enumerates without it and
// holds it while it compares and calls back, so after RemoveObserver returns no callback for
// that path runs any more. Lock order: this mutex first, then whatever the callback takes
// (the port's handle and its parser mutex); the callback must not call into the observer.
// m_hIdleEvent is set under m_hMutex (AddObserver) and reset under it (an empty pass), so a
// path added between the emptiness test and the wait still wakes the thread.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "XStringW.h"
#include "XThread.h"

// Answers whether the port took the change; a change it did not take is reported again on
// the next pass.
typedef bool (*UsbConnectCallback)(bool connected, void* context);

// One observed device.
struct _OBSERVER_INFO_ {
    XStringW devicePath;  // as the port holds it
    bool bConnected;      // last state the port took
    UsbConnectCallback callback;
    void* context;  // the port to notify
};

class CUsbObserver final : public XThread {
public:
    enum { kIntervalMs = 100 };

    // Starts the thread, which goes idle at once.
    CUsbObserver();
    // Ends the thread (quit, wake, join: a running pass finishes), then drops the records.
    ~CUsbObserver() override;

    int Run() override;  // one pass

    // connected: the state the port starts from; a port that has just opened the device
    // says so, and an unplug before the first pass is then reported all the same.
    void AddObserver(const XStringW& devicePath, UsbConnectCallback callback, void* context,
                     bool connected = false);
    void RemoveObserver(const XStringW& devicePath);
    void RemoveAllObservers();
    // Quit, wake and join; no callback runs after it returns.
    void StopObserving();

    // The port lost the device on its own (a write whose reopen failed): the next pass that
    // finds the path present reports it connected again.
    void ForgetConnected(const XStringW& devicePath);
    bool IsObserved(const XStringW& devicePath);

private:
    HANDLE m_hMutex;
    HANDLE m_hIdleEvent;  // manual reset: set when the map may have become non-empty
    std::map<std::wstring, std::unique_ptr<_OBSERVER_INFO_>> m_map;  // under m_hMutex
};
