// Printer list questions, spooler start and stop, hidden processes; see CSpooler.h.
#include "CSpooler.h"

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>

#include "XReleaseLock.h"
#include "XTrace.h"

namespace {

const wchar_t kStatusStartingSpooler[] = L"Starting spooler service...";
const wchar_t kStatusStoppingSpooler[] = L"Stopping spooler service...";
const wchar_t kStatusSpoolerStopped[] = L"Starting spooler service";
const wchar_t kNetProgram[] = L"net.exe";
const wchar_t kNetStart[] = L"net start spooler";
const wchar_t kNetStop[] = L"net stop spooler";
const DWORD kSpoolerPauseMs = 1000;
const DWORD kSpoolerUnavailable = 1722;  // RPC_S_SERVER_UNAVAILABLE

std::wstring g_systemFolder;  // guarded by FolderLock()

// Made once on first use and kept for the life of the process.
HANDLE FolderLock() {
    static const HANDLE lock = CreateMutexW(nullptr, FALSE, nullptr);
    return lock;
}

XStringA Fn(const char* method) {
    return XTrace::FunctionName("CTrellmontDlg", method);
}

bool EqualsNoCase(const wchar_t* a, int aLength, const wchar_t* b) {
    return CompareStringOrdinal(a, aLength, b, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

CSpooler::CSpooler(std::function<void(const wchar_t*)> status) : m_status(std::move(status)) {}

void CSpooler::SetSystemFolderForTests(const wchar_t* folder) {
    if (!XWaitLock(FolderLock(), "CSpooler::SetSystemFolderForTests"))
        return;
    XReleaseLock unlock(FolderLock());
    g_systemFolder = folder ? folder : L"";
}

XStringW CSpooler::SystemFolder() {
    {
        // Without the lock no folder: nothing starts rather than something from elsewhere.
        if (!XWaitLock(FolderLock(), "CSpooler::SystemFolder"))
            return XStringW();
        XReleaseLock unlock(FolderLock());
        if (!g_systemFolder.empty())
            return XStringW(g_systemFolder.c_str());
    }
    wchar_t folder[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return XStringW();
    return XStringW(folder);
}

CSpooler::RunResult CSpooler::RunHidden(const wchar_t* program, const XStringW& commandLine,
                                        DWORD waitMs, const std::function<void()>& started) {
    RunResult result;
    XStringW folder = SystemFolder();
    if (!folder.HasText())
        return result;
    XStringW application = folder + L"\\" + program;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line.
    wchar_t* copy = nullptr;
    commandLine.CopyBuffer(&copy);
    std::unique_ptr<wchar_t[]> line(copy);
    if (!line)
        return result;
    BOOL ok = CreateProcessW(application.GetBuffer(), line.get(), nullptr, nullptr, FALSE,
                             NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi);
    if (!ok)
        return result;
    result.started = true;
    if (started)
        started();
    if (waitMs > 0) {
        if (WaitForSingleObject(pi.hProcess, waitMs) == WAIT_TIMEOUT)
            result.timedOut = true;
        else if (!GetExitCodeProcess(pi.hProcess, &result.exitCode))
            result.exitCode = STILL_ACTIVE;
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return result;
}

void CSpooler::DoStartSpooler() {
    XTrace::Info(Fn("DoStartSpooler"), __LINE__, L"Start spooler");
    SetStatus(kStatusStartingSpooler);
    Sleep(kSpoolerPauseMs);
    RunHidden(kNetProgram, XStringW(kNetStart), 0);
    Sleep(kSpoolerPauseMs);
}

void CSpooler::DoStopSpooler() {
    XTrace::Info(Fn("DoStopSpooler"), __LINE__, L"Stop spooler");
    SetStatus(kStatusStoppingSpooler);
    RunHidden(kNetProgram, XStringW(kNetStop), 0);
    Sleep(kSpoolerPauseMs);
}

bool CSpooler::Enumerate(DWORD flags, bool traceRestart, const char* function,
                         std::vector<Printer>& out) {
    out.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD needed = 0;
        DWORD returned = 0;
        EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &returned);
        DWORD error = GetLastError();
        bool ok = false;
        std::vector<BYTE> buffer;
        if (needed > 0) {
            buffer.resize(needed);
            ok = EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &returned) != 0;
            if (!ok)
                error = GetLastError();
        } else {
            ok = error != kSpoolerUnavailable;
            returned = 0;
        }
        if (ok) {
            const PRINTER_INFO_2W* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
            for (DWORD i = 0; i < returned; ++i) {
                Printer p;
                p.name = info[i].pPrinterName ? info[i].pPrinterName : L"";
                p.port = info[i].pPortName ? info[i].pPortName : L"";
                p.driver = info[i].pDriverName ? info[i].pDriverName : L"";
                out.push_back(p);
            }
            return true;
        }
        if (error != kSpoolerUnavailable || attempt > 0)
            return false;
        if (traceRestart) {
            XTrace::Info(Fn(function), __LINE__,
                         L"Spooler service is stopped : Start spooler service");
            SetStatus(kStatusSpoolerStopped);
        }
        DoStartSpooler();
    }
    return false;
}

bool CSpooler::PortListHasAddress(const XStringW& portList, const XStringW& address) {
    const wchar_t* p = portList.GetBuffer();
    if (!p || !address.HasText())
        return false;
    while (*p) {
        while (*p == L' ')
            ++p;
        const wchar_t* end = p;
        while (*end && *end != L',')
            ++end;
        const wchar_t* last = end;
        while (last > p && last[-1] == L' ')
            --last;
        if (last > p && EqualsNoCase(p, static_cast<int>(last - p), address.GetBuffer()))
            return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

int CSpooler::NumberAtEnd(const XStringW& name) {
    const wchar_t* p = name.GetBuffer();
    int length = name.GetLength();
    int i = length;
    while (i > 0 && p[i - 1] >= L'0' && p[i - 1] <= L'9')
        --i;
    if (i == length || i == 0 || p[i - 1] != L'#')
        return 0;
    int value = 0;
    for (int k = i; k < length; ++k) {
        if (value > 100000000)
            return 0;
        value = value * 10 + (p[k] - L'0');
    }
    return value;
}

int CSpooler::IsDriverInstalled(const XStringW& model, const XStringW& address) {
    std::vector<Printer> printers;
    Enumerate(PRINTER_ENUM_LOCAL, true, "IsDriverInstalled", printers);
    for (const Printer& p : printers) {
        if (p.name.Find(model.GetBuffer()) < 0 || !PortListHasAddress(p.port, address))
            continue;
        int n = NumberAtEnd(p.name);
        if (n > 0)
            XTrace::Info(Fn("IsDriverInstalled"), __LINE__, L"IsDriverInstalled : return number");
        else
            XTrace::Info(Fn("IsDriverInstalled"), __LINE__, L"IsDriverInstalled : return 0");
        return n;
    }
    return -1;
}

bool CSpooler::IsDriverInstalled(const XStringW& name) {
    std::vector<Printer> printers;
    Enumerate(PRINTER_ENUM_LOCAL, true, "IsDriverInstalled", printers);
    for (const Printer& p : printers)
        if (p.name == name)
            return true;
    return false;
}

XStringW CSpooler::IsSharedPrinter(const XStringW& model, const XStringW& address) {
    std::vector<Printer> printers;
    Enumerate(PRINTER_ENUM_CONNECTIONS, true, "IsSharedPrinter", printers);
    for (const Printer& p : printers)
        if (p.name.Find(model.GetBuffer()) >= 0 && PortListHasAddress(p.port, address))
            return p.name;
    return XStringW();
}

std::unique_ptr<XStringWList> CSpooler::GetPortsOfDriver(const XStringW& text) {
    std::vector<Printer> printers;
    Enumerate(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, false, "GetPortsOfDriver", printers);
    auto ports = std::make_unique<XStringWList>();
    for (const Printer& p : printers)
        if (p.driver.Find(text.GetBuffer()) >= 0)
            ports->Add(p.port);
    return ports;
}

int CSpooler::CountPrintersOnPort(const XStringW& address) {
    std::vector<Printer> printers;
    Enumerate(PRINTER_ENUM_LOCAL, false, "CountPrintersOnPort", printers);
    int count = 0;
    for (const Printer& p : printers)
        if (PortListHasAddress(p.port, address))
            ++count;
    return count;
}

bool CSpooler::HasPrinter(const XStringW& name) {
    std::vector<Printer> printers;
    if (!Enumerate(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, false, "HasPrinter", printers))
        return true;
    for (const Printer& p : printers)
        if (p.name == name)
            return true;
    return false;
}

CSpooler::Listed CSpooler::FindDriver(const XStringW& name) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD needed = 0;
        DWORD returned = 0;
        if (EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &returned))
            return Listed::No;  // no driver at all
        DWORD error = GetLastError();
        if (error == ERROR_INSUFFICIENT_BUFFER && needed > 0) {
            std::vector<BYTE> buffer(needed);
            if (EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed,
                                    &returned)) {
                const DRIVER_INFO_1W* info = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
                for (DWORD i = 0; i < returned; ++i)
                    if (info[i].pName && _wcsicmp(info[i].pName, name.GetBuffer()) == 0)
                        return Listed::Yes;
                return Listed::No;
            }
            error = GetLastError();
        }
        if (error != kSpoolerUnavailable || attempt > 0)
            return Listed::Unknown;
        DoStartSpooler();
    }
    return Listed::Unknown;
}
