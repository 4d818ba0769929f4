// PrintHost: the print module's host on the command line, as the framework would drive it.
// Loads a print module by name, makes its model and device through the module's exports,
// sets the driver record's fields by name (the record's field table), runs a page
// description (JSON) through the device and writes the job's bytes to a file or sends them
// to a printer. What the module writes to the stream's event log is printed after the job.
//
//   PrintHost [--module DLL] (--out FILE | --send HOST:PORT) DESCRIPTION.json
//   PrintHost --ranges    (lists the numeric members and what each takes)
//
// A file is written under a temporary name beside it and renamed when the job is complete,
// so a failed run never leaves a file that looks like a finished job. A description's
// "Settings:" values apply to this job only (a scratch copy of the printer's settings)
// unless it says "storeSettings". A named printer's job starts from the record saved for it
// ("Settings:Driver Configuration"), as the framework hands it to the module, when its size
// and version words are the module's record's; the description's "record" members change
// that job only. Formats and graphics that its jobs store are kept in the printer's cache
// table, so a later job recalls them by name. The job is made whole before any of it goes out
// (into the temporary file beside the output, or into memory for a printer, held once): a job
// that fails reaches no printer and leaves the printer's table as it was; a job the printer
// did not take whole (a reset, an error) is a failure, and the table is then forgotten. A
// page's bitmaps from files are read when the page is drawn and let go after it. A job that
// cannot get its memory ends with the page it had reached. Texts go in an encoding the
// printer takes (HostTextEncoding.h). A description larger than kMaxDescriptionBytes is
// refused before it is read. Exit codes: 0 done, 1 the job failed, 2 bad arguments or a bad
// description. One thread.
#include "HostTextEncoding.h"
#include "PageDescriptionJson.h"

#include "ExtConfigFields.h"

#include "CacheEngineBase.h"
#include "ModelDatabase.h"
#include "OEventLog.h"
#include "PageRunner.h"
#include "PrinterModel.h"
#include "PrinterStore.h"
#include "SpoolerInterface.h"
#include "prtconfig.h"
#include "prtstream.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

const wchar_t kDefaultModule[] = L"Pellmar_PrintModule_ZPL.dll";
const ULONGLONG kMaxDescriptionBytes = 64u << 20;

using GetDriverConfigDependenciesFn = void (*)(DriverConfigFunctions*);
using CreatePrinterModelFn = PrinterModel* (*)(const PrinterInfo*);
using DestroyPrinterModelFn = void (*)(PrinterModel**);
using CreatePrtDevFn = prtdev* (*)(PrinterModel*);
using DestroyPrtDevFn = void (*)(prtdev**);

struct ModuleExports {
    GetDriverConfigDependenciesFn GetDriverConfigDependencies = nullptr;
    CreatePrinterModelFn CreatePrinterModel = nullptr;
    DestroyPrinterModelFn DestroyPrinterModel = nullptr;
    CreatePrtDevFn CreatePrtDev = nullptr;
    DestroyPrtDevFn DestroyPrtDev = nullptr;
};

// An export as its own function type (FARPROC names no arguments; the bytes are the address).
template <class Function>
Function Export(HMODULE library, const char* name) {
    const FARPROC address = GetProcAddress(library, name);
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(address), "function pointers are addresses");
    std::memcpy(&function, &address, sizeof(function));
    return function;
}

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "PrintHost: %s\n", message.c_str());
    return code;
}

std::string Narrow(const std::wstring& text) {
    return OString(text).ToUtf8();
}

// A path as its user knows it: under wine the Unix name behind a drive path (the run tools
// hand the host Z:\ paths for the user's own), elsewhere the path as given.
std::string Shown(const std::wstring& path) {
    using UnixNameFn = char* (*)(const wchar_t*);
    static const UnixNameFn unixName = [] {
        UnixNameFn function = nullptr;
        const FARPROC address =
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
        std::memcpy(&function, &address, sizeof(function));
        return function;
    }();
    const bool drivePath = path.size() >= 3 && path[1] == L':' &&
                           (path[2] == L'\\' || path[2] == L'/') && iswalpha(path[0]);
    if (!unixName || !drivePath)
        return Narrow(path);
    // A path whose folders are not all there has no Unix name: its nearest folder that is
    // there has, and the rest follows it.
    std::wstring rest;
    for (std::wstring head = path; head.size() > 3;) {
        if (char* name = unixName(head.c_str())) {
            std::string shown = name;
            HeapFree(GetProcessHeap(), 0, name);
            for (wchar_t& c : rest)
                c = c == L'\\' ? L'/' : c;
            return shown + Narrow(rest);
        }
        const size_t slash = head.find_last_of(L"\\/");
        if (slash == std::wstring::npos || slash < 2)
            break;
        rest = head.substr(slash) + rest;
        head.erase(slash);
    }
    return Narrow(path);
}

// Why something could not be read or written, from the system's error.
std::string WhyFailed(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return "no such file";
    case ERROR_ACCESS_DENIED:
        return "no access (permission denied)";
    case ERROR_SHARING_VIOLATION:
        return "another program holds it open";
    default:
        return "error " + std::to_string(error);
    }
}

// Why a file could not be opened, from the error and what is at the path.
std::string WhyNotRead(const std::wstring& path, DWORD error) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "it is a folder, not a file";
    return WhyFailed(error);
}

std::string CannotRead(const std::wstring& path, const std::string& shown, DWORD error) {
    return "cannot read " + shown + ": " + WhyNotRead(path, error);
}

// The models of the database the module's models come from, for a message.
std::string KnownModels() {
    OStringArray names;
    ModelDatabase::Shipped()->GetModelNames(names);
    std::string known;
    for (const OString& name : names)
        known += (known.empty() ? "" : ", ") + name.ToUtf8();
    return known;
}

// Record fields by their names in the record's field table.
bool ApplyRecord(extconfig& record, const std::vector<std::pair<std::string, SettingValue>>& values,
                 std::string& error) {
    for (const auto& entry : values) {
        const std::string where = "record." + entry.first;
        const ExtConfigField* field = ExtConfigFields::Find(entry.first);
        if (!field) {
            error = where + ": unknown record field";
            return false;
        }
        if (field->Type == ExtConfigField::Text) {
            if (entry.second.kind != SettingValue::String) {
                error = where + ": expected a text";
                return false;
            }
            field->SetText(record, OString::FromUtf8(entry.second.stringValue).c_str());
        } else {
            if (entry.second.kind != SettingValue::Int) {
                error = where + ": expected an integer";
                return false;
            }
            if (!field->SetInteger(record, entry.second.intValue)) {
                // Only 16-bit fields refuse a value: they take -32768 to 32767.
                error = where + ": expected -32768 to 32767";
                return false;
            }
        }
    }
    return true;
}

bool ApplySettings(const PrinterRegistry& registry,
                   const std::vector<std::pair<std::string, SettingValue>>& values,
                   std::string& error) {
    PrinterRegistry writable = registry;
    for (const auto& entry : values) {
        const OString key = PrinterStore::SettingKey(OString::FromUtf8(entry.first));
        bool ok = false;
        switch (entry.second.kind) {
        case SettingValue::Bool:
            ok = writable.SetBool(key, entry.second.boolValue);
            break;
        case SettingValue::Int:
            ok = writable.SetInt(key, entry.second.intValue);
            break;
        case SettingValue::String:
            ok = writable.SetString(key, OString::FromUtf8(entry.second.stringValue));
            break;
        }
        if (!ok) {
            error = "settings." + entry.first + ": could not be stored";
            return false;
        }
    }
    return true;
}

// Empty when every store keeps things under the name (the registry layer's one rule).
std::string CheckPrinterName(const std::string& name) {
    const std::wstring wide = OString::FromUtf8(name).str();
    const std::string shown =
        wide.size() > 40 ? "\"" + Narrow(wide.substr(0, 40)) + "...\"" : "\"" + name + "\"";
    switch (ORegistry::CheckPrinterName(OString(wide))) {
    case ORegistry::NameKept:
    case ORegistry::NameEmpty:  // no printer named
        return std::string();
    case ORegistry::NameTooLong:
        return shown + " is " + std::to_string(wide.size()) + " characters; a printer name is " +
               "at most " + std::to_string(ORegistry::kMaxPrinterNameChars) +
               " (the registry keeps its settings and stored formats under it)";
    case ORegistry::NameBackslash:
        return shown + " holds \"\\\", which a registry key's name cannot";
    case ORegistry::NameControl:
        break;
    }
    return shown + " holds a control character, which a registry key's name cannot";
}

// The record saved for the printer, as the job's record; a printer without one prints with
// the model's defaults. A saved value of another kind or size, or whose own size and version
// words are not those of the module's record, is refused, not guessed at.
bool TakeSavedRecord(prtdev& device, const PrinterRegistry& registry, const std::string& name,
                     std::string& error) {
    const prtconfig_functions* functions = device.GetConfigFunctions();
    const size_t size = functions && functions->GetSize ? functions->GetSize() : 0;
    const PrinterStore::SavedRecord saved = PrinterStore::ReadSavedRecord(registry, size);
    if (saved.State == PrinterStore::NoRecord)
        return true;
    if (saved.State != PrinterStore::WholeRecord) {
        error = "the record saved for printer " + name + " is " +
                std::to_string(saved.Bytes.size()) + " bytes of registry type " +
                std::to_string(saved.Type) + "; the print module's record is " +
                std::to_string(size) + " binary bytes";
        return false;
    }
    // The record's own size and version words lead it.
    static_assert(offsetof(prtconfig, Size) == 0 && offsetof(prtconfig, Version) == 4,
                  "the record's leading words");
    uint32_t words[2] = {};
    std::memcpy(words, saved.Bytes.data(), std::min(saved.Bytes.size(), sizeof(words)));
    const prtconfig* own = device.get_cfg();
    if (!own || words[0] != own->Size || words[1] != own->Version) {
        error = "the record saved for printer " + name + " says size " + std::to_string(words[0]) +
                " and version " + std::to_string(words[1]) +
                "; the print module's record says size " + std::to_string(own ? own->Size : 0) +
                " and version " + std::to_string(own ? own->Version : 0);
        return false;
    }
    if (!device.CreateConfiguration(saved.Bytes.data(), saved.Bytes.size())) {
        error = "the print module did not take the record saved for printer " + name;
        return false;
    }
    return true;
}

std::wstring PrinterKey(const std::wstring& printer) {
    return std::wstring(ORegistry::kDefaultBase) + L"\\" + printer;
}

// Opens the key of a printer's settings for reading: key is null when the printer has none.
// False with the message when they are there but could not be read.
bool OpenPrinterSettings(const std::wstring& printer, HKEY& key, std::string& error) {
    const LONG rc =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, PrinterKey(printer).c_str(), 0, KEY_READ, &key);
    if (rc == ERROR_SUCCESS)
        return true;
    key = nullptr;
    if (rc == ERROR_FILE_NOT_FOUND)
        return true;
    error = "cannot read the settings of printer " + Narrow(printer) + ": " + WhyFailed(rc);
    return false;
}

// The settings of one job: a printer made up for it, removed when the job ends, holding a
// copy of the named printer's settings (if any) so that none of the job's values stays.
class ScratchSettings {
public:
    // A name unique to this run (wine repeats process ids across prefixes).
    ScratchSettings()
        : m_printer(L"PrintHost-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(GetTickCount())) {}
    ~ScratchSettings() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, PrinterKey(m_printer).c_str()); }
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

    // Copies the named printer's settings; a printer without any starts empty. False with the
    // message when they are there but could not be read or copied.
    bool CopyFrom(const std::wstring& printer, std::string& error) {
        HKEY from = nullptr, to = nullptr;
        if (!OpenPrinterSettings(printer, from, error))
            return false;
        if (!from)
            return true;
        LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, PrinterKey(m_printer).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &to, nullptr);
        if (rc == ERROR_SUCCESS)
            rc = RegCopyTreeW(from, nullptr, to);
        if (to)
            RegCloseKey(to);
        RegCloseKey(from);
        if (rc != ERROR_SUCCESS)
            error = "cannot copy the settings of printer " + Narrow(printer) + ": " + WhyFailed(rc);
        return rc == ERROR_SUCCESS;
    }
    const std::wstring& Printer() const { return m_printer; }

private:
    std::wstring m_printer;
};

// A file's bytes read straight into the text, once, and the stamp of the file they came from,
// taken on the same handle; false with the system's error, or with tooLarge when the file holds
// more than most bytes (nothing of it read then).
bool ReadWholeFile(const std::wstring& path, ULONGLONG most, std::string& bytes, FileStamp& stamp,
                   DWORD& error, bool& tooLarge) {
    tooLarge = false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();  // before anything else can set it
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = GetFileInformationByHandle(file, &info) != 0;
    const auto join = [](DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; };
    stamp.Size = join(info.nFileSizeHigh, info.nFileSizeLow);
    stamp.WriteTime = join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    stamp.Volume = info.dwVolumeSerialNumber;
    stamp.Index = join(info.nFileIndexHigh, info.nFileIndexLow);
    if (ok && stamp.Size > most) {
        CloseHandle(file);
        tooLarge = true;
        return false;
    }
    bytes.assign(ok ? static_cast<size_t>(stamp.Size) : 0, '\0');
    for (size_t at = 0; ok && at < bytes.size();) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 30));
        DWORD got = 0;
        ok = ReadFile(file, &bytes[at], want, &got, nullptr) && got == want;
        at += got;
    }
    error = ok ? 0 : GetLastError();
    CloseHandle(file);
    return ok;
}

// The description's text; false with a message when it cannot be read or is too large.
bool ReadDescriptionText(const std::wstring& path, std::string& text, std::string& error) {
    DWORD why = 0;
    bool tooLarge = false;
    FileStamp stamp;
    if (ReadWholeFile(path, kMaxDescriptionBytes, text, stamp, why, tooLarge))
        return true;
    error = tooLarge
                ? Shown(path) + ": larger than " + std::to_string(kMaxDescriptionBytes) + " bytes"
                : CannotRead(path, Shown(path), why);
    return false;
}

// The files a description names, read relative to it (a page's bitmap file is read for every
// page that names it).
DescriptionFileReader FilesBeside(const std::wstring& description) {
    const size_t slash = description.find_last_of(L"/\\");
    const std::wstring folder =
        slash == std::wstring::npos ? L"" : description.substr(0, slash + 1);
    return
        [folder](const std::string& name, std::string& bytes, FileStamp& stamp, std::string& why) {
            const std::wstring path = folder + OString::FromUtf8(name).str();
            DWORD error = 0;
            bool tooLarge = false;
            if (!ReadWholeFile(path, ~0ull, bytes, stamp, error, tooLarge)) {
                why = CannotRead(path, name, error ? error : ERROR_READ_FAULT);
                return false;
            }
            return true;
        };
}

// An object the print module made, destroyed through the module's own export (the device
// before its model: declare the model first).
template <class T>
class ModuleObject {
public:
    using DestroyFn = void (*)(T**);
    ModuleObject(T* object, DestroyFn destroy) : m_object(object), m_destroy(destroy) {}
    ~ModuleObject() {
        if (m_object)
            m_destroy(&m_object);
    }
    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object;
    DestroyFn m_destroy;
};

// The job as it is made, held once: in pieces that are never moved or copied (a buffer that
// grows by reallocation holds it twice while it grows), and sent from them.
class JobBuffer : public SpoolerInterface {
public:
    static const size_t kPieceBytes = 1u << 20;
    bool StartDocument(const OString& /*jobName*/) override {
        m_pieces.clear();
        m_size = 0;
        m_open = true;
        return true;
    }
    bool WriteData(const void* data, size_t length) override {
        if (!m_open)
            return false;
        const char* p = static_cast<const char*>(data);
        while (length > 0) {
            if (m_pieces.empty() || m_pieces.back().size() == kPieceBytes) {
                m_pieces.emplace_back();
                m_pieces.back().reserve(kPieceBytes);
            }
            std::string& piece = m_pieces.back();
            const size_t take = std::min(length, kPieceBytes - piece.size());
            piece.append(p, take);
            p += take;
            length -= take;
            m_size += take;
        }
        return true;
    }
    bool EndDocument() override {
        const bool ok = m_open;
        m_open = false;
        return ok;
    }
    void AbortDocument() override {
        m_open = false;
        m_pieces.clear();
        m_size = 0;
    }
    uint64_t Size() const { return m_size; }
    // Sends the job to the printer; reached says whether any of it may be there after a
    // failure.
    bool SendTo(TcpSpooler& printer, bool& reached, std::string& error) const {
        bool ok = printer.StartDocument(OString(L"PrintHost job"));
        reached = ok;
        printer.SetJobBytes(m_size);
        for (size_t i = 0; ok && i < m_pieces.size(); ++i)
            ok = printer.WriteData(m_pieces[i].data(), m_pieces[i].size());
        ok = ok && printer.EndDocument();
        if (!ok) {
            if (reached)
                printer.AbortDocument();
            error = "the job could not be delivered: " + printer.GetErrorText().ToUtf8();
        }
        return ok;
    }

private:
    std::vector<std::string> m_pieces;
    uint64_t m_size = 0;
    bool m_open = false;
};

// The output file, written as the job is made under a temporary name beside it: renamed when
// the job is whole, removed when it is not, so a failed run never leaves a file that looks
// like a finished job.
class OutputFile {
public:
    explicit OutputFile(const std::wstring& path)
        : m_path(path), m_temp(path + L".part-" + std::to_wstring(GetCurrentProcessId())),
          m_sink(OString(m_temp), false) {}
    ~OutputFile() {
        if (!m_done) {
            m_sink.AbortDocument();
            DeleteFileW(m_temp.c_str());
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // The temporary file, empty (a job with no bytes is an empty file).
    bool Create(std::string& error) {
        HANDLE file = CreateFileW(m_temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD why = GetLastError();
            error = "cannot create " + Shown(m_path) + ": " +
                    (why == ERROR_PATH_NOT_FOUND ? std::string("its folder does not exist")
                                                 : WhyNotRead(m_temp, why));
            return false;
        }
        CloseHandle(file);
        return true;
    }
    SpoolerInterface& Sink() { return m_sink; }
    bool Finish(std::string& error) {
        if (!MoveFileExW(m_temp.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            error = "cannot write " + Shown(m_path);
            return false;
        }
        m_done = true;
        return true;
    }

private:
    std::wstring m_path, m_temp;
    FileSpooler m_sink;
    bool m_done = false;
};

// The process's peak memory, printed at the end when PRINTHOST_REPORT_MEMORY is set (for the
// memory benchmark).
void ReportMemory() {
    if (!GetEnvironmentVariableW(L"PRINTHOST_REPORT_MEMORY", nullptr, 0))
        return;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        std::fprintf(stderr, "PrintHost: peak working set %llu bytes\n",
                     static_cast<unsigned long long>(counters.PeakWorkingSetSize));
}

const char kUsage[] =
    "usage: PrintHost [--module DLL] (--out FILE | --send HOST:PORT) DESCRIPTION.json";

// The command line: one description, and a file or a printer for its job.
struct Arguments {
    std::wstring module = kDefaultModule, out, send, input;
};

// False when the command line is not one the usage allows.
bool ParseArguments(int argc, wchar_t** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if ((arg == L"--module" || arg == L"--out" || arg == L"--send") && i + 1 < argc)
            (arg == L"--module" ? args.module : arg == L"--out" ? args.out : args.send) = argv[++i];
        else if (!arg.empty() && arg[0] != L'-' && args.input.empty())
            args.input = arg;
        else
            return false;
    }
    return !args.input.empty() && args.out.empty() != args.send.empty();
}

// The description read and parsed, its printer's name checked; false with the message.
bool ReadDescription(const std::wstring& input, const DescriptionFileReader& files,
                     HostDescription& description, std::string& error) {
    std::string text;
    if (!ReadDescriptionText(input, text, error))
        return false;
    if (!ParsePageDescription(text, description, error, files)) {
        error = Shown(input) + ": " + error;
        return false;
    }
    const std::string badName = CheckPrinterName(description.Printer);
    if (!badName.empty())
        error = Shown(input) + ": printer: " + badName;
    return badName.empty();
}

// The print module and its exports; false with the message. It stays loaded until the process
// ends: the objects it made are destroyed first.
bool LoadModule(const std::wstring& module, ModuleExports& exports, std::string& error) {
    HMODULE library = LoadLibraryW(module.c_str());
    if (!library) {
        error = "cannot load the print module " + Shown(module);
        return false;
    }
    exports.GetDriverConfigDependencies =
        Export<GetDriverConfigDependenciesFn>(library, "GetDriverConfigDependencies");
    exports.CreatePrinterModel = Export<CreatePrinterModelFn>(library, "CreatePrinterModel");
    exports.DestroyPrinterModel = Export<DestroyPrinterModelFn>(library, "DestroyPrinterModel");
    exports.CreatePrtDev = Export<CreatePrtDevFn>(library, "CreatePrtDev");
    exports.DestroyPrtDev = Export<DestroyPrtDevFn>(library, "DestroyPrtDev");
    if (!exports.GetDriverConfigDependencies || !exports.CreatePrinterModel ||
        !exports.DestroyPrinterModel || !exports.CreatePrtDev || !exports.DestroyPrtDev) {
        error = Shown(module) + " lacks the print module's exports";
        return false;
    }
    return true;
}

// What a job is made with, destroyed in the reverse order: the scratch copy of the printer's
// settings (when the description sets some for this job only), the model, its device.
struct JobObjects {
    ScratchSettings scratch;
    std::unique_ptr<ModuleObject<PrinterModel>> model;
    std::unique_ptr<ModuleObject<prtdev>> device;
};

// The job's settings and model as the description says (printer: the printer whose settings
// it reads): 0, or the exit code with the message.
int MakeModel(const ModuleExports& exports, const HostDescription& description,
              const std::string& shownInput, JobObjects& job, std::wstring& printer,
              std::string& error) {
    printer = OString::FromUtf8(description.Printer).str();
    if (!description.Settings.empty() && !description.StoreSettings) {
        if (!printer.empty() && !job.scratch.CopyFrom(printer, error))
            return 1;
        printer = job.scratch.Printer();
    } else if (!printer.empty()) {
        // Settings that are there but cannot be read would print as the model's defaults.
        HKEY settings = nullptr;
        if (!OpenPrinterSettings(printer, settings, error))
            return 1;
        if (settings)
            RegCloseKey(settings);
    }
    if (!printer.empty() &&
        !ApplySettings(PrinterRegistry(OString(printer)), description.Settings, error)) {
        error = shownInput + ": " + error;
        return 2;
    }
    PrinterInfo info;
    info.PrinterName = OString(printer);
    info.ModelName = OString::FromUtf8(description.Model);
    job.model.reset(new ModuleObject<PrinterModel>(exports.CreatePrinterModel(&info),
                                                   exports.DestroyPrinterModel));
    if (!*job.model) {
        error = shownInput + ": model: unknown model \"" + description.Model +
                "\" (known: " + KnownModels() + ")";
        return 2;
    }
    return 0;
}

// The model's texts and copies checked, its device and the job's record made: 0, or the exit
// code with the message.
int MakeDevice(const ModuleExports& exports, HostDescription& description,
               const std::wstring& printer, const std::string& shownInput, JobObjects& job,
               std::string& error) {
    PrinterModel& model = **job.model;
    if (!ChooseTextEncodings(description.Job, model, description.Model, error)) {
        error = shownInput + ": " + error;
        return 2;
    }
    // The printer prints no more copies than its model takes: never fewer than asked, silently.
    const int32_t mostCopies = model.GetMaxExtendedCopies();
    for (const PageDescription& page : description.Job.Pages)
        if (page.Copies > mostCopies) {
            error = shownInput + ": " + page.where + ".copies: expected 1 to " +
                    std::to_string(mostCopies) + " (the most copies of " + description.Model + ")";
            return 2;
        }
    job.device.reset(new ModuleObject<prtdev>(exports.CreatePrtDev(&model), exports.DestroyPrtDev));
    prtdev* device = job.device->get();
    if (!device) {
        error = "the print module made no device";
        return 1;
    }
    device->InitConfigFunctions();
    if (!device->CreateConfiguration()) {
        error = "the print module made no driver record";
        return 1;
    }
    if (!printer.empty() &&
        !TakeSavedRecord(*device, PrinterRegistry(OString(printer)), description.Printer, error))
        return 1;
    if (!ApplyRecord(*reinterpret_cast<extconfig*>(device->get_cfg()), description.Record, error)) {
        error = shownInput + ": " + error;
        return 2;
    }
    return 0;
}

// Where the job goes: a file written under a temporary name beside it, or a printer it is sent
// to from memory once it is whole.
struct Delivery {
    std::unique_ptr<TcpSpooler> printer;
    std::unique_ptr<OutputFile> file;
    JobBuffer memory;
    SpoolerInterface& Sink() { return file ? file->Sink() : memory; }
};

// The printer's address or the output's temporary file: 0, or the exit code with the message.
int OpenDelivery(const Arguments& args, Delivery& delivery, std::string& error) {
    if (!args.send.empty()) {
        delivery.printer.reset(TcpSpooler::FromAddress(OString(args.send)));
        if (!delivery.printer) {
            error = "bad printer address " + Narrow(args.send);
            return 2;
        }
        return 0;
    }
    delivery.file.reset(new OutputFile(args.out));
    return delivery.file->Create(error) ? 0 : 1;
}

// A page's bitmaps from files, read when the page is drawn and let go after it; the last one
// read is kept for the next object that names the same.
class PageImages {
public:
    PageImages(const HostDescription& description, const DescriptionFileReader& files)
        : m_description(description), m_files(files) {}
    bool Read(size_t index, PageDescription& page, std::string& why) {
        m_pageReached = index;
        for (PageObject& object : page.Objects) {
            const auto found = m_description.ImageFiles.find(object.where);
            if (object.kind != PageObject::Image || found == m_description.ImageFiles.end())
                continue;
            const ImageFile& image = found->second;
            const std::string key = image.File + "\n" + std::to_string(image.Width) + "x" +
                                    std::to_string(image.Height);
            if (key != m_lastKey) {
                m_lastKey.clear();
                if (!ReadImageFile(image, m_files, m_last, why)) {
                    why = object.where + ".file: " + why;
                    return false;
                }
                m_lastKey = key;
            }
            const int32_t x = object.image.X, y = object.image.Y;
            object.image = m_last;
            object.image.X = x;
            object.image.Y = y;
        }
        return true;
    }
    size_t PageReached() const { return m_pageReached; }

private:
    const HostDescription& m_description;
    const DescriptionFileReader& m_files;
    std::string m_lastKey;
    SBITMAP m_last;
    size_t m_pageReached = 0;
};

// ": " and what the printer never confirmed of the job it took, or nothing.
std::string Note(const SpoolerInterface& printer) {
    const OString note = printer.GetNoteText();
    return note.IsEmpty() ? std::string() : ": " + note.ToUtf8();
}

// A whole job to its file or printer: the exit code, its message said. Part of a job that a
// printer did not take whole may have been stored or deleted there: its table is then no
// longer known.
int Deliver(prtstream& stream, CacheEngineBase* cache, const Arguments& args, Delivery& delivery) {
    std::string error;
    bool reached = false;  // bytes of the job may be on the printer
    if (delivery.file ? !delivery.file->Finish(error)
                      : !delivery.memory.SendTo(*delivery.printer, reached, error)) {
        if (reached && cache && cache->HasChangedPrinter())
            cache->DropTable();
        return Fail(1, error);
    }
    if (delivery.file)
        std::printf("PrintHost: wrote %llu bytes to %s\n",
                    static_cast<unsigned long long>(stream.GetBytesDelivered()),
                    Shown(args.out).c_str());
    else
        std::printf("PrintHost: sent the job to %s%s\n", Narrow(args.send).c_str(),
                    Note(*delivery.printer).c_str());
    if (cache && !cache->SaveTable()) {
        cache->DropTable();
        return Fail(1, "the printer's table of stored formats could not be written");
    }
    return 0;
}

// The job made whole, then written or sent: the exit code, its messages said. What the printer
// stores is kept in the table of the printer named, not of a scratch copy.
int MakeAndDeliver(prtdev& device, HostDescription& description, const DescriptionFileReader& files,
                   const Arguments& args, const std::string& shownInput, Delivery& delivery) {
    SpoolerInterface& sink = delivery.Sink();
    prtstream& stream = *device.GetStream();
    stream.Init(&sink);
    OEventLog events;  // what the module logged, printed after the job
    stream.SetEventLog(&events);
    CacheEngineBase* cache = device.GetCacheEngine();
    if (cache && !description.Printer.empty())
        cache->KeepTableFor(OString::FromUtf8(description.Printer));
    stream.StartJob(OString(L"PrintHost job"));
    PageImages images(description, files);
    const PageRunner::PageHook readPage = [&images](size_t index, PageDescription& page,
                                                    std::string& why) {
        return images.Read(index, page, why);
    };
    std::string error;
    int result = 0;
    try {
        if (!PageRunner::Run(device, description.Job, error, readPage)) {
            stream.AbortJob();  // nothing went out: the table stays as it was
            result = Fail(2, shownInput + ": " + error);
        } else if (!stream.EndJob()) {
            result = delivery.file
                         ? Fail(1, "cannot write " + Shown(args.out) + ": " +
                                       sink.GetErrorText().ToUtf8())
                         : Fail(1, "the job could not be made: " + sink.GetErrorText().ToUtf8());
        } else {
            result = Deliver(stream, cache, args, delivery);
        }
    } catch (const std::bad_alloc&) {
        // Nothing of the job went out: the table stays as it was, the file goes.
        stream.AbortJob();
        delivery.memory.AbortDocument();
        result = Fail(1, "pages[" + std::to_string(images.PageReached()) + "] of " +
                             std::to_string(description.Job.Pages.size()) +
                             ": out of memory: the job is larger than this process can hold");
    }
    stream.SetEventLog(nullptr);
    stream.Init(nullptr);
    OStringArray logged;
    events.GetEvents(logged);
    for (int i = 0; i < logged.GetCount(); ++i)
        std::fprintf(stderr, "PrintHost: logged: %s\n", logged[i].ToUtf8().c_str());
    return result;
}

}  // namespace

// The numeric members of a description and what each takes, one a line after a header line:
// scope, member, low, high, scale, then the command field (tab-separated).
int ListRanges() {
    std::printf("scope\tmember\tlow\thigh\tscale\tcommand field\n");
    for (const DescriptionMemberRange& r : DescriptionMemberRanges())
        std::printf("%s\t%s\t%lld\t%lld\t%d\t%s%s%s\n", r.Scope.c_str(), r.Name.c_str(),
                    static_cast<long long>(r.Low), static_cast<long long>(r.High), r.Scale,
                    r.Command.c_str(), r.Command.empty() ? "" : " ", r.Field.c_str());
    return 0;
}

// A harness that starts the host may name an event, set here as the host's first act: a
// start that never reached this code can then be told from a job that is slow.
static void SayStarted() {
    wchar_t name[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"SUITE_STARTED_EVENT", name, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    if (HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
        SetEvent(started);
        CloseHandle(started);
    }
}

// The five steps: the arguments, the description, the module, the job's objects, the job made
// and delivered.
int wmain(int argc, wchar_t** argv) {
    SayStarted();
    if (argc == 2 && std::wstring(argv[1]) == L"--ranges")
        return ListRanges();
    Arguments args;
    if (!ParseArguments(argc, argv, args))
        return Fail(2, kUsage);
    const std::string shownInput = Shown(args.input);
    const DescriptionFileReader files = FilesBeside(args.input);
    HostDescription description;
    std::string error;
    if (!ReadDescription(args.input, files, description, error))
        return Fail(2, error);
    ModuleExports exports;
    if (!LoadModule(args.module, exports, error))
        return Fail(2, error);
    JobObjects job;
    std::wstring printer;  // whose settings the job reads
    int code = MakeModel(exports, description, shownInput, job, printer, error);
    if (code == 0)
        code = MakeDevice(exports, description, printer, shownInput, job, error);
    Delivery delivery;
    if (code == 0)
        code = OpenDelivery(args, delivery, error);
    if (code != 0)
        return Fail(code, error);
    const int result = MakeAndDeliver(**job.device, description, files, args, shownInput, delivery);
    ReportMemory();
    return result;
}
