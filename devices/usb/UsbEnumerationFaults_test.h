// UsbEnumerationFaults: failures of the system calls of the USB enumeration that wine does
// not make on its own. While one lives, the class lists can be refused (as when SetupAPI
// gives no set) and the test open of one path can fail with a chosen error (as when another
// program holds the device). The destructor puts the real calls back.
//
// Threads: the test's thread sets the faults; any enumerating thread (an observer's) reads
// them.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "CRegistUsb.h"

class UsbEnumerationFaults {
public:
    UsbEnumerationFaults() {
        State().refuseClassLists = false;
        State().unreadableSets = false;
        State().openError = 0;
        CRegistUsb::SetClassDevs(&ClassDevs);
        CRegistUsb::SetOpenDevice(&OpenDevice);
    }
    ~UsbEnumerationFaults() {
        CRegistUsb::SetClassDevs(nullptr);
        CRegistUsb::SetOpenDevice(nullptr);
    }
    UsbEnumerationFaults(const UsbEnumerationFaults&) = delete;
    UsbEnumerationFaults& operator=(const UsbEnumerationFaults&) = delete;

    void RefuseClassLists(bool refuse) { State().refuseClassLists = refuse; }
    // Class lists come as a set of which no interface can be read (each index fails).
    void GiveUnreadableSets(bool give) { State().unreadableSets = give; }
    // The test open of path (ignoring case) fails with error; 0 lets it open again.
    void RefuseOpen(const std::wstring& path, DWORD error) {
        std::lock_guard<std::mutex> hold(State().lock);
        State().refusedPath = path;
        State().openError = error;
    }
    // Test opens of the refused path, and class lists refused, so far.
    int RefusedOpens() const { return State().refusedOpens; }
    int RefusedClassLists() const { return State().refusedClassLists; }

private:
    struct Faults {
        std::atomic<bool> refuseClassLists{false};
        std::atomic<bool> unreadableSets{false};
        std::atomic<int> refusedOpens{0};
        std::atomic<int> refusedClassLists{0};
        std::mutex lock;  // guards the two below
        std::wstring refusedPath;
        DWORD openError = 0;
    };
    static Faults& State() {
        static Faults faults;
        return faults;
    }

    static HDEVINFO WINAPI ClassDevs(const GUID* interfaceClass, PCWSTR enumerator, HWND parent,
                                     DWORD flags) {
        if (State().refuseClassLists) {
            ++State().refusedClassLists;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return INVALID_HANDLE_VALUE;
        }
        if (State().unreadableSets) {
            static char noSet[256];  // no set's mark: SetupAPI refuses it as a handle
            return static_cast<HDEVINFO>(noSet);
        }
        return SetupDiGetClassDevsW(interfaceClass, enumerator, parent, flags);
    }
    static HANDLE WINAPI OpenDevice(LPCWSTR path, DWORD access, DWORD share,
                                    LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                    HANDLE templateFile) {
        DWORD error = 0;
        {
            std::lock_guard<std::mutex> hold(State().lock);
            if (State().openError != 0 && _wcsicmp(path, State().refusedPath.c_str()) == 0)
                error = State().openError;
        }
        if (error != 0) {
            ++State().refusedOpens;
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        return CreateFileW(path, access, share, security, disposition, flags, templateFile);
    }
};
