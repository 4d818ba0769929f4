// The property-control framework: a control holds one setting of a printer, knows how to
// read it, offer its choices and commit it (the driver's subclasses say how), and shows in a
// dialog item through the page object. The factory makes the controls through the driver's
// creators (RegisterControl), owns them, and tells them the model, UI object, locale,
// registry and record; the driver-object block is what every control reaches them through.
//
// Framework rules the drivers rely on: a control is attached before it is initialised;
// Commit reaches Commit_Derived only after Initialize_Derived has run; UpdateControl (other)
// refreshes the other control, ResetControl (other) initialises it again. Values outside a
// range or measurement limits are fitted onto the nearer bound; a list value that is not
// among the items leaves the first item selected.
//
// Used on the UI thread that shows the pages; nothing here is locked.
#pragma once
#include "pellmar_configbase_api.h"

#include "ORegistry.h"
#include "OString.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class prtui;
class PrinterModel;
class ULocale;
class PrintPropertyControl;

// The controls that commit together: a page's refresh switches their commits off, so that
// what the page fills into its items is not committed back. The factory's group holds every
// control it made; pages reach it as their prtpage group.
class PELLMAR_CONFIGBASE_API PrintPropertyControlGroup {
public:
    PrintPropertyControlGroup() = default;
    PrintPropertyControlGroup(const PrintPropertyControlGroup&) = delete;
    PrintPropertyControlGroup& operator=(const PrintPropertyControlGroup&) = delete;
    ~PrintPropertyControlGroup();

    // A control belongs to one group at a time; adding it moves it here.
    void Add(PrintPropertyControl* control);
    void Remove(PrintPropertyControl* control);
    void Clear();
    const std::vector<PrintPropertyControl*>& GetControls() const { return m_controls; }

    void SetCommitsEnabled(bool enabled) { m_commitsEnabled = enabled; }
    bool AreCommitsEnabled() const { return m_commitsEnabled; }

    // Runs the delayed-configuration step of every control of the group that asks for it
    // (null group: nothing); window is the page the step may query through (may be null).
    static void InitializeDelayedFeatures(PrintPropertyControlGroup* group, HWND window);

private:
    std::vector<PrintPropertyControl*> m_controls;  // not owned
    bool m_commitsEnabled = true;
};

class PELLMAR_CONFIGBASE_API PrintPropertyControlFactory {
public:
    explicit PrintPropertyControlFactory(prtui* owner) : m_owner(owner) {}
    ~PrintPropertyControlFactory();
    PrintPropertyControlFactory(const PrintPropertyControlFactory&) = delete;
    PrintPropertyControlFactory& operator=(const PrintPropertyControlFactory&) = delete;

    PrinterModel* GetModel() const;
    prtui* GetPrtUi() const { return m_owner; }
    const ULocale* GetLocale() const;
    PrinterRegistry GetPrinterRegistry() const;
    void* GetConfig() const;
    void SetConfigurationType(int32_t type) { m_configurationType = type; }
    int32_t GetConfigurationType() const { return m_configurationType; }

    // Controls made through RegisterControl, in registration order; the factory owns them.
    // Adopted controls join the factory's group.
    void Adopt(PrintPropertyControl* control);
    const std::vector<std::unique_ptr<PrintPropertyControl>>& GetControls() const {
        return m_controls;
    }
    // Destroys every control (the entries that point at them are the owner's to clear).
    void DestroyControls();
    // Attaches every control to this factory's objects, then initialises each in order.
    void AttachControls();
    void InitializeControls();
    // Commits every control in order (commit type as for PrintPropertyControl::Commit).
    void CommitControls(int32_t commitType);
    PrintPropertyControlGroup& GetGroup() { return m_group; }

    // Points every control at another record (a sheet's working copy; null: the owner's own)
    // and answers the record they used before. The controls keep their values.
    void* RetargetControls(void* record);

private:
    prtui* m_owner;
    void* m_retargeted = nullptr;  // the record the controls use instead of the owner's
    int32_t m_configurationType = 0;
    PrintPropertyControlGroup m_group;  // before m_controls: the controls leave it as they go
    std::vector<std::unique_ptr<PrintPropertyControl>> m_controls;
};

class PELLMAR_CONFIGBASE_API PrintPropertyControl_DriverObjects {
public:
    void SetExtModel(PrinterModel* model) { m_model = model; }
    void SetPrtUi(prtui* ui) { m_ui = ui; }
    void SetLocale(const ULocale* locale) { m_locale = locale; }
    void SetRegistry(const PrinterRegistry& registry) { m_registry = registry; }
    void SetExtConfig(void* config) { m_config = config; }
    PrinterModel* GetExtModel() const { return m_model; }
    prtui* GetPrtUi() const { return m_ui; }
    const ULocale* GetLocale() const { return m_locale; }
    const PrinterRegistry& GetRegistry() const { return m_registry; }
    void* GetExtConfig() const { return m_config; }

private:
    PrinterModel* m_model = nullptr;
    prtui* m_ui = nullptr;
    const ULocale* m_locale = nullptr;
    PrinterRegistry m_registry;
    void* m_config = nullptr;
};

// What a control tells the framework about itself.
struct PrintPropertyControlConfig {
    enum : uint8_t { kFlagRegistry = 8 };          // value lives in the printer registry
    enum : uint8_t { kDelayedConfiguration = 1 };  // filled again by the delayed step
    std::string Key;                               // setting key
    OString Namespace;                             // "epson", "citizen" or empty
    uint32_t LabelId = 0;
    uint32_t GroupId = 0;
    uint8_t Flags = 0;
    uint8_t DelayedFlags = 0;
    int32_t Option = 0;
    OString Keyword;      // print-schema keyword
    std::string Aliases;  // comma-separated keys the setting is also known by
};

class PELLMAR_CONFIGBASE_API PrintPropertyControl {
public:
    // Commit types: an apply of a page, and the final commit when a sheet closes.
    enum CommitType : int32_t { kCommitApply = 1, kCommitFinal = 2 };

    PrintPropertyControl() = default;
    PrintPropertyControl(const PrintPropertyControl&) = delete;
    PrintPropertyControl& operator=(const PrintPropertyControl&) = delete;
    virtual ~PrintPropertyControl();

    // Runs Commit_Derived when the control has been initialised; false when it has not.
    bool Commit(int32_t commitType);
    bool Commit() { return Commit(kCommitApply); }
    virtual void GetControlConfiguration(PrintPropertyControlConfig& config);
    // Empties the control's choices (lists lose their items).
    virtual void Clear();
    // Fills the control's driver-object part from the factory.
    virtual void AttachDriverObjects(PrintPropertyControlFactory& factory);
    // Refresh of this control: enabled and visible state from its model and partners.
    virtual void UpdateControl();
    // Refreshes other (null: nothing).
    void UpdateControl(PrintPropertyControl* other);
    // Initialises this control again / other (null: nothing).
    void ResetControl();
    void ResetControl(PrintPropertyControl* other);
    // Initialize_Derived, then the delayed step when the configuration asks for it.
    void Initialize();
    bool IsInitialized() const { return m_initialized; }
    // The delayed-configuration step alone (a list that depends on what is stored elsewhere).
    void RunDelayedConfiguration() { Initialize_DelayedConfig(); }
    // The group the control commits with; null when it belongs to none.
    PrintPropertyControlGroup* GetGroup() const { return m_group; }

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // Label of the control's dialog item; empty until a control sets one (the page shows the
    // configuration's label id then).
    const OString& GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const OString& name) { m_displayName = name; }

    PrintPropertyControl_DriverObjects& GetDriverObjects() { return m_driverObjects; }
    const PrintPropertyControl_DriverObjects& GetDriverObjects() const { return m_driverObjects; }
    void* GetExtConfig() const { return m_driverObjects.GetExtConfig(); }
    PrinterModel* GetModel() const { return m_driverObjects.GetExtModel(); }
    const ULocale* GetLocale() const { return m_driverObjects.GetLocale(); }

protected:
    virtual void Initialize_Derived();
    virtual void Initialize_DelayedConfig();
    virtual void Commit_Derived(int32_t commitType);

private:
    friend class PrintPropertyControlGroup;
    PrintPropertyControl_DriverObjects m_driverObjects;
    PrintPropertyControlGroup* m_group = nullptr;
    bool m_initialized = false;
    bool m_enabled = true;
    bool m_visible = true;
    OString m_displayName;
};

// A list of choices: each item a 32-bit value with a display text and a bag of named
// properties, and the selected item. Every change of the items takes a new revision number,
// unique in the process, so that a dialog list knows whether it still shows these items.
class PELLMAR_CONFIGBASE_API PrintPropertyOptionList {
public:
    struct Item {
        int32_t Value;
        OString Text;
        std::map<OString, OString> Properties;
    };

    // Appends an item (the first item becomes the selection); answers its position.
    int AddOption(int32_t value, const OString& text);
    void ClearOptions();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const Item& GetItem(int index) const { return m_items.at(index); }
    void SetItemProperty(int index, const OString& name, const OString& value);
    // Selects the item with that value; another value selects the first item.
    void SetSelectedOption(int32_t value);
    // The selected item's value; 0 for an empty list.
    int32_t GetSelectedOption() const;
    bool HasSelection() const { return m_selected >= 0; }
    int GetSelectedIndex() const { return m_selected; }
    // Whether an item has that value.
    bool ValidateSelectionValue(int32_t value) const;
    // Changes with every change of the items (not of the selection); never 0.
    uint32_t GetRevision() const { return m_revision; }

private:
    void Revise();

    std::vector<Item> m_items;
    int m_selected = -1;
    uint32_t m_revision = NextRevision();
    static uint32_t NextRevision();
};

namespace Pellmar {
namespace PrintTicketLib {

// A number with limits, a default and a step; values are fitted onto the nearer bound.
template <typename T>
class PrintTicketRange_Base {
public:
    void SetMinimum(T value) { m_minimum = value; }
    void SetMaximum(T value) { m_maximum = value; }
    void SetDefault(T value) { m_default = value; }
    void SetStep(T value) { m_step = value; }
    void SetCurrentValue(T value) {
        m_current = value < m_minimum ? m_minimum : (value > m_maximum ? m_maximum : value);
    }
    T GetMinimum() const { return m_minimum; }
    T GetMaximum() const { return m_maximum; }
    T GetDefault() const { return m_default; }
    T GetStep() const { return m_step; }
    T GetCurrentValue() const { return m_current; }

private:
    T m_minimum = 0;
    T m_maximum = 0;
    T m_default = 0;
    T m_step = 1;
    T m_current = 0;
};

// A length in an internal measurement type (dots at a resolution, or microns) with limits
// that may be given in either type; values are fitted onto the nearer limit.
class PELLMAR_CONFIGBASE_API PrintTicketMeasurement {
public:
    enum MeasurementType : int32_t { kDots = 1, kMicrons = 2 };

    void SetInternalMeasurementType(int32_t type) { m_type = type; }
    int32_t GetInternalMeasurementType() const { return m_type; }
    void SetResolution(int32_t dotsPerInch) { m_resolution = dotsPerInch; }
    int32_t GetResolution() const { return m_resolution; }
    // Limits in the given type, kept in the internal type.
    void SetMinimum(int32_t value, int32_t type);
    void SetMaximum(int32_t value, int32_t type);
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    // Back to no limits.
    void ResetLimits() {
        m_minimum = INT32_MIN;
        m_maximum = INT32_MAX;
    }
    // The value in the internal type.
    void SetCurrentValue(int32_t value);
    int32_t GetCurrentValueAsInt() const { return m_current; }
    // The value in microns whatever the internal type (dialogs show lengths in millimetres).
    int32_t GetCurrentMicrons() const;
    void SetCurrentMicrons(int32_t microns);

private:
    // A length from one measurement type into another.
    int32_t Convert(int32_t value, int32_t from, int32_t to) const;

    int32_t m_type = kMicrons;
    int32_t m_resolution = 203;
    int32_t m_minimum = INT32_MIN;  // no limits until set
    int32_t m_maximum = INT32_MAX;
    int32_t m_current = 0;
};

}  // namespace PrintTicketLib
}  // namespace Pellmar

class PELLMAR_CONFIGBASE_API PrintPropertyControl_CheckBox : public PrintPropertyControl {
public:
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked) { m_checked = checked; }

private:
    bool m_checked = false;
};

class PELLMAR_CONFIGBASE_API PrintPropertyControl_OptionListBase : public PrintPropertyControl {
public:
    void Clear() override { m_options.ClearOptions(); }
    int AddOption(int32_t value, const OString& text) { return m_options.AddOption(value, text); }
    void SetSelectedOption(int32_t value) { m_options.SetSelectedOption(value); }
    int32_t GetSelectedOption() const { return m_options.GetSelectedOption(); }
    PrintPropertyOptionList& GetOptions() { return m_options; }
    const PrintPropertyOptionList& GetOptions() const { return m_options; }

private:
    PrintPropertyOptionList m_options;
};

class PELLMAR_CONFIGBASE_API PrintPropertyControl_Radio
    : public PrintPropertyControl_OptionListBase {};

class PELLMAR_CONFIGBASE_API PrintPropertyControl_DropList
    : public PrintPropertyControl_OptionListBase {
public:
    // The items' "NativeVal" properties become the values print tickets carry.
    void ConfigureValueTranslationProperties() { m_translatesValues = true; }
    bool TranslatesValues() const { return m_translatesValues; }

private:
    bool m_translatesValues = false;
};

class PELLMAR_CONFIGBASE_API PrintPropertyControl_Range
    : public PrintPropertyControl,
      public Pellmar::PrintTicketLib::PrintTicketRange_Base<int> {};

class PELLMAR_CONFIGBASE_API PrintPropertyControl_MeasurementBox
    : public PrintPropertyControl,
      public Pellmar::PrintTicketLib::PrintTicketMeasurement {
public:
    // Clearing a box drops its limits.
    void Clear() override { ResetLimits(); }
};

// Registration of a driver's controls with the factory: the creator makes the control, the
// factory adopts it and the entry points at it. One overload per kind of control.
class PELLMAR_CONFIGBASE_API PrintPropertyControlGroup_Bindings {
public:
    using Listener = std::function<void(PrintPropertyControl& control)>;

    static bool RegisterControl(PrintPropertyControlFactory* factory,
                                PrintPropertyControl_CheckBox** entry,
                                PrintPropertyControl_CheckBox* (*creator)(), bool delayed);
    static bool RegisterControl(PrintPropertyControlFactory* factory,
                                PrintPropertyControl_Radio** entry,
                                PrintPropertyControl_Radio* (*creator)(), bool delayed);
    static bool RegisterControl(PrintPropertyControlFactory* factory,
                                PrintPropertyControl_Range** entry,
                                PrintPropertyControl_Range* (*creator)(), bool delayed);
    static bool RegisterControl(PrintPropertyControlFactory* factory,
                                PrintPropertyControl_DropList** entry,
                                PrintPropertyControl_DropList* (*creator)(), bool delayed);
    static bool RegisterControl(PrintPropertyControlFactory* factory,
                                PrintPropertyControl_MeasurementBox** entry,
                                PrintPropertyControl_MeasurementBox* (*creator)(), bool delayed);

    // Told every control registered, in order (test and diagnostics hook; empty: none).
    static void SetListener(const Listener& listener);
};

// Hexadecimal text of a character code: "0x" and two digits ("0x5E" for 94).
PELLMAR_CONFIGBASE_API OString FormatHex(uint32_t code);

// The codes below 32 and 127, with their ASCII names ("NUL" ... "US", "DEL").
class PELLMAR_CONFIGBASE_API ControlCharacters {
public:
    static bool IsControlCharacter(uint32_t code);
    // The name of a control character; empty for other codes.
    static OString ToName(uint32_t code);
};
