// ConfigHost: the configuration module as a person meets it. Spools a printer of a model on
// a port, opens a UI object for it through device access, asks it what the framework asks
// before a download or a file browse (memory locations, font-download rules, the downloaded
// fonts, the printer's drives), then shows its printer-properties sheet and each dialog
// action asked for, and says per action what the user got: the windows it showed (their
// captions), the boxes (their texts), the jobs it sent (their bytes), or why nothing. With
// --shots, every window that opens is saved as bitmaps (each tab of a sheet or tab strip) and
// closed; without, the windows stay until the user closes them. --list names the models of
// the module's database and every action with its number and name. Exit code 0 when the
// sheet and every action asked for did what they are for: no action refused, no page
// missing, no job lost, no error box, and every window saved.
//   ConfigHost.exe [--module DLL] [--model NAME] [--port HOST:PORT] [--no-sheet]
//                  [--action N]... [--shots FOLDER] [--list]
#include "ConfigHostJobs.h"
#include "ConfigHostWindows.h"
#include "ConfigModuleHost.h"

#include "DialogService.h"
#include "FileSystem.h"
#include "KestrionSpool.h"
#include "PageSheet.h"
#include "PrinterActions.h"
#include "SpoolerInterface_UI.h"
#include "prtpage.h"
#include "prtui.h"

#include "ModelDatabase.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kDefaultModel[] = L"QZ Default ZPL";
const wchar_t kDefaultPort[] = L"127.0.0.1:9100";
// The framework asks the driver for its own pages with this flag.
const uint32_t kDriverPages = 2;
const DWORD kErrorPrinterExists = 1802;

struct Options {
    std::wstring module = L"Pellmar_ConfigModule_ZPL.dll";
    std::wstring model = kDefaultModel;
    std::wstring port = kDefaultPort;
    bool sheet = true;
    bool list = false;
    std::vector<uint32_t> actions;
    std::wstring shots;  // empty: the windows stay open
};

void Say(const std::wstring& line) {
    std::printf("%s\n", OString(line).ToUtf8().c_str());
    std::fflush(stdout);
}

// --- what the framework asks ---------------------------------------------------------------

// The drives as far as they are known: the model names them, the printer's answer gives
// their free space (-1 where it gave none).
std::wstring DrivesSeen(const std::vector<FSDriveEntry>& drives) {
    if (drives.empty())
        return L"none of the model";
    std::wstring names, free;
    bool answered = false;
    for (const FSDriveEntry& drive : drives) {
        names += (names.empty() ? L"" : L" ") + drive.Name.str();
        free += (free.empty() ? L"" : L", ") + drive.Name.str() +
                (drive.FreeKB >= 0 ? L" " + std::to_wstring(drive.FreeKB) + L" KB free"
                                   : std::wstring(L" free space unknown"));
        answered = answered || drive.FreeKB >= 0;
    }
    const std::wstring count = std::to_wstring(drives.size()) + L" drive" +
                               (drives.size() == 1 ? L"" : L"s") + L" of the model";
    return answered ? count + L" (" + free + L")"
                    : count + L", free space unknown (" + names + L")";
}

void AskTheFrameworksQuestions(prtui& ui) {
    MemoryLocations memory;
    ui.GetMemoryLocations(memory);
    std::wstring line = L"memory locations:";
    for (size_t i = 0; i < memory.StorageLetters.size(); ++i)
        line += L" " + std::wstring(1, static_cast<wchar_t>(memory.StorageLetters[i])) + L" (" +
                memory.StorageTexts[static_cast<int>(i)].str() + L")";
    Say(line);

    FontDownloadSettings fonts, places;
    ui.FontDownload_GetSettings(fonts);
    ui.FontDownload_GetLocations(places);
    line = L"font download: names up to " + std::to_wstring(fonts.MaxNameLength) +
           L" characters, default location " + std::wstring(1, fonts.DefaultLocation) +
           L", locations";
    for (wchar_t letter : places.Locations)
        line += L" " + std::wstring(1, letter);
    Say(line);
    for (const wchar_t* name : {L"ARIAL.TTF", L"A FONT NAME FAR TOO LONG.TTF"}) {
        FontDownloadValidateParameters check;
        check.FontKind = FontDownloadValidateParameters::KindTrueType;
        check.Location = fonts.DefaultLocation;
        check.FileName = name;
        const bool named = ui.FontDownload_ValidateName(check);
        const bool placed = named && ui.FontDownload_ValidateParameters(check);
        Say(L"font \"" + std::wstring(name) + L"\": " +
            (placed ? L"taken as " + check.FileName.str()
                    : L"refused" + (check.Message.IsEmpty() ? std::wstring()
                                                            : L": " + check.Message.str())));
    }

    prtpage page(&ui);
    if (ui.CanRefreshDownloadedFonts())
        Say(std::wstring(L"downloaded fonts: ") + (ui.RefreshDownloadedFonts(&page)
                                                       ? L"refreshed from the printer"
                                                       : L"the printer did not answer"));
    if (FileSystem* files = ui.GetPrinterFileSystem()) {
        std::vector<FSDriveEntry> drives;
        const int32_t result = files->GetDrives(drives);
        Say(L"printer drives: " +
            (result == FS_OK ? DrivesSeen(drives) : L"none, the printer did not answer"));
    }
}

bool KnownAction(unsigned long number) {
    for (printer_action action : kPrinterActions)
        if (number == static_cast<unsigned long>(action))
            return true;
    return false;
}

// An --action value that is no action of the framework's table: the message names them all.
std::wstring UnknownAction(const wchar_t* value) {
    std::wstring known;
    for (printer_action action : kPrinterActions)
        known += (known.empty() ? L"" : L" ") + std::to_wstring(static_cast<unsigned>(action));
    return L"action " + std::wstring(value) + L": unknown (known: " + known +
           L"; --list names them)";
}

// False on a malformed command line; unknownAction is then the message for an --action value
// that names no action, empty for any other fault (the usage line).
bool ParseOptions(int argc, wchar_t** argv, Options& options, std::wstring& unknownAction) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == L"--module" && hasValue)
            options.module = argv[++i];
        else if (arg == L"--model" && hasValue)
            options.model = argv[++i];
        else if (arg == L"--port" && hasValue)
            options.port = argv[++i];
        else if (arg == L"--shots" && hasValue)
            options.shots = argv[++i];
        else if (arg == L"--no-sheet")
            options.sheet = false;
        else if (arg == L"--list")
            options.list = true;
        else if (arg == L"--action" && hasValue) {
            const wchar_t* value = argv[++i];
            wchar_t* end = nullptr;
            const unsigned long action = std::wcstoul(value, &end, 10);
            const bool digits = *value && std::wcsspn(value, L"0123456789") == std::wcslen(value);
            if (!digits || !end || *end || !KnownAction(action)) {
                unknownAction = UnknownAction(value);
                return false;
            }
            options.actions.push_back(static_cast<uint32_t>(action));
        } else
            return false;
    }
    return true;
}

// A file-name form of a model name.
std::wstring Slug(const std::wstring& text) {
    std::wstring slug;
    for (wchar_t c : text)
        slug += iswalnum(c) ? static_cast<wchar_t>(towlower(c)) : L'-';
    return slug;
}

// The models of the database the module reads its models from, one a line.
void ListModels() {
    OStringArray names;
    ModelDatabase::Shipped()->GetModelNames(names);
    for (const OString& model : names)
        Say(L"  " + model.str());
}

// Every action of the framework's table by number and name, and whether the module offers
// it for the printer's model.
void ListActions(ConfigModuleHost& host, prtui& ui) {
    for (printer_action action : kPrinterActions) {
        wchar_t number[16];
        std::swprintf(number, 16, L"%6u", static_cast<unsigned>(action));
        Say(std::wstring(number) + L"  " + ui.PrinterActionName(action).str() +
            (host.DAL_Printer_ActionFlag(&ui, action) ? L"" : L" (not offered for this model)"));
    }
}

std::wstring Quoted(const std::wstring& text) {
    std::wstring flat;
    for (wchar_t c : text)
        flat += c == L'\r' ? std::wstring() : c == L'\n' ? std::wstring(L" ") : std::wstring(1, c);
    return L"\"" + flat + L"\"";
}

// The UI log's lines from the first'th on.
std::vector<std::wstring> LogSince(prtui& ui, int first) {
    OStringArray events;
    ui.GetPrtUILog()->GetEvents(events);
    std::vector<std::wstring> lines;
    for (int i = first; i < events.GetCount(); ++i)
        lines.push_back(events[i].str());
    return lines;
}

int LogCount(prtui& ui) {
    OStringArray events;
    ui.GetPrtUILog()->GetEvents(events);
    return events.GetCount();
}

// What the user got: each window (its caption), box (its text) and job (its bytes, or why it
// did not go out), in that order; ok turns false on an error box or a job not sent.
std::vector<std::wstring> WhatCame(const std::vector<confighost::ShownWindow>& shown,
                                   const std::vector<confighost::SentJob>& jobs, bool& ok) {
    std::vector<std::wstring> parts;
    for (const confighost::ShownWindow& window : shown) {
        std::wstring part =
            window.BoxText.empty()
                ? L"window " + Quoted(window.Caption)
                : std::wstring(window.ErrorBox ? L"error box " : L"box ") + Quoted(window.BoxText);
        if (window.Saved > 1)
            part += L" (" + std::to_wstring(window.Saved) + L" pictures)";
        ok = ok && !window.ErrorBox;
        parts.push_back(part);
    }
    for (const confighost::SentJob& job : jobs) {
        parts.push_back(L"job " + Quoted(job.Name) +
                        (job.Sent ? L" sent, " + std::to_wstring(job.Bytes) + L" bytes"
                                  : L" not sent: " + job.Failure));
        ok = ok && job.Sent;
    }
    return parts;
}

void SayParts(const std::wstring& title, const std::vector<std::wstring>& parts) {
    std::wstring line = title + L": ";
    for (size_t i = 0; i < parts.size(); ++i)
        line += (i ? L"; " : L"") + parts[i];
    Say(line);
}

// What the user got from one action, as one line; false when the action failed: a page that
// is not there, a job that did not go out, an error box, or nothing at all.
bool ReportAction(const std::wstring& title, bool ran, prtui& ui, int logBefore,
                  const std::vector<confighost::ShownWindow>& shown,
                  const std::vector<confighost::SentJob>& jobs) {
    bool ok = ran;
    std::vector<std::wstring> parts = WhatCame(shown, jobs, ok);
    if (!ran) {
        // Not shown, or shown but its job not taken (the jobs say why).
        const OString missing = DialogService::LastMissingTemplate();
        const std::vector<std::wstring> noted = LogSince(ui, logBefore);
        if (!missing.IsEmpty())
            parts.insert(parts.begin(),
                         L"not shown: " + DialogService::MissingPageText(missing).str());
        else if (parts.empty())
            parts.push_back(L"not shown" +
                            (noted.empty() ? std::wstring() : L" (" + noted.back() + L")"));
    } else if (parts.empty()) {
        // Nothing on the screen and nothing sent: what the framework noted, if anything.
        const std::vector<std::wstring> noted = LogSince(ui, logBefore);
        parts.push_back(L"did nothing" +
                        (noted.empty() ? std::wstring() : L" (" + noted.back() + L")"));
        ok = false;
    }
    SayParts(title, parts);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    std::wstring unknownAction;
    if (!ParseOptions(argc, argv, options, unknownAction)) {
        if (!unknownAction.empty()) {
            std::fprintf(stderr, "ConfigHost: %s\n", OString(unknownAction).ToUtf8().c_str());
            return 2;
        }
        std::fprintf(stderr, "usage: ConfigHost [--module DLL] [--model NAME] [--port HOST:PORT] "
                             "[--no-sheet] [--action N]... [--shots FOLDER] [--list]\n");
        return 2;
    }
    if (!ModelDatabase::Shipped()->HasModel(options.model)) {
        Say(L"ConfigHost: no model " + Quoted(options.model) + L"; the models are:");
        ListModels();
        return 1;
    }
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    ConfigModuleHost host(options.module.c_str());
    if (!host.Module() || !host.DAL_Printer_Open) {
        for (const std::string& line : host.Mismatches())
            std::fprintf(stderr, "ConfigHost: %s\n", line.c_str());
        return 1;
    }
    const std::wstring name = options.model + L" on " + options.port;
    const unsigned long installed =
        kestrion::InstallPrinter(name, options.model, options.port, false);
    if (installed && installed != kErrorPrinterExists) {
        std::fprintf(stderr, "ConfigHost: the spooler refused the printer (error %lu)\n",
                     installed);
        return 1;
    }
    PrinterInfo info;
    info.PrinterName = name;
    // Made before the UI object and gone after it: the module's threads may use it until the
    // object is closed.
    std::unique_ptr<confighost::JobRecorder> jobs;
    prtui* ui = host.DAL_Printer_Open(&info);
    int rc = 0;
    if (!ui || !ui->GetModel()) {
        std::fprintf(stderr, "ConfigHost: the module has no model \"%s\"\n",
                     OString(options.model).ToUtf8().c_str());
        rc = 1;
    } else if (options.list) {
        Say(L"models (--model NAME):");
        ListModels();
        Say(L"actions (--action N) of " + options.model + L":");
        ListActions(host, *ui);
    } else {
        Say(L"printer \"" + name + L"\"");
        // Every job and query of the printer goes through the recorder to the port.
        jobs.reset(new confighost::JobRecorder(SpoolerInterface_UI::ForPort(
            ui->GetPrinterInfo().PrinterName, ui->GetPrinterInfo().PortName)));
        ui->SetPortSink(jobs.get());
        confighost::WindowWatch windows(options.shots);
        const std::wstring slug = Slug(options.model);
        windows.Begin(slug + L"-questions");
        AskTheFrameworksQuestions(*ui);
        bool ok = true;
        const std::vector<std::wstring> asked = WhatCame(windows.Take(), jobs->TakeJobs(), ok);
        if (!asked.empty())
            SayParts(L"the framework's questions", asked);
        if (options.sheet) {
            windows.Begin(slug + L"-properties");
            const INT_PTR result = PageSheet::ShowPrinterProperties(*ui, nullptr, kDriverPages);
            std::vector<std::wstring> parts = WhatCame(windows.Take(), jobs->TakeJobs(), ok);
            parts.insert(parts.begin(), result < 0   ? L"could not be shown"
                                        : result > 0 ? L"applied"
                                                     : L"closed");
            SayParts(L"printer properties", parts);
            if (result < 0)
                ok = false;
        }
        if (!ok)
            rc = 1;
        std::wstring failed, refused;
        for (uint32_t action : options.actions) {
            const std::wstring title = L"action " + std::to_wstring(action) + L" (" +
                                       ui->PrinterActionName(action).str() + L")";
            if (!host.DAL_Printer_ActionFlag(ui, action)) {
                Say(title + L": not offered for this model");
                refused += L" " + std::to_wstring(action);
                continue;
            }
            windows.Begin(slug + L"-action" + std::to_wstring(action));
            const int logBefore = LogCount(*ui);
            const bool ran = host.DAL_Printer_ActionUI(ui, nullptr, action);
            if (!ReportAction(title, ran, *ui, logBefore, windows.Take(), jobs->TakeJobs()))
                failed += L" " + std::to_wstring(action);
        }
        if (!refused.empty())
            Say(L"not offered for this model:" + refused);
        if (!failed.empty())
            Say(L"failed:" + failed);
        if (!refused.empty() || !failed.empty())
            rc = 1;
        if (!windows.SaveFailed().empty()) {
            Say(L"ConfigHost: could not save " + windows.SaveFailed());
            rc = 1;
        }
    }
    if (ui)
        host.DAL_Printer_Close(ui);
    if (!installed)
        kestrion::RemovePrinter(name);
    return rc;
}
