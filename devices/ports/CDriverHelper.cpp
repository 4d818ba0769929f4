// Moving Windows printers off COM and LPT ports (see CDriverHelper.h).
#include "CDriverHelper.h"

#include <winspool.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "XTrace.h"

namespace {

const wchar_t kFilePort[] = L"FILE:";
const wchar_t kLocalPortMonitor[] = L",XcvMonitor Local Port";
const wchar_t kAddPortCommand[] = L"AddPort";
const DWORD kPrinterInfoLevel = 2;
const DWORD kPortInfoLevel = 2;

// The journal: one subkey per printer changed.
const wchar_t kJournalKey[] = L"SOFTWARE\\QVM\\MovedPrinters";
const wchar_t kValuePrinter[] = L"Printer";
const wchar_t kValuePort[] = L"Port";
const wchar_t kValueAttributes[] = L"Attributes";
const wchar_t kValueProcessId[] = L"ProcessId";
const wchar_t kValueProcessStart[] = L"ProcessStart";

struct PrinterCloser {
    void operator()(HANDLE h) const { ClosePrinter(h); }
};
typedef std::unique_ptr<void, PrinterCloser> PrinterHandle;
struct LocalFreer {
    void operator()(void* p) const { LocalFree(p); }
};

std::function<DWORD()> g_listFailure;  // tests only

DWORD ReadLocalPrinters(std::vector<BYTE>& buffer, DWORD& count) {
    count = 0;
    if (g_listFailure)
        if (const DWORD error = g_listFailure())
            return error;
    return CDriverHelper::ReadPrinters(PRINTER_ENUM_LOCAL, buffer, count);
}

PrinterHandle OpenFullAccess(const wchar_t* name) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<wchar_t*>(name), &h, &defaults))
        return PrinterHandle();
    return PrinterHandle(h);
}

// Level-2 information of an open printer, in a zeroed buffer; null with the failure text.
std::unique_ptr<void, LocalFreer> QueryPrinter(HANDLE printer, XStringW* failure) {
    DWORD needed = 0;
    if (!GetPrinterW(printer, kPrinterInfoLevel, nullptr, 0, &needed) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        if (failure) {
            *failure = L"MoveWindowsDriverPort : failed to GetPrinter : ERROR_INSUFFICIENT_BUFFER ";
            *failure = L"moveDriverPort : failed to LocalAlloc ";
        }
        return nullptr;
    }
    std::unique_ptr<void, LocalFreer> buffer(LocalAlloc(LPTR, needed));
    if (!buffer) {
        if (failure)
            *failure = L"moveDriverPort : failed to LocalAlloc ";
        return nullptr;
    }
    if (!GetPrinterW(printer, kPrinterInfoLevel, static_cast<BYTE*>(buffer.get()), needed,
                     &needed)) {
        if (failure)
            *failure = L"moveDriverPort : failed to GetPrinter";
        return nullptr;
    }
    return buffer;
}

// Writes the level-2 information back without touching the printer's security.
bool WritePrinter2(HANDLE printer, PRINTER_INFO_2W* info) {
    info->pSecurityDescriptor = nullptr;
    return SetPrinterW(printer, kPrinterInfoLevel, reinterpret_cast<BYTE*>(info), 0) != FALSE;
}

// --- journal -----------------------------------------------------------------------------

std::wstring JournalEntryName(const std::wstring& printer) {
    // A key name cannot hold a backslash; the printer value keeps the real name.
    std::wstring name = printer;
    for (wchar_t& c : name) {
        if (c == L'\\')
            c = L'/';
    }
    return name;
}

ULONGLONG StartTimeOf(HANDLE process) {
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The owner still runs: the same process id with the same start time.
bool OwnerRuns(DWORD pid, ULONGLONG start) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;  // someone's running process
    DWORD code = 0;
    const bool runs =
        GetExitCodeProcess(process, &code) && code == STILL_ACTIVE && StartTimeOf(process) == start;
    CloseHandle(process);
    return runs;
}

void JournalWrite(const std::wstring& printer, const XStringW& port, DWORD attributes) {
    const std::wstring path = std::wstring(kJournalKey) + L"\\" + JournalEntryName(printer);
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
        XTRACE_ERROR(CDriverHelper, L"journal entry of %s not written (%d)", printer.c_str(),
                     static_cast<int>(rc));
        return;
    }
    const DWORD pid = GetCurrentProcessId();
    const ULONGLONG start = StartTimeOf(GetCurrentProcess());
    auto text = [key](const wchar_t* name, const wchar_t* value) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    };
    text(kValuePrinter, printer.c_str());
    text(kValuePort, port.c_str());
    RegSetValueExW(key, kValueAttributes, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&attributes),
                   sizeof(attributes));
    RegSetValueExW(key, kValueProcessId, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pid),
                   sizeof(pid));
    RegSetValueExW(key, kValueProcessStart, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&start),
                   sizeof(start));
    RegCloseKey(key);
}

void JournalDelete(const std::wstring& printer) {
    const std::wstring path = std::wstring(kJournalKey) + L"\\" + JournalEntryName(printer);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
}

struct JournalEntry {
    std::wstring printer;
    std::wstring port;
    DWORD attributes = 0;
    DWORD pid = 0;
    ULONGLONG start = 0;
};

std::wstring ReadText(HKEY key, const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD bytes = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::wstring();
    return value;
}

template <class T>
T ReadNumber(HKEY key, const wchar_t* name) {
    T value = 0;
    DWORD bytes = sizeof(value);
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes);
    return value;
}

std::vector<JournalEntry> JournalRead() {
    std::vector<JournalEntry> entries;
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kJournalKey, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return entries;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD length = 256;
        if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        JournalEntry e;
        e.printer = ReadText(key, kValuePrinter);
        e.port = ReadText(key, kValuePort);
        e.attributes = ReadNumber<DWORD>(key, kValueAttributes);
        e.pid = ReadNumber<DWORD>(key, kValueProcessId);
        e.start = ReadNumber<ULONGLONG>(key, kValueProcessStart);
        RegCloseKey(key);
        if (e.printer.empty())
            e.printer = name;
        entries.push_back(e);
    }
    RegCloseKey(root);
    return entries;
}

}  // namespace

DWORD CDriverHelper::ReadPrinters(DWORD flags, std::vector<BYTE>& buffer, DWORD& count) {
    buffer.clear();
    count = 0;
    // A printer added between the two calls makes the buffer short again: sized once more.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD needed = 0;
        if (EnumPrintersW(flags, nullptr, kPrinterInfoLevel, nullptr, 0, &needed, &count))
            return 0;  // none
        DWORD error = GetLastError();
        if (error != ERROR_INSUFFICIENT_BUFFER || needed == 0)
            return error ? error : ERROR_INVALID_DATA;
        buffer.assign(needed, 0);
        if (EnumPrintersW(flags, nullptr, kPrinterInfoLevel, buffer.data(), needed, &needed,
                          &count))
            return 0;
        error = GetLastError();
        count = 0;
        if (error != ERROR_INSUFFICIENT_BUFFER)
            return error ? error : ERROR_INVALID_DATA;
    }
    return ERROR_INSUFFICIENT_BUFFER;
}

CDriverHelper::CDriverHelper() {
    RecoverJournal();
}

CDriverHelper::~CDriverHelper() {
    // Whatever is still held goes back now; what fails stays in the journal for later.
    std::map<std::wstring, Record> records;
    records.swap(m_records);
    for (const auto& r : records) {
        if (RestorePrinter(r.first, r.second, false) != RESTORE_FAILED)
            JournalDelete(r.first);
    }
}

void CDriverHelper::SetListFailureForTests(std::function<DWORD()> failure) {
    g_listFailure = std::move(failure);
}

const wchar_t* CDriverHelper::JournalKey() {
    return kJournalKey;
}

bool CDriverHelper::PortMatches(const wchar_t* printerPort, const XStringW& portName) {
    if (!printerPort)
        return false;
    std::wstring port(printerPort);
    const size_t colon = port.find(L':');
    if (colon != std::wstring::npos && colon != 0)
        port.resize(colon);
    return port == portName.c_str();
}

void CDriverHelper::RecoverJournal() {
    for (const JournalEntry& e : JournalRead()) {
        if (OwnerRuns(e.pid, e.start))
            continue;
        const Record record = {XStringW(e.port.c_str()), e.attributes};
        switch (RestorePrinter(e.printer, record, true)) {
        case RESTORED:
            XTRACE_INFO(CDriverHelper, L"%s back on %s after process %d ended holding it",
                        e.printer.c_str(), e.port.c_str(), static_cast<int>(e.pid));
            JournalDelete(e.printer);
            break;
        case FORGOTTEN:
            JournalDelete(e.printer);
            break;
        case RESTORE_FAILED:
            break;  // traced; tried again by the next helper
        }
    }
}

bool CDriverHelper::MoveWindowsDriverPort(const XStringW& portName, XStringW& failure) {
    if (m_holders[portName.c_str()]++ > 0 && m_listed.count(portName.c_str()))
        return true;  // its printers are on "FILE:" already
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (const DWORD error = ReadLocalPrinters(buffer, count)) {
        // Which printers are on the port is not known: none is moved, and none is said to be.
        failure.Format(L"moveDriverPort : failed to EnumPrinters (%d)", static_cast<int>(error));
        return false;
    }
    m_listed.insert(portName.c_str());
    const PRINTER_INFO_2W* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    bool moved = true;
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pPrinterName && PortMatches(printers[i].pPortName, portName))
            MovePrinter(printers[i].pPrinterName, failure, moved);
    }
    return moved;
}

void CDriverHelper::MovePrinter(const wchar_t* printerName, XStringW& failure, bool& moved) {
    moved = false;
    PrinterHandle printer = OpenFullAccess(printerName);
    if (!printer) {
        failure = L"moveDriverPort : failed to OpenPrinter ";
        return;
    }
    std::unique_ptr<void, LocalFreer> buffer = QueryPrinter(printer.get(), &failure);
    if (!buffer)
        return;
    PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(buffer.get());
    // Recorded only once its attributes are known, and journalled before anything changes.
    const Record record = {XStringW(info->pPortName ? info->pPortName : L""), info->Attributes};
    m_records[printerName] = record;
    JournalWrite(printerName, record.portName, record.attributes);
    if (info->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI)
        info->Attributes = PRINTER_ATTRIBUTE_RAW_ONLY;
    XStringW addFailure;
    if (IsExistFILEPort() || AddNewWindowsDriverFILEPort(addFailure)) {
        info->pPortName = const_cast<wchar_t*>(kFilePort);
        if (WritePrinter2(printer.get(), info)) {
            moved = true;
            XTRACE_INFO(CDriverHelper, L"%s moved from %@ to FILE:", printerName, &record.portName);
            return;
        }
    }
    failure.Format(L"moveDriverPort : failed to SetPrinter and PortName is 'FILE:' (%d)",
                   static_cast<int>(GetLastError()));
}

CDriverHelper::RestoreResult CDriverHelper::RestorePrinter(const std::wstring& printerName,
                                                           const Record& record,
                                                           bool onlyFromFilePort) {
    PrinterHandle printer = OpenFullAccess(printerName.c_str());
    if (!printer) {
        const DWORD error = GetLastError();
        if (error == ERROR_INVALID_PRINTER_NAME) {
            XTRACE_INFO(CDriverHelper, L"%s is gone; forgotten", printerName.c_str());
            return FORGOTTEN;
        }
        XTRACE_ERROR(CDriverHelper, L"%s not restored: OpenPrinter failed (%d)",
                     printerName.c_str(), static_cast<int>(error));
        return RESTORE_FAILED;
    }
    std::unique_ptr<void, LocalFreer> buffer = QueryPrinter(printer.get(), nullptr);
    if (!buffer) {
        XTRACE_ERROR(CDriverHelper, L"%s not restored: GetPrinter failed (%d)", printerName.c_str(),
                     static_cast<int>(GetLastError()));
        return RESTORE_FAILED;
    }
    PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(buffer.get());
    if (onlyFromFilePort && (!info->pPortName || wcscmp(info->pPortName, kFilePort) != 0)) {
        XTRACE_INFO(CDriverHelper, L"%s left on %s, where it was put since", printerName.c_str(),
                    info->pPortName ? info->pPortName : L"");
        return FORGOTTEN;
    }
    info->pPortName = const_cast<wchar_t*>(record.portName.c_str());
    info->Attributes = record.attributes;
    if (!WritePrinter2(printer.get(), info)) {
        XTRACE_ERROR(CDriverHelper, L"%s not restored: SetPrinter failed (%d)", printerName.c_str(),
                     static_cast<int>(GetLastError()));
        return RESTORE_FAILED;
    }
    XTRACE_INFO(CDriverHelper, L"%s back on %@", printerName.c_str(), &record.portName);
    return RESTORED;
}

bool CDriverHelper::RestoreWindowsDriverPort(const XStringW& portName) {
    auto holder = m_holders.find(portName.c_str());
    if (holder != m_holders.end()) {
        if (--holder->second > 0)
            return true;  // another port object still holds it
        m_holders.erase(holder);
        m_listed.erase(portName.c_str());
    }
    bool ok = true;
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (!PortMatches(it->second.portName.c_str(), portName)) {
            ++it;
            continue;
        }
        if (RestorePrinter(it->first, it->second, false) == RESTORE_FAILED) {
            ok = false;
            ++it;
            continue;
        }
        JournalDelete(it->first);
        it = m_records.erase(it);
    }
    return ok;
}

bool CDriverHelper::IsExistFILEPort() {
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, kPortInfoLevel, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPortsW(nullptr, kPortInfoLevel, buffer.data(), needed, &needed, &count))
        return false;
    const PORT_INFO_2W* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (ports[i].pPortName && wcscmp(ports[i].pPortName, kFilePort) == 0)
            return true;
    }
    return false;
}

bool CDriverHelper::AddNewWindowsDriverFILEPort(XStringW& failure) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(const_cast<wchar_t*>(kLocalPortMonitor), &h, &defaults))
        return false;
    PrinterHandle monitor(h);
    DWORD needed = 0, status = 0;
    // Already there: asked when the port list could not be read, which is no absent port.
    if (!XcvDataW(h, kAddPortCommand, reinterpret_cast<BYTE*>(const_cast<wchar_t*>(kFilePort)),
                  sizeof(kFilePort), nullptr, 0, &needed, &status) ||
        (status != ERROR_SUCCESS && status != ERROR_ALREADY_EXISTS)) {
        const DWORD error = status != ERROR_SUCCESS ? status : GetLastError();
        failure.Format(L"+AddNewWindowsDriverFILEPort :failed with (%d)", static_cast<int>(error));
        return false;
    }
    return true;
}
