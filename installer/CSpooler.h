// CSpooler: what the installer asks the spooler's printer list, the spooler service's start
// and stop, and the hidden processes that the installer starts (the command processor and
// the "net" command, both by full path from the system folder).
// Threads: any; the status callback runs on the calling thread. The tests' system folder and
// list failure are kept under a mutex of their own (XWaitLock).
#pragma once

#include <windows.h>

#include "IPv4Address.h"
#include "XStringW.h"

#include <functional>
#include <memory>
#include <vector>

class CSpooler {
public:
    static const DWORD kToolWaitMs = 120000;

    // The answer to a question on the spooler's printer or driver list. known is false when
    // the list could not be read (error says why): value is then no answer, and nothing may
    // be decided from it.
    template <class T>
    struct Answer {
        bool known = false;
        T value = T();
        DWORD error = 0;
    };

    // status: sets the dialog's status text (may be empty).
    explicit CSpooler(std::function<void(const wchar_t*)> status = nullptr);

    // Names are compared as the spooler compares them, without regard to case; a port is
    // the address only as PortListHasAddress reads it.
    // -1 when no local printer's name contains model while one of its ports is address;
    // else the number after a final "#" of the first such printer's name, 0 without one.
    Answer<int> IsDriverInstalled(const XStringW& model, const IPv4Address& address);
    // True when a local printer has this name.
    Answer<bool> IsDriverInstalled(const XStringW& name);
    // The first printer connection whose name contains model and whose port is address.
    Answer<XStringW> IsSharedPrinter(const XStringW& model, const IPv4Address& address);
    // The port of every printer (local and connections) whose driver name contains text.
    Answer<std::vector<XStringW>> GetPortsOfDriver(const XStringW& text);
    // Local printers with address as one of their ports.
    Answer<int> CountPrintersOnPort(const IPv4Address& address);
    // Whether a local printer or a printer connection has this name: what a removal is
    // judged by, whatever the tool answered.
    Answer<bool> FindPrinter(const XStringW& name);
    // Whether the spooler lists a printer driver of this name.
    Answer<bool> FindDriver(const XStringW& name);

    // The status text of a list that could not be read: "the printer list could not be read
    // (error N)".
    static XStringW ListUnreadText(DWORD error);

    void DoStartSpooler();
    void DoStopSpooler();

    // True when portList (the spooler's "a,b" form) has a port whose whole name reads as
    // address through the one address reading: "10.0.0.12", " 10.0.0.1" and "IP_10.0.0.1"
    // are other ports than 10.0.0.1.
    static bool PortListHasAddress(const XStringW& portList, const IPv4Address& address);
    // a and b are the same name to the spooler: equal without regard to case.
    static bool SameName(const XStringW& a, const XStringW& b);
    // text holds part, without regard to case.
    static bool ContainsName(const XStringW& text, const XStringW& part);
    // The number after a final "#" of name (digits only), 0 without one.
    static int NumberAtEnd(const XStringW& name);

    // What became of a hidden process: whether it started, whether it outlasted the wait,
    // and the code it ended with (STILL_ACTIVE when it was not waited for or did not end).
    struct RunResult {
        bool started = false;
        bool timedOut = false;
        DWORD exitCode = STILL_ACTIVE;
        // Ended within the wait with exit code 0.
        bool Succeeded() const { return started && !timedOut && exitCode == 0; }
    };
    // Starts commandLine hidden with program (a file of the system folder, e.g. "cmd.exe")
    // as its application; calls started (when given) once it runs, then waits up to waitMs
    // when waitMs > 0. A process that outlasts the wait is left running.
    static RunResult RunHidden(const wchar_t* program, const XStringW& commandLine, DWORD waitMs,
                               const std::function<void()>& started = nullptr);
    // Tests put their recorders in place of the system folder (empty: the real one).
    static void SetSystemFolderForTests(const wchar_t* folder);
    // Tests make this process's list calls fail: before each call of the printer list
    // ("printers") or the driver list ("drivers"), failure is asked; a non-zero answer is the
    // error the call then fails with. Null: the real calls.
    static void SetListFailureForTests(std::function<DWORD(const char* list)> failure);
    static XStringW SystemFolder();

private:
    struct Printer {
        XStringW name;
        XStringW port;
        XStringW driver;
    };
    // Enumerates at level 2 with flags; starts the spooler once when it does not answer.
    // 0, or the error of the list that could not be read (out is then empty).
    DWORD Enumerate(DWORD flags, bool traceRestart, const char* function,
                    std::vector<Printer>& out);
    // One reading of the printer list (sizing call, then data); 0 or its error.
    static DWORD ReadPrinters(DWORD flags, std::vector<BYTE>& buffer, DWORD& returned);
    // The test's failure for list, 0 without one.
    static DWORD ListFailure(const char* list);
    void SetStatus(const wchar_t* text) {
        if (m_status)
            m_status(text);
    }

    std::function<void(const wchar_t*)> m_status;
};
