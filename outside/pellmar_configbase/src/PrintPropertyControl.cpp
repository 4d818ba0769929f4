// The property-control family: the factory that owns the controls, the control base and its
// kinds, registration, and the texts the framework makes for drivers' lists.
#include "PrintPropertyControl.h"

#include "MathUtility.h"
#include "prtui.h"

#include <algorithm>
#include <atomic>
#include <cwchar>

// --- group ------------------------------------------------------------------------------------

PrintPropertyControlGroup::~PrintPropertyControlGroup() {
    // Controls may outlive the group; without this their destructors would call Remove on a group
    // that is gone.
    Clear();
}

void PrintPropertyControlGroup::Add(PrintPropertyControl* control) {
    // A control belongs to at most one group. Adding it again to its own group keeps its place,
    // while one from another group is moved.
    if (!control || control->m_group == this)
        return;
    if (control->m_group)
        control->m_group->Remove(control);
    m_controls.push_back(control);
    control->m_group = this;
}

void PrintPropertyControlGroup::Remove(PrintPropertyControl* control) {
    auto found = std::find(m_controls.begin(), m_controls.end(), control);
    // A control that is not listed here keeps its m_group, which may point to another group.
    if (found == m_controls.end())
        return;
    m_controls.erase(found);
    control->m_group = nullptr;
}

void PrintPropertyControlGroup::Clear() {
    // The group does not own its controls: it cuts the links both ways and deletes nothing.
    for (PrintPropertyControl* control : m_controls)
        control->m_group = nullptr;
    m_controls.clear();
}

void PrintPropertyControlGroup::InitializeDelayedFeatures(PrintPropertyControlGroup* group,
                                                          HWND /*window*/) {
    if (!group)
        return;
    for (PrintPropertyControl* control : group->m_controls) {
        // Made anew for each control, since the base GetControlConfiguration writes nothing and
        // values from the previous control would carry over.
        PrintPropertyControlConfig config;
        control->GetControlConfiguration(config);
        if (control->IsInitialized() &&
            config.DelayedFlags == PrintPropertyControlConfig::kDelayedConfiguration)
            control->RunDelayedConfiguration();
    }
}

// --- factory ----------------------------------------------------------------------------------

PrintPropertyControlFactory::~PrintPropertyControlFactory() = default;

PrinterModel* PrintPropertyControlFactory::GetModel() const {
    return m_owner->GetModel();
}
const ULocale* PrintPropertyControlFactory::GetLocale() const {
    return &m_owner->GetLocale();
}
PrinterRegistry PrintPropertyControlFactory::GetPrinterRegistry() const {
    return m_owner->GetPrinterRegistry();
}
void* PrintPropertyControlFactory::GetConfig() const {
    return m_retargeted ? m_retargeted : m_owner->GetConfig();
}

void PrintPropertyControlFactory::Adopt(PrintPropertyControl* control) {
    // The factory owns the control from here on; the group only points to it.
    m_controls.emplace_back(control);
    m_group.Add(control);
}

void PrintPropertyControlFactory::DestroyControls() {
    // Emptying the group first clears each m_group, so the destructors run by the next line do not
    // search the group one by one.
    m_group.Clear();
    m_controls.clear();
}

void* PrintPropertyControlFactory::RetargetControls(void* record) {
    void* before = GetConfig();
    // The owner's own record is stored as null, so GetConfig follows the owner again, even if its
    // record is later a different one.
    m_retargeted = record == m_owner->GetConfig() ? nullptr : record;
    // Each control's driver objects keep their own pointer to the record and must be moved too.
    // Values already loaded do not change until the control is initialized again.
    for (auto& control : m_controls)
        control->GetDriverObjects().SetExtConfig(GetConfig());
    return before;
}

void PrintPropertyControlFactory::AttachControls() {
    for (auto& control : m_controls)
        control->AttachDriverObjects(*this);
}

void PrintPropertyControlFactory::InitializeControls() {
    for (auto& control : m_controls)
        control->Initialize();
}

void PrintPropertyControlFactory::CommitControls(int32_t commitType) {
    for (auto& control : m_controls)
        control->Commit(commitType);
}

// --- control base -----------------------------------------------------------------------------

PrintPropertyControl::~PrintPropertyControl() {
    // Keeps the group from holding a dangling pointer. After the group's Clear the pointer is null
    // and there is nothing to do.
    if (m_group)
        m_group->Remove(this);
}

bool PrintPropertyControl::Commit(int32_t commitType) {
    // Before Initialize the control has loaded nothing from the record, so a commit could
    // overwrite it with values nobody chose.
    if (!m_initialized)
        return false;
    Commit_Derived(commitType);
    return true;
}

void PrintPropertyControl::GetControlConfiguration(PrintPropertyControlConfig&) {}
void PrintPropertyControl::Clear() {}

void PrintPropertyControl::AttachDriverObjects(PrintPropertyControlFactory& factory) {
    // These pointers are taken once. RetargetControls later renews only the record, so the other
    // objects must stay valid while the control uses them.
    m_driverObjects.SetExtConfig(factory.GetConfig());
    m_driverObjects.SetExtModel(factory.GetModel());
    m_driverObjects.SetPrtUi(factory.GetPrtUi());
    m_driverObjects.SetLocale(factory.GetLocale());
    m_driverObjects.SetRegistry(factory.GetPrinterRegistry());
}

void PrintPropertyControl::UpdateControl() {}

void PrintPropertyControl::UpdateControl(PrintPropertyControl* other) {
    if (other)
        other->UpdateControl();
}

void PrintPropertyControl::ResetControl() {
    Initialize();
}

void PrintPropertyControl::ResetControl(PrintPropertyControl* other) {
    if (other)
        other->ResetControl();
}

void PrintPropertyControl::Initialize() {
    Initialize_Derived();
    // Set before the delayed step, so code run from there already finds the control initialized
    // and can commit it. The configuration is asked for after Initialize_Derived and may therefore
    // depend on what that loaded.
    m_initialized = true;
    PrintPropertyControlConfig config;
    GetControlConfiguration(config);
    if (config.DelayedFlags == PrintPropertyControlConfig::kDelayedConfiguration)
        Initialize_DelayedConfig();
}

void PrintPropertyControl::Initialize_Derived() {}
void PrintPropertyControl::Initialize_DelayedConfig() {}
void PrintPropertyControl::Commit_Derived(int32_t) {}

// --- option list ------------------------------------------------------------------------------

uint32_t PrintPropertyOptionList::NextRevision() {
    // One counter serves all lists, so a revision tells apart two different lists as well as two
    // states of one list. It is atomic, so lists changed on different threads do not draw the same
    // number.
    static std::atomic<uint32_t> s_last{0};
    uint32_t next = ++s_last;
    // After 4294967295 the counter wraps to 0, and the second step makes it 1.
    if (next == 0)  // 0 stands for "filled from no list"
        next = ++s_last;
    return next;
}

void PrintPropertyOptionList::Revise() {
    m_revision = NextRevision();
}

int PrintPropertyOptionList::AddOption(int32_t value, const OString& text) {
    Revise();
    m_items.push_back(Item{value, text, {}});
    // The first option added becomes the selection when there is none. The index returned below is
    // the one SetItemProperty takes.
    if (m_selected < 0)
        m_selected = 0;
    return GetCount() - 1;
}

void PrintPropertyOptionList::ClearOptions() {
    Revise();
    m_items.clear();
    m_selected = -1;
}

void PrintPropertyOptionList::SetItemProperty(int index, const OString& name,
                                              const OString& value) {
    // at() throws for an index out of range, before the revision changes.
    m_items.at(index).Properties[name] = value;
    Revise();
}

void PrintPropertyOptionList::SetSelectedOption(int32_t value) {
    // The first match wins among equal values, and an unknown value falls back to the first
    // option. The revision stays as it is, because the options themselves have not changed.
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[i].Value == value) {
            m_selected = i;
            return;
        }
    }
    m_selected = m_items.empty() ? -1 : 0;
}

int32_t PrintPropertyOptionList::GetSelectedOption() const {
    // An empty list also gives 0, which an option may have as its real value;
    // ValidateSelectionValue tells the two apart.
    return m_selected < 0 ? 0 : m_items[m_selected].Value;
}

bool PrintPropertyOptionList::ValidateSelectionValue(int32_t value) const {
    for (const Item& item : m_items) {
        if (item.Value == value)
            return true;
    }
    return false;
}

// --- measurement ------------------------------------------------------------------------------

namespace Pellmar {
namespace PrintTicketLib {

int32_t PrintTicketMeasurement::Convert(int32_t value, int32_t from, int32_t to) const {
    // Without a positive resolution the value comes back unconverted, which also keeps zero from
    // being the divisor.
    if (from == to || m_resolution <= 0)
        return value;
    const int32_t micronsPerInch = 25400;
    // At 600 dots per inch, 300 dots are 300 * 25400 / 600 = 12700 microns, and 12700 microns are
    // 300 dots again. A type other than kDots is taken as microns.
    return from == kDots ? MathUtility::MulDivS(value, micronsPerInch, m_resolution)
                         : MathUtility::MulDivS(value, m_resolution, micronsPerInch);
}

void PrintTicketMeasurement::SetMinimum(int32_t value, int32_t type) {
    // Converted with the m_type and m_resolution of this moment, so both must be set beforehand.
    // The current value is not clamped again when a limit moves.
    m_minimum = Convert(value, type, m_type);
}

void PrintTicketMeasurement::SetMaximum(int32_t value, int32_t type) {
    m_maximum = Convert(value, type, m_type);
}

void PrintTicketMeasurement::SetCurrentValue(int32_t value) {
    // With limits 10 and 50, 5 becomes 10 and 70 becomes 50. The minimum is tested first.
    m_current = value < m_minimum ? m_minimum : (value > m_maximum ? m_maximum : value);
}

int32_t PrintTicketMeasurement::GetCurrentMicrons() const {
    return Convert(m_current, m_type, kMicrons);
}

void PrintTicketMeasurement::SetCurrentMicrons(int32_t microns) {
    // Clamping comes after the conversion, because the limits are held in m_type. Whole-number
    // conversion can make the microns read back differ slightly from those set.
    SetCurrentValue(Convert(microns, kMicrons, m_type));
}

}  // namespace PrintTicketLib
}  // namespace Pellmar

// --- registration -----------------------------------------------------------------------------

namespace {

PrintPropertyControlGroup_Bindings::Listener& RegistrationListener() {
    // Built on first use, so a registration made from another file's static initializer finds it
    // ready.
    static PrintPropertyControlGroup_Bindings::Listener listener;
    return listener;
}

template <class Kind>
bool Register(PrintPropertyControlFactory* factory, Kind** entry, Kind* (*creator)()) {
    if (!factory || !entry || !creator)
        return false;
    Kind* control = creator();
    if (!control)
        return false;
    // The control is owned, grouped and stored in *entry before the listener hears of it. *entry
    // only borrows the pointer, which is dead after DestroyControls; on failure it is left
    // untouched.
    factory->Adopt(control);
    *entry = control;
    if (RegistrationListener())
        RegistrationListener()(*control);
    return true;
}

}  // namespace

bool PrintPropertyControlGroup_Bindings::RegisterControl(
    PrintPropertyControlFactory* factory, PrintPropertyControl_CheckBox** entry,
    PrintPropertyControl_CheckBox* (*creator)(), bool) {
    return Register(factory, entry, creator);
}
bool PrintPropertyControlGroup_Bindings::RegisterControl(PrintPropertyControlFactory* factory,
                                                         PrintPropertyControl_Radio** entry,
                                                         PrintPropertyControl_Radio* (*creator)(),
                                                         bool) {
    return Register(factory, entry, creator);
}
bool PrintPropertyControlGroup_Bindings::RegisterControl(PrintPropertyControlFactory* factory,
                                                         PrintPropertyControl_Range** entry,
                                                         PrintPropertyControl_Range* (*creator)(),
                                                         bool) {
    return Register(factory, entry, creator);
}
bool PrintPropertyControlGroup_Bindings::RegisterControl(
    PrintPropertyControlFactory* factory, PrintPropertyControl_DropList** entry,
    PrintPropertyControl_DropList* (*creator)(), bool) {
    return Register(factory, entry, creator);
}
bool PrintPropertyControlGroup_Bindings::RegisterControl(
    PrintPropertyControlFactory* factory, PrintPropertyControl_MeasurementBox** entry,
    PrintPropertyControl_MeasurementBox* (*creator)(), bool) {
    return Register(factory, entry, creator);
}

void PrintPropertyControlGroup_Bindings::SetListener(const Listener& listener) {
    // There is one listener for all factories, and a new one replaces the old. An empty one turns
    // the notice off, since Register tests it before calling.
    RegistrationListener() = listener;
}

// --- texts ------------------------------------------------------------------------------------

OString FormatHex(uint32_t code) {
    // At least two digits: 10 gives 0x0A and 300 gives 0x12C.
    return OString::Format(L"0x%02X", code);
}

namespace {
// The position is the code, so the order must not change: entry 27 is ESC, and the 32 names cover
// 0 to 31.
const wchar_t* const kControlNames[] = {
    L"NUL", L"SOH", L"STX", L"ETX", L"EOT", L"ENQ", L"ACK", L"BEL", L"BS",  L"HT",  L"LF",
    L"VT",  L"FF",  L"CR",  L"SO",  L"SI",  L"DLE", L"DC1", L"DC2", L"DC3", L"DC4", L"NAK",
    L"SYN", L"ETB", L"CAN", L"EM",  L"SUB", L"ESC", L"FS",  L"GS",  L"RS",  L"US"};
// Stands apart from the table because its code does not follow on from 31.
const uint32_t kDelete = 127;
}  // namespace

bool ControlCharacters::IsControlCharacter(uint32_t code) {
    return code < sizeof(kControlNames) / sizeof(kControlNames[0]) || code == kDelete;
}

OString ControlCharacters::ToName(uint32_t code) {
    if (code < sizeof(kControlNames) / sizeof(kControlNames[0]))
        return kControlNames[code];
    // A code that is no control character gives an empty string, in step with IsControlCharacter.
    return code == kDelete ? OString(L"DEL") : OString();
}
