// Device access over a driver's UI object.
#include "DeviceAccess.h"

#include "ConfigModuleExports.h"
#include "DialogService.h"

#include "ProxyCommandLine.h"
#include "SettingsFile.h"
#include "SpoolerInterface_UI.h"
#include "prtpage.h"
#include "prtui.h"

#include "PrinterModel.h"
#include "PrinterStore.h"
#include "SpoolerInterface.h"

#include <winspool.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const uint32_t kSendChunk = 64 * 1024;

// The command prefixes' stored rule: a byte, 0 standing for the default.
const struct {
    const wchar_t* Path;
    uint8_t Default;
} kPrefixSettings[] = {
    {L"Format Instruction Prefix", 94},
    {L"Control Instruction Prefix", 126},
    {L"Field Hex Prefix", 92},
};

// A page of a device-access call: no window, or the caller's.
class AccessPage : public prtpage {
public:
    AccessPage(prtui* ui, HWND window) : prtpage(ui) { m_hwnd = window; }
};

// A record made through the driver's callbacks, freed through them.
class DriverRecord {
public:
    DriverRecord(const DriverConfigCallbacks& callbacks, const PrinterModel* model,
                 const void* copyFrom)
        : m_callbacks(callbacks), m_record(callbacks.Create(model, copyFrom)) {}
    ~DriverRecord() {
        if (m_record)
            m_callbacks.Free(m_record);
    }
    DriverRecord(const DriverRecord&) = delete;
    DriverRecord& operator=(const DriverRecord&) = delete;
    void* get() const { return m_record; }

private:
    const DriverConfigCallbacks& m_callbacks;
    void* m_record;
};

void Report(prtui* ui, const OString& text) {
    (ui ? *ui->GetPrtUILog() : DeviceAccessLog()).LogErrorEvent(text);
}

// The UI object's record and callbacks, or null (reported) when it has none.
const DriverConfigCallbacks* RecordCallbacks(prtui* ui, const wchar_t* what) {
    const DriverConfigCallbacks* callbacks = ui ? ui->GetConfigFunctions() : nullptr;
    if (!callbacks || !callbacks->Create || !callbacks->Free || !callbacks->Reset ||
        !callbacks->Validate || !callbacks->GetSize || !ui->GetConfig() || !ui->GetModel()) {
        Report(ui, OString(what) + L": the printer has no configuration record");
        return nullptr;
    }
    return callbacks;
}

// Takes a stored record of the driver's size: validated, then copied into the UI object's.
void TakeRecord(prtui* ui, const DriverConfigCallbacks& callbacks, const void* bytes) {
    DriverRecord record(callbacks, ui->GetModel(), bytes);
    callbacks.Validate(record.get(), ui->GetModel());
    std::memcpy(ui->GetConfig(), record.get(), callbacks.GetSize());
}

// Every "Settings:" value below path (but the saved record), depth first; the path of each
// key or value that could not be read goes to unread.
void CollectValues(const PrinterRegistry& registry, const OString& path,
                   std::vector<SettingsFile::Value>& out, std::vector<OString>& unread) {
    OStringArray names, keys;
    if (registry.ListValues(PrinterStore::SettingKey(path), names) == ORegistry::NotReadable ||
        registry.ListKeys(PrinterStore::SettingKey(path), keys) == ORegistry::NotReadable)
        unread.push_back(path);
    for (const OString& name : names) {
        const OString full = path.IsEmpty() ? name : path + L"/" + name;
        SettingsFile::Value value{full, 0, std::string()};
        if (PrinterStore::IsSavedRecord(full))
            continue;
        if (registry.GetRaw(PrinterStore::SettingKey(full), value.Type, value.Data))
            out.push_back(std::move(value));
        else
            unread.push_back(full);
    }
    for (const OString& key : keys)
        CollectValues(registry, path.IsEmpty() ? key : path + L"/" + key, out, unread);
}

// A setting's path as a message names it; the empty path is the settings' own key.
OString Shown(const OString& path) {
    return path.IsEmpty() ? OString(L"the printer's settings") : L"\"" + path + L"\"";
}

bool ReadWholeFile(const wchar_t* path, uint32_t limit, std::string& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= limit;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() ||
             (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
              read == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

// The prefix rule on an imported value; false when the value cannot be a prefix.
bool ApplyPrefixRule(SettingsFile::Value& value) {
    for (const auto& prefix : kPrefixSettings) {
        if (!value.Path.EqualsNoCase(prefix.Path))
            continue;
        uint32_t number = 0;
        if (value.Type != REG_DWORD || value.Data.size() != sizeof(number))
            return false;
        std::memcpy(&number, value.Data.data(), sizeof(number));
        if (number > 0xFF)
            return false;
        if (number == 0) {
            number = prefix.Default;
            std::memcpy(&value.Data[0], &number, sizeof(number));
        }
    }
    return true;
}

void EnsureInitEx(prtui* ui) {
    if (!ui->IsInitExDone())
        ui->InitEx();
}

SpoolerInterface_UI* UiSpooler(prtui* ui) {
    return dynamic_cast<SpoolerInterface_UI*>(ui->GetSpoolerInterface());
}

// Runs an action on a page; false when it is not offered, a dialog it wanted is missing or
// a job it sent was not taken. A job or query that failed is logged with the port's reason.
bool RunAction(prtui* ui, HWND window, uint32_t action) {
    if (!ui || !ui->GetModel()) {
        Report(ui, OString::Format(L"printer action %u: no printer", action));
        return false;
    }
    EnsureInitEx(ui);
    AccessPage page(ui, window);
    if (!ui->PrinterActionSupported(&page, action)) {
        Report(ui, OString::Format(L"printer action %u is not offered for this printer", action));
        return false;
    }
    DialogService::ClearMissingTemplate();
    SpoolerInterface_UI* spooler = UiSpooler(ui);
    const uint32_t jobsBefore = spooler ? spooler->FailedJobs() : 0;
    const uint32_t queriesBefore = spooler ? spooler->FailedQueries() : 0;
    ui->PrinterAction(&page, action);
    const OString what = OString::Format(L"printer action %u (%ls): ", action,
                                         ui->PrinterActionName(action).c_str());
    bool taken = true;
    if (spooler && spooler->FailedJobs() != jobsBefore) {
        Report(ui, what + L"the printer did not take the job \"" + spooler->LastJobName() +
                       L"\": " + spooler->GetErrorText());
        taken = false;
    } else if (spooler && spooler->FailedQueries() != queriesBefore) {
        // The action told the user itself; its answer stays the action's.
        Report(ui, what + L"the printer did not answer: " + spooler->GetErrorText());
    } else if (spooler && !spooler->GetNoteText().IsEmpty()) {
        Report(ui, what + spooler->GetNoteText());
    }
    return taken && DialogService::LastMissingTemplate().IsEmpty();
}

}  // namespace

OEventLog& DeviceAccessLog() {
    static OEventLog log;
    return log;
}

bool FindSpooledPrinter(const OString& printerName, OString& driverName, OString& portName) {
    HANDLE printer = nullptr;
    if (printerName.IsEmpty() ||
        !OpenPrinterW(const_cast<wchar_t*>(printerName.c_str()), &printer, nullptr))
        return false;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    bool found = needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed);
    if (found) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        driverName = info->pDriverName ? info->pDriverName : L"";
        portName = info->pPortName ? info->pPortName : L"";
    }
    ClosePrinter(printer);
    return found;
}

bool _DAL_Printer_Open(void* printer) {
    PrinterInfo* info = static_cast<PrinterInfo*>(printer);
    if (!info)
        return false;
    OString driver, port;
    if (!FindSpooledPrinter(info->PrinterName, driver, port)) {
        DeviceAccessLog().LogErrorEvent(L"no printer \"" + info->PrinterName + L"\"");
        return false;
    }
    if (info->ModelName.IsEmpty())
        info->ModelName = driver;
    if (info->PortName.IsEmpty())
        info->PortName = port;
    return true;
}

void _DAL_Printer_Close(prtui* ui) {
    delete ui;
}

namespace {

// The saved record into the UI object's; false when the printer holds none of the driver's
// size.
bool LoadSavedRecord(prtui* ui, const DriverConfigCallbacks& callbacks) {
    const PrinterStore::SavedRecord saved =
        PrinterStore::ReadSavedRecord(ui->GetPrinterRegistry(), callbacks.GetSize());
    if (saved.State != PrinterStore::WholeRecord)
        return false;
    TakeRecord(ui, callbacks, saved.Bytes.data());
    return true;
}

}  // namespace

bool BindPrinterUi(prtui* ui, const PrinterInfo* info, bool instance) {
    if (!ui || !ui->init(info, nullptr, 0, 0))
        return false;
    ui->InitEx();
    ui->InitConfigFunctions();
    ui->RegisterPropertyControls(prtui::RegisterModeConfiguration);
    // A printer that never saved a record shows the model's defaults, as the reset left them.
    if (const DriverConfigCallbacks* callbacks = ui->GetConfigFunctions())
        if (callbacks->Create && callbacks->Free && callbacks->Validate && callbacks->GetSize &&
            ui->GetConfig())
            LoadSavedRecord(ui, *callbacks);
    // Controls are attached before they are initialised; pages read them filled.
    ui->GetPropertyControlFactory().AttachControls();
    ui->GetPropertyControlFactory().InitializeControls();
    if (instance)
        ui->InitializePrinterInstance();
    return true;
}

void _DAL_Settings_Load(prtui* ui) {
    const DriverConfigCallbacks* callbacks = RecordCallbacks(ui, L"load");
    if (callbacks && !LoadSavedRecord(ui, *callbacks))
        Report(ui, L"load: no saved record of the driver's size");
}

void _DAL_Settings_Save(prtui* ui) {
    const DriverConfigCallbacks* callbacks = RecordCallbacks(ui, L"save");
    if (!callbacks)
        return;
    PrinterRegistry registry = ui->GetPrinterRegistry();
    if (!PrinterStore::WriteSavedRecord(registry, ui->GetConfig(), callbacks->GetSize()))
        Report(ui, L"save: the printer's registry did not take the record");
}

void _DAL_Settings_Export(prtui* ui, const wchar_t* path, SDSettingsFilter filter) {
    const DriverConfigCallbacks* callbacks = RecordCallbacks(ui, L"export");
    if (!callbacks || !path)
        return;
    SettingsFile file;
    file.Contents = filter & (SettingsFileRecord | SettingsFilePrinter);
    if (file.Contents & SettingsFileRecord)
        file.Record.assign(static_cast<const char*>(ui->GetConfig()), callbacks->GetSize());
    if (file.Contents & SettingsFilePrinter) {
        // A file without what could not be read would pass for the whole of the settings.
        std::vector<OString> unread;
        CollectValues(ui->GetPrinterRegistry(), OString(), file.Values, unread);
        if (!unread.empty()) {
            for (const OString& path : unread)
                Report(ui, L"export: the printer's registry could not read " + Shown(path));
            Report(ui, OString(L"export: nothing was written to ") + path);
            return;
        }
    }
    const std::string bytes = file.Serialise();
    HANDLE out =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok =
        out != INVALID_HANDLE_VALUE &&
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (!ok)
        Report(ui, OString(L"export: cannot write ") + path);
}

void _DAL_Settings_Import(prtui* ui, const wchar_t* path, SDSettingsFilter filter) {
    const DriverConfigCallbacks* callbacks = RecordCallbacks(ui, L"import");
    if (!callbacks || !path)
        return;
    std::string bytes;
    if (!ReadWholeFile(path, SettingsFile::kMaxFileSize, bytes)) {
        Report(ui, OString(L"import: cannot read ") + path + L" or it is too large");
        return;
    }
    SettingsFile file;
    OString why;
    if (!file.Parse(bytes, callbacks->GetSize(), why)) {
        Report(ui, L"import refused: " + why);
        return;
    }
    const uint32_t taken = file.Contents & filter;
    if (!taken) {
        Report(ui, L"import refused: the file holds nothing the import asks for");
        return;
    }
    // Everything is checked before anything is stored.
    std::unique_ptr<DriverRecord> record;
    if (taken & SettingsFileRecord) {
        record = std::make_unique<DriverRecord>(*callbacks, ui->GetModel(), file.Record.data());
        callbacks->Validate(record->get(), ui->GetModel());
    }
    if (taken & SettingsFilePrinter) {
        for (SettingsFile::Value& value : file.Values) {
            if (PrinterStore::IsSavedRecord(value.Path) || !ApplyPrefixRule(value)) {
                Report(ui, L"import refused: the value \"" + value.Path +
                               L"\" is not a setting of that kind");
                return;
            }
        }
    }
    if (record)
        std::memcpy(ui->GetConfig(), record->get(), callbacks->GetSize());
    if (taken & SettingsFilePrinter) {
        PrinterRegistry registry = ui->GetPrinterRegistry();
        for (const SettingsFile::Value& value : file.Values)
            if (!registry.SetRaw(PrinterStore::SettingKey(value.Path), value.Type,
                                 value.Data.data(), static_cast<uint32_t>(value.Data.size())))
                Report(ui, L"import: the printer's registry did not take \"" + value.Path + L"\"");
    }
}

void _DAL_Settings_Reset(prtui* ui, SDSettingsFilter filter) {
    const DriverConfigCallbacks* callbacks = RecordCallbacks(ui, L"reset");
    if (!callbacks)
        return;
    if (filter & SDSettingsRecord)
        callbacks->Reset(ui->GetConfig(), ui->GetModel());
    if (filter & SDSettingsPrinter) {
        PrinterRegistry registry = ui->GetPrinterRegistry();
        OStringArray names, keys;
        if (registry.ListValues(PrinterStore::kSettings, names) == ORegistry::NotReadable ||
            registry.ListKeys(PrinterStore::kSettings, keys) == ORegistry::NotReadable)
            Report(ui, L"reset: the printer's registry could not read the printer's settings");
        for (const OString& name : names)
            if (!PrinterStore::IsSavedRecord(name) &&
                !registry.DeleteValue(PrinterStore::SettingKey(name)))
                Report(ui, L"reset: the printer's registry did not remove " + Shown(name));
        for (const OString& key : keys)
            if (!registry.DeletePattern(PrinterStore::SettingKey(key)))
                Report(ui, L"reset: the printer's registry did not remove " + Shown(key));
    }
}

bool _DAL_Printer_Action(prtui* ui, uint32_t action) {
    return RunAction(ui, nullptr, action);
}

bool _DAL_Printer_ActionUI(prtui* ui, HWND window, uint32_t action) {
    return RunAction(ui, window, action);
}

uint32_t _DAL_Printer_ActionFlag(prtui* ui, uint32_t action) {
    if (!ui)
        return 0;
    AccessPage page(ui, nullptr);
    return ui->PrinterActionSupported(&page, action);
}

void _DAL_Printer_SendFile(prtui* ui, const wchar_t* path) {
    if (!ui || !path)
        return;
    EnsureInitEx(ui);
    SpoolerInterface* spooler = ui->GetSpoolerInterface();
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!spooler || file == INVALID_HANDLE_VALUE) {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        Report(ui, OString(L"send file: cannot read ") + path);
        return;
    }
    OString name = path;
    name = name.Mid(name.ReverseFind(L'\\') + 1);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    bool ok = spooler->StartDocument(name);
    if (ok)
        spooler->SetJobBytes(static_cast<uint64_t>(size.QuadPart));
    std::vector<char> chunk(kSendChunk);
    DWORD read = 0;
    bool readable = true;
    while (ok && (readable = ReadFile(file, chunk.data(), kSendChunk, &read, nullptr)) && read > 0)
        ok = spooler->WriteData(chunk.data(), read);
    CloseHandle(file);
    if (ok && !readable) {
        // Half a file is no job.
        spooler->AbortDocument();
        Report(ui, OString(L"send file: cannot read ") + path);
        return;
    }
    if (ok)
        ok = spooler->EndDocument();
    else
        spooler->AbortDocument();
    if (!ok)
        Report(ui, OString(L"send file: the printer did not take ") + path + L": " +
                       spooler->GetErrorText());
    else if (!spooler->GetNoteText().IsEmpty())
        Report(ui, OString(L"send file: ") + path + L": " + spooler->GetNoteText());
}

// The caller's return address names the driver module whose exports the proxy uses; the
// function must stay a real call (see DAL_ProxyW).
__attribute__((noinline)) void _DAL_Proxy(HWND window, HINSTANCE /*instance*/,
                                          const wchar_t* commandLine, int /*show*/) {
    HMODULE driver = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(__builtin_return_address(0)), &driver);
    ProxyCommand command;
    if (!ProxyCommand::Parse(commandLine, command)) {
        DeviceAccessLog().LogErrorEvent(L"proxy: refused the command line \"" +
                                        OString(commandLine ? commandLine : L"") + L"\"");
        return;
    }
    namespace E = ConfigModuleExports;
    if (!driver) {
        DeviceAccessLog().LogErrorEvent(L"proxy: no calling module");
        return;
    }
    auto open = E::Resolve<E::DalOpenFn>(driver, "DAL_Printer_Open");
    auto actionUI = E::Resolve<E::DalActionUIFn>(driver, "DAL_Printer_ActionUI");
    auto close = E::Resolve<E::DalUiFn>(driver, "DAL_Printer_Close");
    if (!open || !actionUI || !close) {
        DeviceAccessLog().LogErrorEvent(L"proxy: the calling module has no device access");
        return;
    }
    PrinterInfo info;
    info.PrinterName = command.PrinterName;
    prtui* ui = open(&info);
    if (!ui)
        return;
    if (ui->GetModel())
        actionUI(ui, window, command.Action);
    else
        DeviceAccessLog().LogErrorEvent(L"proxy: no printer \"" + command.PrinterName + L"\"");
    close(ui);
}
