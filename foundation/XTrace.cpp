// XTrace: numbered trace files. See XTrace.h for the threads: every public call takes the
// registry lock (g_lock, recursive, never destroyed) for its whole duration, file writes
// included; the registry object itself comes and goes under that lock.
#include "XTrace.h"

#include <map>
#include <memory>
#include <mutex>

#include "ModulePath.h"
#include "XClock.h"

namespace {

const wchar_t kDefaultFolder[] = L"Log";
const wchar_t kAbsoluteMark[] = L":\\";
const wchar_t kExeSuffix[] = L".exe";
const wchar_t kLevelSwitchFile[] = L"trace.txt";
const wchar_t kDumpSwitchFile[] = L"trace.bin";
const wchar_t kFatalTraceName[] = L"fatal";
const wchar_t kTextFileFormat[] = L"%@_%02d%02d_%02d%02d.log";
const wchar_t kDumpFileFormat[] = L"%@_%02d%02d_%02d%02d.bin";
const wchar_t kTimeStampFormat[] = L"(%02d:%02d:%02d.%03d) %@ ";
const wchar_t kPrefixFormat[] = L"%@(%d) : ";
const wchar_t kErrorMark[] = L"<ERROR> ";
const wchar_t kLineEnd[] = L"\r\n";
const int kDefaultSizeLimitMiB = 3;
const int kDefaultAgeLimitHours = 1;
const uint64_t kTicksPerSecond = 10000000ull;
const uint64_t kBytesPerMiB = 1048576ull;
const wchar_t kFirstPrintable = 0x20;
const wchar_t kDelete = 0x7F;

std::recursive_mutex& Lock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;  // outlives every thread
    return *lock;
}

// Both under the registry lock. Neither is a static owner: a line written while the
// process's statics are torn down still finds them.
XTrace* g_instance = nullptr;
XStringW* g_homeFolder = new XStringW;  // test seam; empty = the program folder

XStringW HomeFolderLocked() {
    if (g_homeFolder->HasText())
        return *g_homeFolder;
    return ModulePath::Folder();
}

bool SwitchFileExists(const wchar_t* name) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (g_homeFolder->HasText()) {
        XStringW path;
        const XStringW file(name);
        path.Format(L"%@\\%@", g_homeFolder, &file);
        return ModulePath::FileExists(path, false);
    }
    return ModulePath::FileExists(XStringW(name), true);
}

}  // namespace

struct XTrace::TraceInfo {
    int level;
    XStringW traceName;    // base of the file names
    XStringW currentFile;  // file in use, without folder; empty before the first write
};

struct XTrace::Impl {
    std::map<int, int> levels;                         // id -> level
    std::map<int, std::unique_ptr<TraceInfo>> traces;  // id -> record
};

XTrace::XTrace()
    : m_pImpl(new Impl), m_nSizeLimit(kDefaultSizeLimitMiB), m_nAgeLimit(kDefaultAgeLimitHours) {}

XTrace::~XTrace() = default;  // the records' strings wipe themselves

XTrace* XTrace::GetInstance() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!g_instance)
        g_instance = new XTrace;
    return g_instance;
}

void XTrace::StartDefault() {
    Open(LEVEL_INFO, APP_TRACE_ID, ModulePath::Name(), XStringW(), false);
}

bool XTrace::LevelSwitchOn() {
    return SwitchFileExists(kLevelSwitchFile);
}
bool XTrace::DumpSwitchOn() {
    return SwitchFileExists(kDumpSwitchFile);
}

void XTrace::Open(int level, int id, const XStringW& name, const XStringW& folder,
                  bool honourSwitchFile) {
    if (honourSwitchFile && LevelSwitchOn())
        level = level + 1 > LEVEL_DEBUG ? LEVEL_DEBUG : level + 1;
    if (level <= 0)
        return;
    Register(id, level, name, folder);
}

void XTrace::Register(int id, int level, const XStringW& name, const XStringW& folder) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    GetInstance()->RegisterLocked(id, level, name, folder);
}

void XTrace::RegisterLocked(int id, int level, const XStringW& name, const XStringW& folder) {
    SetFolder(folder);
    if (m_pImpl->traces.find(id) == m_pImpl->traces.end()) {
        std::unique_ptr<TraceInfo> record(new TraceInfo);
        record->level = level;
        const int length = name.GetLength();
        if (length >= 4 && name.Right(4) == kExeSuffix)
            record->traceName = name.Left(length - 4);
        else
            record->traceName = name;
        m_pImpl->traces[id] = std::move(record);
    }
    if (m_pImpl->levels.find(id) == m_pImpl->levels.end())
        m_pImpl->levels[id] = level;
}

void XTrace::SetFolder(const XStringW& folder) {
    if (m_LogFolder.HasText())
        return;
    XStringW text = folder.HasText() ? folder : XStringW(kDefaultFolder);
    if (text.Find(kAbsoluteMark) >= 0) {
        m_LogFolder = text;
        return;
    }
    const int length = text.GetLength();
    if (length > 0 && text.c_str()[length - 1] == L'\\')
        text = text.Left(length - 1);
    XStringW home = HomeFolderLocked();
    m_LogFolder.Format(L"%@\\%@", &home, &text);
}

void XTrace::Unregister(int id) {
    auto record = m_pImpl->traces.find(id);
    if (record != m_pImpl->traces.end()) {
        record->second->traceName.Empty(0);
        record->second->currentFile.Empty(0);
        m_pImpl->traces.erase(record);
    }
    m_pImpl->levels.erase(id);
}

void XTrace::Close(int id) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    XTrace* registry = GetInstance();
    registry->Unregister(id);
    if (registry->m_pImpl->traces.empty()) {
        delete registry;
        g_instance = nullptr;
    }
}

void XTrace::CloseDump(int id) {
    Close(id + DUMP_ID_OFFSET);
}

int XTrace::LevelOf(int id) const {
    auto level = m_pImpl->levels.find(id);
    return level == m_pImpl->levels.end() ? 0 : level->second;
}

XTrace::TraceInfo* XTrace::RecordOf(int id) const {
    auto record = m_pImpl->traces.find(id);
    return record == m_pImpl->traces.end() ? nullptr : record->second.get();
}

bool XTrace::IsEnabled(int id, int level) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return g_instance && g_instance->LevelOf(id) >= level;
}

XStringA XTrace::FunctionName(const char* className, const char* method) {
    XStringA name(className);
    name.Append("::");
    name.Append(method);
    return name;
}

XStringW XTrace::OutsideText(const XStringW& text) {
    const int length = text.GetLength();
    const wchar_t* chars = text.GetBuffer();
    XStringW shown;
    for (int i = 0; i < length; ++i) {
        const wchar_t c = chars[i];
        if (c == L'\r')
            shown += L"\\r";
        else if (c == L'\n')
            shown += L"\\n";
        else if (c < kFirstPrintable || c == kDelete)
            shown.AppendFormat(L"\\x%02X", static_cast<unsigned>(c));
        else {
            const wchar_t one[2] = {c, 0};
            shown += one;
        }
    }
    return shown;
}

void XTrace::LineV(int id, int minLevel, bool error, const XStringA& function, int line,
                   const wchar_t* format, va_list args) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    XTrace* registry = GetInstance();
    if (registry->LevelOf(id) < minLevel)
        return;
    XStringW message;
    message.FormatV(format, args);
    XStringW prefix = MakePrefix(function, line);
    TraceInfo* record = registry->RecordOf(id);
    if (!record || record->level < minLevel)
        return;
    registry->WriteLine(record->traceName, record->currentFile, prefix, error, message);
}

void XTrace::Info(const XStringA& function, int line, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LineV(APP_TRACE_ID, LEVEL_INFO, false, function, line, format, args);
    va_end(args);
}

void XTrace::InfoId(int id, const XStringA& function, int line, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LineV(id, LEVEL_INFO, false, function, line, format, args);
    va_end(args);
}

void XTrace::DebugId(int id, const XStringA& function, int line, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LineV(id, LEVEL_DEBUG, false, function, line, format, args);
    va_end(args);
}

void XTrace::Error(const XStringA& function, int line, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LineV(APP_TRACE_ID, LEVEL_INFO, true, function, line, format, args);
    va_end(args);
}

void XTrace::ErrorId(int id, const XStringA& function, int line, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LineV(id, LEVEL_INFO, true, function, line, format, args);
    va_end(args);
}

void XTrace::Fatal(const XStringA& function, int line, const wchar_t* format, ...) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    XTrace* registry = GetInstance();
    registry->SetFolder(XStringW());
    XStringW message;
    va_list args;
    va_start(args, format);
    message.FormatV(format, args);
    va_end(args);
    XStringW prefix = MakePrefix(function, line);
    XStringW fileName;  // not kept: every fatal line picks the file of its minute
    registry->WriteLine(XStringW(kFatalTraceName), fileName, prefix, true, message);
}

void XTrace::Dump(int id, const void* data, int count) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    XTrace* registry = GetInstance();
    const int dumpId = id + DUMP_ID_OFFSET;
    if (registry->LevelOf(dumpId) < LEVEL_INFO || !data || count <= 0)
        return;
    TraceInfo* record = registry->RecordOf(dumpId);
    if (!record || record->level <= 0)
        return;
    HANDLE file = registry->OpenLogFile(record->traceName, record->currentFile, KIND_DUMP);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, data, static_cast<DWORD>(count), &written, nullptr);
    CloseHandle(file);
}

void XTrace::Verbose(XStringA function) {
    (void)function;
}

XStringW XTrace::MakePrefix(const XStringA& function, int line) {
    XStringA narrow(function);
    const wchar_t* wide = narrow.GetWide(CP_ACP);
    XStringW name(wide);
    XStringW prefix;
    prefix.Format(kPrefixFormat, &name, line);
    return prefix;
}

void XTrace::WriteLine(const XStringW& traceName, XStringW& currentFile, const XStringW& prefix,
                       bool error, const XStringW& message) {
    HANDLE file = OpenLogFile(traceName, currentFile, KIND_TEXT);
    if (file == INVALID_HANDLE_VALUE)
        return;
    SYSTEMTIME now = {};
    XClock::Current().Now(&now);
    XStringW text;
    text.Format(kTimeStampFormat, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, &prefix);
    if (error)
        text.Append(kErrorMark);
    text += message;
    text.Append(kLineEnd);
    DWORD written = 0;
    WriteFile(file, text.c_str(), static_cast<DWORD>(text.GetByteLength()), &written, nullptr);
    CloseHandle(file);
}

XStringW XTrace::FileNameNow(const XStringW& traceName, FileKind kind) {
    SYSTEMTIME now = {};
    XClock::Current().Now(&now);
    XStringW name;
    name.Format(kind == KIND_DUMP ? kDumpFileFormat : kTextFileFormat, &traceName, now.wMonth,
                now.wDay, now.wHour, now.wMinute);
    return name;
}

HANDLE XTrace::OpenForAppend(const XStringW& currentFile) {
    CreateDirectoryW(m_LogFolder.c_str(), nullptr);  // one level; an existing folder is fine
    XStringW path;
    path.Format(L"%@\\%@", &m_LogFolder, &currentFile);
    // Appends only; reading the attributes gives the size and creation time of the checks.
    return CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE XTrace::OpenLogFile(const XStringW& traceName, XStringW& currentFile, FileKind kind) {
    if (!currentFile.HasText())
        currentFile = FileNameNow(traceName, kind);
    HANDLE file = OpenForAppend(currentFile);
    if (file == INVALID_HANDLE_VALUE)
        return file;
    bool replace = false;
    if (m_nSizeLimit >= 0) {
        LARGE_INTEGER size = {};
        if (GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) / kBytesPerMiB >=
                                              static_cast<uint64_t>(m_nSizeLimit))
            replace = true;
    }
    if (!replace && !IsWithinTimeLimit(file))
        replace = true;
    if (!replace)
        return file;
    CloseHandle(file);
    return CreateLogFile(traceName, currentFile, kind);
}

bool XTrace::IsWithinTimeLimit(HANDLE file) const {
    FILETIME created = {}, createdLocal = {};
    if (!GetFileTime(file, &created, nullptr, nullptr))
        return true;
    if (!FileTimeToLocalFileTime(&created, &createdLocal))
        return true;
    const uint64_t now = XClock::NowTicks();
    const uint64_t age = static_cast<uint64_t>(m_nAgeLimit) * 3600ull * kTicksPerSecond;
    if (now < age)
        return true;
    return XClock::ToTicks(createdLocal) >= now - age;
}

HANDLE XTrace::CreateLogFile(const XStringW& traceName, XStringW& currentFile, FileKind kind) {
    currentFile = FileNameNow(traceName, kind);
    return OpenForAppend(currentFile);
}

void XTrace::SetHomeFolder(const XStringW& folder) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    *g_homeFolder = folder;
}

XStringW XTrace::HomeFolder() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return HomeFolderLocked();
}

XStringW XTrace::LogFolder() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return g_instance ? g_instance->m_LogFolder : XStringW();
}

XStringW XTrace::CurrentFileName(int id) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    TraceInfo* record = g_instance ? g_instance->RecordOf(id) : nullptr;
    return record ? record->currentFile : XStringW();
}

void XTrace::SetLimits(int sizeLimitMiB, int ageLimitHours) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    XTrace* registry = GetInstance();
    registry->m_nSizeLimit = sizeLimitMiB;
    registry->m_nAgeLimit = ageLimitHours;
}
