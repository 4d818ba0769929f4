// extui: the configuration module's UI data object, behind every model context, printer
// instance and device-access handle. It owns the module's command stream, chooses the
// property pages, registers the property controls, performs the printer actions, answers the
// font-download and memory-location questions, hands out the printer file system, and runs
// the module's one worker thread, the ink-model check of CW-C printers.
//
// Threads: the framework's UI thread runs everything here, except the ink-model thread
// (CheckFirmwareInkModelThread), started by InitializePrinterInstance, which reads the
// model's registry, runs one silent query on the command stream and writes one registry byte.
//   - m_inkThread: written by the UI thread only (start-up hook, destructor).
//   - m_inkThreadRunning: set by the UI thread before the start, cleared by the thread at
//     its end, read by the destructor.
//   - m_stopEvent: set by the destructor; the thread's waits and its query end on it.
//   - m_streamLock (a Win32 mutex, so it may be taken again by its holder): held by the
//     thread over its whole query, and by the UI thread over every job and query of its own
//     (StreamGuard). Pages that write to the stream take a StreamGuard likewise (they see
//     the module only through PageServices). The UI
//     thread waits for it without limit: the thread's query ends within its time limit.
#pragma once

#include "PageServices.h"
#include "PrintTicketDialogPage.h"
#include "PropertyControlList.h"
#include "extstream.h"
#include "prtui.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

class Configuration;
class extmodel;

class extui : public prtui, public PageServices {
public:
    // Longest wait of the destructor for the ink-model thread.
    static constexpr DWORD kInkThreadWaitMs = 10000;
    // The thread starts its query this long after the start-up hook.
    static constexpr DWORD kInkThreadDelayMs = 50;
    static constexpr uint32_t kInkQueryTimeoutMs = 30000;
    // AddPages adds the stock and options pages only with this flag bit.
    static constexpr uint32_t kAddPagesDriverPages = 2;
    // RegisterPropertyControls' mode that also resets and validates the record.
    static constexpr uint32_t kRegisterResetRecord = 2;
    // Kind of the cache action SendCacheAction hands the stream.
    static constexpr uint16_t kCacheActionClearDrive = 4;

    extui();
    extui(const extui&) = delete;
    extui& operator=(const extui&) = delete;

    // --- the framework's 38 operations, in prtui's order ---------------------------------
    bool IsDirectThermalOnly() const override;
    bool SendHeatRateAdjustment(const HeatRateAdjustment& record) override;
    ~extui() override;
    void InitEx() override;
    bool SendMediaFeedConfiguration() override;
    void OnConfigurationChanged(uint32_t what) override;  // does nothing
    uint32_t AddPages(uint32_t flags, uint32_t reserved) override;
    FileSystem* GetPrinterFileSystem() override;
    void GetMemoryLocations(MemoryLocations& record) override;
    void InitializePrinterInstance() override;
    void FontDownload_GetSettings(FontDownloadSettings& settings) override;
    bool FontDownload_ValidateName(FontDownloadValidateParameters& parameters) override;
    void FontDownload_GetLocations(FontDownloadSettings& settings) override;
    bool FontDownload_ValidateParameters(FontDownloadValidateParameters& parameters) override;
    bool RefreshDownloadedFonts(prtpage* page) override;
    bool CanRefreshDownloadedFonts() const override;  // true
    void PrinterAction(prtpage* page, uint32_t action) override;
    uint32_t PrinterActionSupported(prtpage* page, uint32_t action) override;
    bool CanBrowsePrinterFiles() const override;  // true
    void InitConfigFunctions() override;
    void RegisterPropertyControls(uint32_t mode) override;

    // --- used by the printer actions and pages ---------------------------------------------
    // "! U1 setvar ..." on native ZPL models that ask for language initialisation.
    void SendLanguageSetvar();
    // A cache action of kind kCacheActionClearDrive with the code (a drive letter).
    void SendCacheAction(uint32_t code) override;
    // Picks the default optional font for the user's region; false when none is picked.
    bool SelectDefaultOptionalFont(OptionalFontInfo& info);
    // The longest file name of a downloaded font: 20 on Korrand ZPL, else 8.
    int32_t FontNameLimit() const;
    // Display text id of a memory location letter ("A", "B", "E", any other).
    static uint32_t MemoryLocationTextId(wchar_t letter);

    // --- PageServices ------------------------------------------------------------------
    extstream& GetCommandStream() override { return m_stream; }
    PropertyControlBlock& GetControls() override { return m_controls; }
    PrintTicketDialogPage& GetTicketDialogPage() override { return m_ticketDialogPage; }
    PrintPropertyControl_DriverObjects& GetDriverObjects() override { return m_driverObjects; }
    Configuration* GetConfiguration() const override { return m_configuration.get(); }
    extmodel* GetExtModel() const override;
    extconfig* GetRecord() const override;
    bool RunStreamJob(const OString& jobName,
                      const std::function<void(extstream&)>& build) override;
    // Whether the ink-model thread is still at work (tests and the destructor).
    bool IsInkThreadRunning() const { return m_inkThreadRunning.load(); }

private:
    void LockStream() override;
    void UnlockStream() override;
    static unsigned __stdcall CheckFirmwareInkModelThread(void* self);
    // The ink-model query on the command stream; false when the printer gives no usable reply.
    bool QueryInkModel(uint8_t& inkModel);
    // The registrations of the model's property controls (step 5 of RegisterPropertyControls).
    void RegisterModelControls(const extmodel& model);
    // The options the power-up and head-close controls show; false while they are not
    // registered.
    bool SelectedMediaFeedOptions(uint32_t& powerUp, uint32_t& headClose) const;
    // The trimmed name cut at its first "."; false when it is empty or longer than the limit.
    bool FontBaseName(const OString& name, OString& base) const;
    // Whether a font name may stand in the download commands (extstream::CheckObjectName).
    bool IsCommandSafeFontName(const OString& name) const;
    // Yes/No box over a page with a window before an action that erases printer memory;
    // true (go on) without a window.
    bool ConfirmErase(prtpage* page, uint32_t action, uint32_t textId);
    void RunJobAction(uint32_t action);
    void ConfigureEscLabelMedia(prtpage* page);
    void ShowRfidOptions(prtpage* page);
    void ApplySensorLevelDefaults();

    // 1. the command stream
    extstream m_stream;
    // 2. the ink-model thread
    HANDLE m_inkThread = nullptr;
    std::atomic<bool> m_inkThreadRunning{false};
    HANDLE m_stopEvent = nullptr;   // manual reset
    HANDLE m_streamLock = nullptr;  // mutex
    // 3. the control block
    PropertyControlBlock m_controls;
    // 4. and 5. the framework's page binding and driver objects
    PrintTicketDialogPage m_ticketDialogPage;
    PrintPropertyControl_DriverObjects m_driverObjects;
    // 6. the last ESC/Label configuration and ink-model replies
    std::unique_ptr<Configuration> m_configuration;
    bool m_configurationMade = false;
};
