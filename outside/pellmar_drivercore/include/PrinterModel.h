// PrinterModel: the model of one installed printer: its entry in the model database, the
// printer's registry and the framework's facts about it. Plug-ins subclass it (the ZPL
// extmodel) and register a creator under "<MODULE>:PrinterModel"; Create() builds the model
// through that creator and binds it to the database entry and the printer's registry.
//
// Framework facts read from the model database (section "Model" unless noted; plain keys):
//   "Manufacturer" (text)            GetManufacturerName
//   "ResolutionX"/"ResolutionY"      GetXResolution/GetYResolution (int, default 203)
//   "Resolutions" (list of ints)     GetResolutions (default: the Y resolution alone)
//   "Inkjet" (bool)                  IsInkjetPrinter
//   "StatusTotalCount" (bool)        HasStatusTotalCount
//   "RightTracked" (bool)            IsRightTracked
//   "MaxCopies" (int, 9999)          GetMaxCopies
//   "MaxExtendedCopies", "MaxSerializedQuantity" (int, 99999999)
//   "PaperWidthMin/Max", "PaperLengthMin/Max" (lengths with units)   Get...(microns)
//   "OptionalFonts" (bool)           SupportsOptionalFonts
//   "Argox.GuillotineCutter", "Argox.RotaryCutter" (bool); "Argox.CutterType.Default" (int 0),
//       overridden per printer by registry "Settings:Argox Cutter Type"
//   "RFID" (bool)                    HasRFID
//   section "RFID": "Capabilities", "EPCGen2Capabilities", "ISO15693Capabilities" (int)
//   "FontGroups" (see ModelDatabase.h) GetFontPropertyValue
// Connector-driver mode comes from the printer's PrinterInfo (IsConnectorDriver).
//
// Model questions never fail: a missing key or a value that cannot be coerced gives the
// default (ModelDatabase.h has the coercion rules).
#pragma once

#include "ModelDatabase.h"
#include "ORegistry.h"

#include <windows.h>

#include <cstddef>
#include <memory>

class ModelDatabase;

// What the framework knows about an installed printer when it asks for its model.
struct PELLMAR_CORE_API PrinterInfo {
    OString PrinterName;           // printer (queue) name: the registry's root; empty: no registry
    OString ModelName;             // entry of the model database
    OString PortName;              // e.g. "IP_10.0.0.5", "USB001"
    bool ConnectorDriver = false;  // the driver runs as a connector driver
    std::shared_ptr<const ModelDatabase> Database;  // null: the shipped database
    OString RegistryBase;                           // empty: ORegistry::kDefaultBase
};

// Real-time-clock capability record handed to the framework (byte layout fixed here).
struct ClockRange {
    int32_t Min;
    int32_t Max;
};
struct ClockCapabilities {
    uint32_t Size;            // 0
    uint32_t Features;        // 4
    uint32_t DateFormats;     // 8
    uint32_t TimeFormats;     // 12
    uint32_t Reserved0;       // 16
    uint16_t UpdateFlags;     // 20
    uint16_t Reserved1;       // 22
    uint32_t UpdateInterval;  // 24
    ClockRange Ranges[7];     // 28 .. 83
    uint32_t Granularity;     // 84
    uint32_t Reserved2[3];    // 88
    uint16_t Version;         // 100
    uint16_t Reserved3;       // 102
};
static_assert(sizeof(ClockCapabilities) == 104, "clock record layout");
static_assert(offsetof(ClockCapabilities, UpdateFlags) == 20, "clock record layout");
static_assert(offsetof(ClockCapabilities, UpdateInterval) == 24, "clock record layout");
static_assert(offsetof(ClockCapabilities, Ranges) == 28, "clock record layout");
static_assert(offsetof(ClockCapabilities, Granularity) == 84, "clock record layout");
static_assert(offsetof(ClockCapabilities, Version) == 100, "clock record layout");

// Dithering capability record: seven method flags, then the default method at byte 8.
struct DitherCapabilities {
    uint8_t Flags[7];       // 0: custom dithering allowed; 1..6 one flag per method
    uint8_t Reserved0;      // 7
    int32_t DefaultMethod;  // 8
    int32_t Reserved1;      // 12
};
static_assert(sizeof(DitherCapabilities) == 16, "dither record layout");
static_assert(offsetof(DitherCapabilities, DefaultMethod) == 8, "dither record layout");

class PELLMAR_CORE_API PrinterModel {
public:
    enum ModuleType { ModuleConfig = 0, ModulePrint = 1 };
    static const wchar_t* const kConfigModelKey;               // L"CONFIG_ZPL:PrinterModel"
    static const wchar_t* const kPrintModelKey;                // L"PRINT_ZPL:PrinterModel"
    static const wchar_t* const pFontRestrictionsNone;         // L""
    static const wchar_t* const pFontRestrictionsNoLowercase;  // L"NoLowercase"

    // Builds the module type's model through DriverFactory and binds it to info's database
    // entry and printer registry. Null when info is null, the module type is unknown, no
    // creator is registered or the database has no such model.
    static PrinterModel* Create(const PrinterInfo* info, int moduleType);
    // Destroys *model (through DeleteThis) and sets it to null; null pointers allowed.
    static void Destroy(PrinterModel** model);

    PrinterModel();
    virtual ~PrinterModel();
    // Models alive in this process (every module's), so a host can see none outlives its
    // destroy call.
    static long LiveCount();
    PrinterModel(const PrinterModel&) = delete;
    PrinterModel& operator=(const PrinterModel&) = delete;

    // Binds the model to a database entry and a registry (tests and Create); false, model
    // left unbound, when the database lacks the entry. Facts from info (ports, connector
    // mode) are copied when given.
    bool Bind(std::shared_ptr<const ModelDatabase> database, const OString& modelName,
              const PrinterRegistry& registry, const PrinterInfo* info = nullptr);
    bool IsBound() const { return m_database != nullptr; }

    // --- model database -------------------------------------------------------------
    bool GetPropertyBool(const OString& section, const OString& key, bool defaultValue) const;
    int32_t GetPropertyInt(const OString& section, const OString& key, int32_t defaultValue) const;
    OString GetPropertyString(const OString& section, const OString& key,
                              const OString& defaultValue) const;
    // Appends nothing when the key is missing; out is cleared first.
    void GetPropertyStringArray(const OString& section, const OString& key,
                                OStringArray& out) const;
    bool GetPropertyFlag(const OString& section, const OString& key, const OString& flag) const;
    bool HasProperty(const OString& section, const OString& key) const;
    const std::shared_ptr<const ModelDatabase>& GetDatabase() const { return m_database; }

    // --- identity and registry ---------------------------------------------------------
    const OString& GetModelName() const { return m_modelName; }
    const OString& GetPrinterName() const { return m_info.PrinterName; }
    const PrinterInfo& GetPrinterInfo() const { return m_info; }
    PrinterRegistry GetRegistry() const { return m_registry; }  // a copy

    // --- framework facts ---------------------------------------------------------------
    virtual OString GetManufacturerName() const;
    virtual int32_t GetXResolution() const;
    virtual int32_t GetYResolution() const;
    virtual void GetResolutions(std::vector<int32_t>& out) const;
    virtual bool IsInkjetPrinter() const;
    virtual bool HasStatusTotalCount() const;
    virtual bool IsRightTracked() const;
    virtual bool IsConnectorDriver() const;
    virtual int32_t GetMaxCopies() const;
    virtual int32_t GetMaxExtendedCopies() const;
    virtual int32_t GetMaxSerializedQuantity() const;
    virtual int32_t GetPaperWidthMin() const;  // microns
    virtual int32_t GetPaperWidthMax() const;
    virtual int32_t GetPaperLengthMin() const;
    virtual int32_t GetPaperLengthMax() const;
    virtual bool SupportsOptionalFonts() const;
    virtual OString GetFontPropertyValue(const OString& group, const OString& font,
                                         const OString& property) const;
    void SetExpansionFontGroups(const OStringArray& groups) { m_expansionFontGroups = groups; }
    const OStringArray& GetExpansionFontGroups() const { return m_expansionFontGroups; }

    virtual bool ArgoxSupportsGuillotineCutter() const;
    virtual bool ArgoxSupportsRotaryCutter() const;
    virtual int32_t ArgoxGetSelectedCutterType() const;
    bool ArgoxSetSelectedCutterType(int32_t type);

    virtual bool HasRFID() const;
    virtual uint32_t GetRFIDCapabilities() const;
    virtual uint32_t GetEPCGen2Capabilities() const;
    virtual uint32_t GetISO15693Capabilities() const;

    // --- operations a plug-in's model overrides -------------------------------------------
    // Font restriction text for a font (pFontRestrictionsNone here).
    virtual void GetFontRestrictions(OString& result, const OString& fontName) const;
    // Whether a port device suits this model (true here).
    virtual bool AcceptPortDevice(const OString& deviceId, const OString& deviceName) const;
    // Whether the printer speaks the Citizen protocol emulation (false here).
    virtual bool IsCPLZEmulation() const;
    // Fills the clock record; the base leaves it untouched (no clock).
    virtual void GetClockCapabilities(ClockCapabilities& caps) const;
    // Fills the dither record: flag 0 and method 1 on, default method 1.
    virtual void GetDitherCapabilities(DitherCapabilities& caps) const;
    // Command text that sets the printer's clock; empty here.
    virtual void GetSetClockCommand(OString& result, const SYSTEMTIME* time) const;
    // Destroys the object (delete this).
    virtual void DeleteThis();

private:
    std::shared_ptr<const ModelDatabase> m_database;
    OString m_modelName;
    PrinterInfo m_info;
    PrinterRegistry m_registry;
    OStringArray m_expansionFontGroups;
};
