// CSpooler: what the installer asks the spooler's printer list, the spooler service's start
// and stop, and the hidden processes that the installer starts (the command processor and
// the "net" command, both by full path from the system folder).
// Threads: any; the status callback runs on the calling thread. The tests' system folder is
// kept under a mutex of its own (XWaitLock).
#pragma once

#include "XStringW.h"
#include "XStringWList.h"

#include <functional>
#include <memory>
#include <vector>

class CSpooler {
public:
    static const DWORD kToolWaitMs = 120000;

    // status: sets the dialog's status text (may be empty).
    explicit CSpooler(std::function<void(const wchar_t*)> status = nullptr);

    // -1 when no local printer's name contains model while one of its ports is address;
    // else the number after a final "#" of the first such printer's name, 0 without one.
    int IsDriverInstalled(const XStringW& model, const XStringW& address);
    // True when a local printer has exactly this name.
    bool IsDriverInstalled(const XStringW& name);
    // The first printer connection whose name contains model and whose port is address.
    XStringW IsSharedPrinter(const XStringW& model, const XStringW& address);
    // The port of every printer (local and connections) whose driver name contains text.
    std::unique_ptr<XStringWList> GetPortsOfDriver(const XStringW& text);
    // Local printers with address as one of their ports.
    int CountPrintersOnPort(const XStringW& address);
    // True when a local printer or a printer connection has exactly this name: what a
    // removal is judged by, whatever the tool answered. A list that cannot be read counts
    // as holding it: nothing is gone until the spooler shows it gone.
    bool HasPrinter(const XStringW& name);
    // Whether the spooler lists a printer driver of this name (without regard to case, as
    // the spooler names drivers), or cannot list its drivers.
    enum class Listed { Yes, No, Unknown };
    Listed FindDriver(const XStringW& name);
    // True unless the spooler shows no driver of this name.
    bool HasDriver(const XStringW& name) { return FindDriver(name) != Listed::No; }

    void DoStartSpooler();
    void DoStopSpooler();

    // True when portList (the spooler's "a,b" form) names address as a whole port name:
    // "10.0.0.1" is not a port of "10.0.0.12".
    static bool PortListHasAddress(const XStringW& portList, const XStringW& address);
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
    static XStringW SystemFolder();

private:
    struct Printer {
        XStringW name;
        XStringW port;
        XStringW driver;
    };
    // Enumerates at level 2 with flags; starts the spooler once when it does not answer.
    // False when no list could be read (out is then empty).
    bool Enumerate(DWORD flags, bool traceRestart, const char* function, std::vector<Printer>& out);
    void SetStatus(const wchar_t* text) {
        if (m_status)
            m_status(text);
    }

    std::function<void(const wchar_t*)> m_status;
};
