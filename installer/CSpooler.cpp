// Printer list questions, spooler start and stop, hidden processes; see CSpooler.h.
#include "CSpooler.h"

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>

#include "CDriverHelper.h"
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
const wchar_t kListUnread[] = L"the printer list could not be read (error %u)";

std::wstring g_systemFolder;                      // guarded by FolderLock()
std::function<DWORD(const char*)> g_listFailure;  // guarded by FolderLock()

// Made once on first use and kept for the life of the process.
HANDLE FolderLock() {
    static const HANDLE lock = CreateMutexW(nullptr, FALSE, nullptr);
    return lock;
}

XStringA Fn(const char* method) {
    return XTrace::FunctionName("CTrellmontDlg", method);
}

bool EqualsNoCase(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
    return CompareStringOrdinal(a, aLength, b, bLength, TRUE) == CSTR_EQUAL;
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

DWORD CSpooler::ListFailure(const char* list) {
    if (!XWaitLock(FolderLock(), "CSpooler::ListFailure"))
        return 0;
    std::function<DWORD(const char*)> failure;
    {
        XReleaseLock unlock(FolderLock());
        failure = g_listFailure;
    }
    return failure ? failure(list) : 0;
}

void CSpooler::SetListFailureForTests(std::function<DWORD(const char* list)> failure) {
    if (!XWaitLock(FolderLock(), "CSpooler::SetListFailureForTests"))
        return;
    XReleaseLock unlock(FolderLock());
    g_listFailure = std::move(failure);
}

XStringW CSpooler::ListUnreadText(DWORD error) {
    XStringW text;
    text.Format(kListUnread, static_cast<unsigned>(error));
    return text;
}

DWORD CSpooler::ReadPrinters(DWORD flags, std::vector<BYTE>& buffer, DWORD& returned) {
    buffer.clear();
    returned = 0;
    if (const DWORD failure = ListFailure("printers"))
        return failure;
    return CDriverHelper::ReadPrinters(flags, buffer, returned);
}

DWORD CSpooler::Enumerate(DWORD flags, bool traceRestart, const char* function,
                          std::vector<Printer>& out) {
    out.clear();
    DWORD error = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<BYTE> buffer;
        DWORD returned = 0;
        error = ReadPrinters(flags, buffer, returned);
        if (error == 0) {
            const PRINTER_INFO_2W* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
            for (DWORD i = 0; i < returned; ++i) {
                Printer p;
                p.name = info[i].pPrinterName ? info[i].pPrinterName : L"";
                p.port = info[i].pPortName ? info[i].pPortName : L"";
                p.driver = info[i].pDriverName ? info[i].pDriverName : L"";
                out.push_back(p);
            }
            return 0;
        }
        if (error != kSpoolerUnavailable || attempt > 0)
            break;
        if (traceRestart) {
            XTrace::Info(Fn(function), __LINE__,
                         L"Spooler service is stopped : Start spooler service");
            SetStatus(kStatusSpoolerStopped);
        }
        DoStartSpooler();
    }
    // A list that could not be read is no empty list: the callers can tell nothing from it.
    XTrace::Info(Fn(function), __LINE__, L"Printer list could not be read : error %u",
                 static_cast<unsigned>(error));
    return error;
}

bool CSpooler::SameName(const XStringW& a, const XStringW& b) {
    return EqualsNoCase(a.GetBuffer() ? a.GetBuffer() : L"", -1,
                        b.GetBuffer() ? b.GetBuffer() : L"", -1);
}

bool CSpooler::ContainsName(const XStringW& text, const XStringW& part) {
    const int length = text.GetLength();
    const int partLength = part.GetLength();
    if (partLength <= 0 || partLength > length)
        return false;
    for (int at = 0; at + partLength <= length; ++at)
        if (EqualsNoCase(text.GetBuffer() + at, partLength, part.GetBuffer(), partLength))
            return true;
    return false;
}

bool CSpooler::PortListHasAddress(const XStringW& portList, const IPv4Address& address) {
    const wchar_t* p = portList.GetBuffer();
    if (!p || !address.IsValid())
        return false;
    // Each port's whole name, spaces and all, through the one reading of an address.
    for (;;) {
        const wchar_t* end = p;
        while (*end && *end != L',')
            ++end;
        const std::wstring port(p, end);
        if (IPv4Address::Parse(port.c_str()) == address)
            return true;
        if (!*end)
            return false;
        p = end + 1;
    }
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

CSpooler::Answer<int> CSpooler::IsDriverInstalled(const XStringW& model,
                                                  const IPv4Address& address) {
    Answer<int> answer;
    std::vector<Printer> printers;
    if ((answer.error = Enumerate(PRINTER_ENUM_LOCAL, true, "IsDriverInstalled", printers)))
        return answer;
    answer.known = true;
    answer.value = -1;
    for (const Printer& p : printers) {
        if (!ContainsName(p.name, model) || !PortListHasAddress(p.port, address))
            continue;
        answer.value = NumberAtEnd(p.name);
        if (answer.value > 0)
            XTrace::Info(Fn("IsDriverInstalled"), __LINE__, L"IsDriverInstalled : return number");
        else
            XTrace::Info(Fn("IsDriverInstalled"), __LINE__, L"IsDriverInstalled : return 0");
        break;
    }
    return answer;
}

CSpooler::Answer<bool> CSpooler::IsDriverInstalled(const XStringW& name) {
    Answer<bool> answer;
    std::vector<Printer> printers;
    if ((answer.error = Enumerate(PRINTER_ENUM_LOCAL, true, "IsDriverInstalled", printers)))
        return answer;
    answer.known = true;
    for (const Printer& p : printers)
        if (SameName(p.name, name))
            answer.value = true;
    return answer;
}

CSpooler::Answer<XStringW> CSpooler::IsSharedPrinter(const XStringW& model,
                                                     const IPv4Address& address) {
    Answer<XStringW> answer;
    std::vector<Printer> printers;
    if ((answer.error = Enumerate(PRINTER_ENUM_CONNECTIONS, true, "IsSharedPrinter", printers)))
        return answer;
    answer.known = true;
    for (const Printer& p : printers)
        if (ContainsName(p.name, model) && PortListHasAddress(p.port, address)) {
            answer.value = p.name;
            break;
        }
    return answer;
}

CSpooler::Answer<std::vector<XStringW>> CSpooler::GetPortsOfDriver(const XStringW& text) {
    Answer<std::vector<XStringW>> answer;
    std::vector<Printer> printers;
    if ((answer.error = Enumerate(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, false,
                                  "GetPortsOfDriver", printers)))
        return answer;
    answer.known = true;
    for (const Printer& p : printers)
        if (ContainsName(p.driver, text))
            answer.value.push_back(p.port);
    return answer;
}

CSpooler::Answer<int> CSpooler::CountPrintersOnPort(const IPv4Address& address) {
    Answer<int> answer;
    std::vector<Printer> printers;
    if ((answer.error = Enumerate(PRINTER_ENUM_LOCAL, false, "CountPrintersOnPort", printers)))
        return answer;
    answer.known = true;
    for (const Printer& p : printers)
        if (PortListHasAddress(p.port, address))
            ++answer.value;
    return answer;
}

CSpooler::Answer<bool> CSpooler::FindPrinter(const XStringW& name) {
    Answer<bool> answer;
    std::vector<Printer> printers;
    if ((answer.error = Enumerate(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, false,
                                  "FindPrinter", printers)))
        return answer;
    answer.known = true;
    for (const Printer& p : printers)
        if (SameName(p.name, name))
            answer.value = true;
    return answer;
}

CSpooler::Answer<bool> CSpooler::FindDriver(const XStringW& name) {
    Answer<bool> answer;
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD error = ListFailure("drivers");
        if (error == 0) {
            DWORD needed = 0;
            DWORD returned = 0;
            if (EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &returned)) {
                answer.known = true;  // no driver at all
                return answer;
            }
            error = GetLastError();
            if (error == ERROR_INSUFFICIENT_BUFFER && needed > 0) {
                std::vector<BYTE> buffer(needed);
                if (EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed,
                                        &returned)) {
                    const DRIVER_INFO_1W* info =
                        reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
                    answer.known = true;
                    for (DWORD i = 0; i < returned; ++i)
                        if (info[i].pName && SameName(XStringW(info[i].pName), name))
                            answer.value = true;
                    return answer;
                }
                error = GetLastError();
            }
        }
        answer.error = error ? error : ERROR_INVALID_DATA;
        if (error != kSpoolerUnavailable || attempt > 0)
            return answer;
        DoStartSpooler();
    }
    return answer;
}
