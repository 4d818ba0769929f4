// ConfigHost: the configuration module as a person meets it. Spools a printer of a model on
// a port, opens a UI object for it through device access, asks it what the framework asks
// before a download or a file browse (memory locations, font-download rules, the downloaded
// fonts, the printer's drives), then shows its printer-properties sheet and each dialog
// action asked for. With --shots, every window that opens is saved as a bitmap (each tab of
// a sheet) and closed; without, the windows stay until the user closes them. Exit code 0 when
// the sheet, every action asked for and every saved window could be shown.
//   ConfigHost.exe [--module DLL] [--model NAME] [--port HOST:PORT] [--no-sheet]
//                  [--action N]... [--shots FOLDER]
#include "ConfigModuleHost.h"

#include "dialog_driver.h"

#include "FileSystem.h"
#include "KestrionSpool.h"
#include "PageSheet.h"
#include "prtpage.h"
#include "prtui.h"

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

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
// Time a window gets to draw before it is saved.
const DWORD kSettleMs = 600;
const DWORD kErrorPrinterExists = 1802;

struct Options {
    std::wstring module = L"Pellmar_ConfigModule_ZPL.dll";
    std::wstring model = kDefaultModel;
    std::wstring port = kDefaultPort;
    bool sheet = true;
    std::vector<uint32_t> actions;
    std::wstring shots;  // empty: the windows stay open
};

void Say(const std::wstring& line) {
    std::printf("%s\n", OString(line).ToUtf8().c_str());
    std::fflush(stdout);
}

// --- saving windows -------------------------------------------------------------------------

// Written by the main thread before the windows of a step open, read by the watcher's
// handlers while they are open.
std::wstring g_shots;
std::wstring g_shotName;  // the name of what is shown now
int g_boxes = 0;
bool g_shotFailed = false;

// The window as the screen shows it, as a 24-bit bitmap file.
bool SaveWindow(HWND window, const std::wstring& path) {
    RECT r = {};
    GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bitmap && bits;
    if (ok) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
        GdiFlush();
        SelectObject(memory, old);
    }
    if (ok) {
        const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
        const DWORD size = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof(file) + sizeof(BITMAPINFOHEADER);
        file.bfSize = file.bfOffBits + size;
        HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ok = out != INVALID_HANDLE_VALUE &&
             WriteFile(out, &file, sizeof(file), &written, nullptr) &&
             WriteFile(out, &info.bmiHeader, sizeof(BITMAPINFOHEADER), &written, nullptr) &&
             WriteFile(out, bits, size, &written, nullptr) && written == size;
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Say((ok ? L"saved " : L"could not save ") + path);
    g_shotFailed = g_shotFailed || !ok;
    return ok;
}

// A window the dialog driver's watcher met, saved once it had time to draw (each tab of a
// sheet), then closed. Runs on a handler thread of the watcher; the main thread's modal loop
// draws the window meanwhile.
int SaveAndClose(HWND window) {
    Sleep(kSettleMs);
    if (!IsWindow(window))
        return 0;
    const std::wstring base = g_shots + L"\\" + g_shotName;
    if (dialogdriver::IsSheet(window)) {
        const int count = dialogdriver::SheetTabCount(window);
        for (int i = 0; i < count; ++i) {
            dialogdriver::SheetTab(window, i);
            Sleep(kSettleMs);
            SaveWindow(window, base + L"-page" + std::to_wstring(i + 1) + L".bmp");
        }
        PostMessageW(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        return 0;
    }
    const bool box = !dialogdriver::MessageBoxText(window).empty();
    SaveWindow(window,
               box ? base + L"-box" + std::to_wstring(++g_boxes) + L".bmp" : base + L".bmp");
    return IDCANCEL;
}

// --- what the framework asks ---------------------------------------------------------------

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
        Say(L"printer drives: " + (result == FS_OK ? std::to_wstring(drives.size()) + L" found"
                                                   : L"none, the printer did not answer"));
    }
}

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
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
        else if (arg == L"--action" && hasValue) {
            wchar_t* end = nullptr;
            const unsigned long action = std::wcstoul(argv[++i], &end, 10);
            if (!end || *end || action > 0xFFFF)
                return false;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: ConfigHost [--module DLL] [--model NAME] [--port HOST:PORT] "
                             "[--no-sheet] [--action N]... [--shots FOLDER]\n");
        return 2;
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
    prtui* ui = host.DAL_Printer_Open(&info);
    int rc = 0;
    if (!ui || !ui->GetModel()) {
        std::fprintf(stderr, "ConfigHost: no model \"%s\"\n",
                     OString(options.model).ToUtf8().c_str());
        rc = 1;
    } else {
        Say(L"printer \"" + name + L"\"");
        // Every window of this thread, the roots too, saved and closed.
        std::unique_ptr<dialogdriver::Script> watcher;
        if (!options.shots.empty()) {
            g_shots = options.shots;
            CreateDirectoryW(g_shots.c_str(), nullptr);
            watcher = std::make_unique<dialogdriver::Script>(GetCurrentThreadId());
            watcher->Roots().AnyWindow(&SaveAndClose);
        }
        const std::wstring slug = Slug(options.model);
        g_shotName = slug + L"-questions";
        AskTheFrameworksQuestions(*ui);
        if (options.sheet) {
            g_shotName = slug + L"-properties";
            const INT_PTR result = PageSheet::ShowPrinterProperties(*ui, nullptr, kDriverPages);
            Say(L"printer properties: " + std::wstring(result < 0   ? L"could not be shown"
                                                       : result > 0 ? L"applied"
                                                                    : L"closed"));
            if (result < 0)
                rc = 1;
        }
        for (uint32_t action : options.actions) {
            g_shotName = slug + L"-action" + std::to_wstring(action);
            g_boxes = 0;
            if (!host.DAL_Printer_ActionFlag(ui, action)) {
                Say(L"action " + std::to_wstring(action) + L": not offered for this model");
                rc = 1;
                continue;
            }
            const bool ran = host.DAL_Printer_ActionUI(ui, nullptr, action);
            Say(L"action " + std::to_wstring(action) + (ran ? L": shown" : L": not shown"));
            if (!ran)
                rc = 1;
        }
        watcher.reset();
        if (g_shotFailed)
            rc = 1;
    }
    if (ui)
        host.DAL_Printer_Close(ui);
    if (!installed)
        kestrion::RemovePrinter(name);
    return rc;
}
