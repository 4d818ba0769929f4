// prtui: the framework's UI data object of one printer, which a driver subclasses. The
// framework builds it through the driver's exports, binds it to a printer (init, then
// InitEx) and asks it through its 38 virtual operations for pages, printer actions,
// font-download rules, memory locations and the printer's file system.
//
// What it holds for the driver (members a driver's subclass uses): the locale, the printer
// model (made by PrinterModel::Create(info, module type 0), owned), the stream pointer the
// framework writes through (not owned), the file system (owned), the spooler interface of the
// printer's port (owned), the table of configuration callbacks the driver publishes (owned;
// the driver's InitConfigFunctions allocates it with new), the driver configuration record made through that table (owned), the property-control
// factory and the configuration type.
//
// Used on the framework's UI thread; a driver's own worker thread may read the model and the
// registry (which open their keys per call) but nothing else here.
#pragma once
#include "pellmar_configbase_api.h"

#include "DownloadedFontManager.h"
#include "OEventLog.h"
#include "OString.h"
#include "OptionalFontManager.h"
#include "PrintPropertyControl.h"
#include "PrinterModel.h"
#include "RFIDSettings.h"
#include "UControl.h"
#include "ULocale.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class prtpage;
class prtstream;
class FileSystem;
class SpoolerInterface;

// The driver's configuration callbacks, in the order drivers hand them out.
struct DriverConfigCallbacks {
    void* (*Create)(const PrinterModel* model, const void* copyFrom);
    void (*Free)(void* record);
    void (*Reset)(void* record, const PrinterModel* model);
    void (*Validate)(void* record, const PrinterModel* model);
    uint32_t (*GetSize)();
};

// Memory locations the framework offers for caching and temporary storage.
struct MemoryLocations {
    int32_t Values[5] = {};
    OStringArray CacheTexts;
    OStringArray StorageTexts;
    std::vector<int32_t> CacheLetters;
    std::vector<int32_t> StorageLetters;
};

// Where downloaded fonts may go and how their names must look.
struct FontDownloadSettings {
    uint8_t Flags = 0;
    int32_t MaxNameLength = 0;
    wchar_t DefaultLocation = 0;
    std::vector<wchar_t> Locations;
    OStringArray LocationTexts;
};

// One font download to check: kind and location in, name and path in and out, messages out.
struct FontDownloadValidateParameters {
    enum : uint32_t { KindTrueType = 1 };
    uint32_t FontKind = 0;
    wchar_t Location = 0;
    OString FileName;
    OString FullPath;
    OString Message;
    OString SecondMessage;
};

// The framework heat-rate dialog's record: direct-thermal hot and cold, thermal-transfer hot
// and cold, as edit controls and as numbers, and the name of the media setting.
struct HeatRateAdjustment {
    enum : int { DirectThermalHot, DirectThermalCold, ThermalTransferHot, ThermalTransferCold };
    UEdit Edits[4];
    OString Name;
    int32_t Values[4] = {};
};

class PELLMAR_CONFIGBASE_API prtui {
public:
    // A page the driver added: its template name and dialog procedure.
    struct PageEntry {
        OString Template;
        DLGPROC Procedure;
    };

    // RegisterPropertyControls' mode for a printer's configuration (record reset first).
    enum : uint32_t { RegisterModeConfiguration = 2 };

    prtui();
    prtui(const prtui&) = delete;
    // UI objects alive in this process (every driver's), so a host can see none outlives
    // its destroy call.
    static long LiveCount();
    prtui& operator=(const prtui&) = delete;

    // Binds this object to one printer: keeps info, builds the model (module type 0), takes
    // its registry, asks the driver for its configuration callbacks and makes the record
    // through them. devmode and flags are the framework's (kept, unused here). False, with
    // a line in the UI log, when no model can be built. A second call rebinds.
    bool init(const PrinterInfo* info, const DEVMODEW* devmode, uint32_t flags,
              int32_t configurationType);

    // --- the 38 virtual operations, in the framework's order ------------------------------
    virtual bool IsDirectThermalOnly() const;
    virtual bool SendHeatRateAdjustment(const HeatRateAdjustment& record);
    virtual ~prtui();
    virtual void InitEx();
    virtual bool RunTicketCommand_Derived(const OString& command);
    virtual bool SendMediaFeedConfiguration();
    virtual bool LoadOnlineConfiguration();
    virtual void OnConfigurationChanged(uint32_t what);
    virtual bool RunPrintTicketMetadataQuery(const OString& query, OString& result);
    virtual bool IsPrintTicketStockAllowed(const OString& stock) const;
    virtual uint32_t AddPages(uint32_t flags, uint32_t reserved);
    virtual FileSystem* GetNativeFileSystem();
    virtual FileSystem* GetPrinterFileSystem();
    virtual int32_t GetRealCacheLocationID(int32_t location) const;
    virtual void GetMemoryLocations(MemoryLocations& record);
    virtual bool DeviceDitherSetup(DitherCapabilities& caps);
    virtual bool ValidateLocationForCaching(int32_t location) const;
    virtual bool ValidateLocationForTemporaryStorage(int32_t location) const;
    virtual void InitializePrinterInstance();
    virtual void OnFontDownloadEvent(uint32_t event);
    virtual void FontDownload_GetSettings(FontDownloadSettings& settings);
    virtual bool FontDownload_ValidateName(FontDownloadValidateParameters& parameters);
    virtual uint32_t FontDownload_GetNextID();
    virtual void FontDownload_GetLocations(FontDownloadSettings& settings);
    virtual bool FontDownload_ValidateParameters(FontDownloadValidateParameters& parameters);
    virtual bool RefreshDownloadedFonts(prtpage* page);
    virtual bool CanRefreshDownloadedFonts() const;
    virtual void PrinterAction(prtpage* page, uint32_t action);
    virtual uint32_t PrinterActionSupported(prtpage* page, uint32_t action);
    virtual OString PrinterActionName(uint32_t action);
    virtual uint32_t GetCardRibbonNameId(const OString& ribbon) const;
    virtual bool CanBrowsePrinterFiles() const;
    virtual bool ValidatePrinterResolutions(std::vector<int32_t>& resolutions);
    virtual void OnStockSelectionChanged(const OString& stock);
    virtual void OnSendFileToPrinterBegin(const OString& path);
    virtual void OnSendFileToPrinterEnd(const OString& path, bool sent);
    virtual void InitConfigFunctions();
    virtual void RegisterPropertyControls(uint32_t mode);

    // --- services for the driver and its pages ---------------------------------------------
    // Records a page; false for an empty template name or no procedure.
    bool AddPage(const OString& templateName, DLGPROC procedure);
    const std::vector<PageEntry>& GetPages() const { return m_pages; }
    OString GetString(uint32_t id) const { return m_locale.GetString(id); }
    // The printer's port answers queries (an address on the network, or a sink that can).
    bool IsPortReadable() const;
    // IsPortReadable; when not, logs and shows why over the page (reason: empty for the
    // framework's own text).
    bool ValidatePortReadable(prtpage* page, const OString& reason);
    // Whether the user may only look, not change the printer.
    bool IsRestricted() const { return m_restricted; }
    void SetRestricted(bool restricted) { m_restricted = restricted; }
    OEventLog* GetPrtUILog() { return &m_uiLog; }
    OptionalFontManager& GetOptionalFontManager() { return m_optionalFonts; }
    DownloadedFontManager& GetDownloadedFontManager() { return m_downloadedFonts; }
    // Named values that live while a dialog needs them.
    void SetUserData(const OString& name, uintptr_t value);
    bool GetUserData(const OString& name, uintptr_t& value) const;
    bool RemoveUserData(const OString& name);

    // The printer's RFID encoding settings, loaded from its registry by init; the RFID pages
    // edit them and store them with RFIDSettings::Save.
    RFIDSettings& GetRFIDSettings() { return m_rfidSettings; }
    const PrinterInfo& GetPrinterInfo() const { return m_printerInfo; }
    PrinterModel* GetModel() const { return m_model; }
    PrinterRegistry GetPrinterRegistry() const { return m_registry; }
    prtstream* GetStream() const { return m_stream; }
    SpoolerInterface* GetSpoolerInterface() const { return m_spoolerInterface; }
    const ULocale& GetLocale() const { return m_locale; }
    void* GetConfig() const { return m_config; }
    // The driver's configuration callbacks (null until InitConfigFunctions published them).
    const DriverConfigCallbacks* GetConfigFunctions() const { return m_configFunctions; }
    int32_t GetConfigurationType() const { return m_configurationType; }
    PrintPropertyControlFactory& GetPropertyControlFactory() { return m_controlFactory; }
    // Whether InitEx has run (the framework calls it once after init).
    bool IsInitExDone() const { return m_initExDone != 0; }
    // Where the port's jobs and queries go in place of the port itself (not owned; null:
    // the port). The framework's test harness and remote sessions hand one in.
    void SetPortSink(SpoolerInterface* sink) { m_portSink = sink; }
    SpoolerInterface* GetPortSink() const { return m_portSink; }

protected:
    ULocale m_locale;
    PrinterModel* m_model = nullptr;
    prtstream* m_stream = nullptr;
    FileSystem* m_fileSystem = nullptr;
    SpoolerInterface* m_spoolerInterface = nullptr;
    DriverConfigCallbacks* m_configFunctions = nullptr;
    PrintPropertyControlFactory m_controlFactory;
    int32_t m_configurationType = 0;
    uint8_t m_initExDone = 0;

private:
    void ReleasePrinter();

    PrinterInfo m_printerInfo;
    PrinterRegistry m_registry;
    RFIDSettings m_rfidSettings;
    void* m_config = nullptr;
    OEventLog m_uiLog;
    OptionalFontManager m_optionalFonts;
    DownloadedFontManager m_downloadedFonts;
    std::vector<PageEntry> m_pages;
    std::map<std::wstring, uintptr_t> m_userData;
    bool m_restricted = false;
    SpoolerInterface* m_portSink = nullptr;
};
