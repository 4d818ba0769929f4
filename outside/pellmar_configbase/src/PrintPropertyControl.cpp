// The property-control family: the factory that owns the controls, the control base and its
// kinds, registration, and the texts the framework makes for drivers' lists.
#include "PrintPropertyControl.h"

#include "MathUtility.h"
#include "prtui.h"

#include <cwchar>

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
    return m_owner->GetConfig();
}

void PrintPropertyControlFactory::Adopt(PrintPropertyControl* control) {
    m_controls.emplace_back(control);
}

void PrintPropertyControlFactory::DestroyControls() {
    m_controls.clear();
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

PrintPropertyControl::~PrintPropertyControl() = default;

bool PrintPropertyControl::Commit(int32_t commitType) {
    if (!m_initialized)
        return false;
    Commit_Derived(commitType);
    return true;
}

void PrintPropertyControl::GetControlConfiguration(PrintPropertyControlConfig&) {}
void PrintPropertyControl::Clear() {}

void PrintPropertyControl::AttachDriverObjects(PrintPropertyControlFactory& factory) {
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

int PrintPropertyOptionList::AddOption(int32_t value, const OString& text) {
    m_items.push_back(Item{value, text, {}});
    if (m_selected < 0)
        m_selected = 0;
    return GetCount() - 1;
}

void PrintPropertyOptionList::ClearOptions() {
    m_items.clear();
    m_selected = -1;
}

void PrintPropertyOptionList::SetItemProperty(int index, const OString& name,
                                              const OString& value) {
    m_items.at(index).Properties[name] = value;
}

void PrintPropertyOptionList::SetSelectedOption(int32_t value) {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[i].Value == value) {
            m_selected = i;
            return;
        }
    }
    m_selected = m_items.empty() ? -1 : 0;
}

int32_t PrintPropertyOptionList::GetSelectedOption() const {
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

int32_t PrintTicketMeasurement::ToInternal(int32_t value, int32_t type) const {
    if (type == m_type || m_resolution <= 0)
        return value;
    const int32_t micronsPerInch = 25400;
    return type == kDots ? MathUtility::MulDivS(value, micronsPerInch, m_resolution)
                         : MathUtility::MulDivS(value, m_resolution, micronsPerInch);
}

void PrintTicketMeasurement::SetMinimum(int32_t value, int32_t type) {
    m_minimum = ToInternal(value, type);
}

void PrintTicketMeasurement::SetMaximum(int32_t value, int32_t type) {
    m_maximum = ToInternal(value, type);
}

void PrintTicketMeasurement::SetCurrentValue(int32_t value) {
    m_current = value < m_minimum ? m_minimum : (value > m_maximum ? m_maximum : value);
}

}  // namespace PrintTicketLib
}  // namespace Pellmar

// --- registration -----------------------------------------------------------------------------

namespace {

PrintPropertyControlGroup_Bindings::Listener& RegistrationListener() {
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
    RegistrationListener() = listener;
}

// --- texts ------------------------------------------------------------------------------------

OString PrintTicketDialogPage::CreateSpeedString(int32_t micronsPerSecond, const ULocale*) {
    // Tenths of an inch per second, rounded; whole millimetres per second.
    const int32_t tenthsOfInch = MathUtility::MulDivS(micronsPerSecond, 10, 25400);
    const int32_t millimetres = MathUtility::MulDivS(micronsPerSecond, 1, 1000);
    if (tenthsOfInch % 10 == 0)
        return OString::Format(L"%d ips (%d mm/s)", tenthsOfInch / 10, millimetres);
    return OString::Format(L"%d.%d ips (%d mm/s)", tenthsOfInch / 10, tenthsOfInch % 10,
                           millimetres);
}

OString FormatHex(uint32_t code) {
    return OString::Format(L"0x%02X", code);
}

namespace {
const wchar_t* const kControlNames[] = {
    L"NUL", L"SOH", L"STX", L"ETX", L"EOT", L"ENQ", L"ACK", L"BEL", L"BS",  L"HT",  L"LF",
    L"VT",  L"FF",  L"CR",  L"SO",  L"SI",  L"DLE", L"DC1", L"DC2", L"DC3", L"DC4", L"NAK",
    L"SYN", L"ETB", L"CAN", L"EM",  L"SUB", L"ESC", L"FS",  L"GS",  L"RS",  L"US"};
const uint32_t kDelete = 127;
}  // namespace

bool ControlCharacters::IsControlCharacter(uint32_t code) {
    return code < sizeof(kControlNames) / sizeof(kControlNames[0]) || code == kDelete;
}

OString ControlCharacters::ToName(uint32_t code) {
    if (code < sizeof(kControlNames) / sizeof(kControlNames[0]))
        return kControlNames[code];
    return code == kDelete ? OString(L"DEL") : OString();
}
