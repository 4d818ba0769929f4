// The driver's layer between the framework's property controls and its own: the mix-in that
// reaches the UI data object (its control block, page object and driver-object block), and
// the five bases, one per framework kind, that take those references when the framework
// attaches a control. Every PropertyControl_ class derives from one of the five.
//
// Partners are reached only through the null-safe accessors below: an entry the model did
// not get counts as an unchecked box, a list that selects nothing, a control that is never
// refreshed.
#pragma once

#include "PropertyControlList.h"
#include "PrintPropertyControl.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>

class extconfig;
class PrintTicketDialogPage;
class extmodel;
class PageServices;
class prtui;

// How a control describes itself to the framework; fields left out keep their defaults.
struct ControlDescription {
    const char* Key;
    const wchar_t* Namespace;
    uint32_t LabelId;
    uint32_t GroupId;
    uint8_t Flags = 0;
    uint8_t DelayedFlags = 0;
    int32_t Option = 0;
    const wchar_t* Keyword = nullptr;
    const char* Aliases = nullptr;
};
void Describe(PrintPropertyControlConfig& config, const ControlDescription& description);

// One control's description, by its class. Each control file keeps the rows of its controls
// in one table; the bases' GetControlConfiguration looks a control up there.
struct ControlRow {
    const std::type_info& Class;
    ControlDescription Description;
};
struct ControlTable {
    const ControlRow* Rows;
    size_t Count;
};
extern const ControlTable kDarknessSpeedControlRows, kMediaControlRows, kKioskControlRows,
    kPrinterSettingsControlRows, kEscLabelControlRows, kColorControlRows,
    kSpotColorSampleControlRows;
// Fills config from the row of that control class (a class without a row leaves the
// framework's defaults).
void DescribeControl(PrintPropertyControlConfig& config, const std::type_info& control);

// UpdateControl () / ResetControl () of a control of the block, where it is registered.
template <class T>
void RefreshRegistered(T* control) {
    if (control)
        static_cast<PrintPropertyControl*>(control)->UpdateControl();
}
template <class T>
void ResetRegistered(T* control) {
    if (control)
        static_cast<PrintPropertyControl*>(control)->ResetControl();
}

// Namespaces and the option the darkness levels carry.
extern const wchar_t* const kNamespaceEpson;
extern const wchar_t* const kNamespaceCitizen;
const int32_t kOptionDarknessLevel = 7;

class ExtPrintPropertyControl {
public:
    PropertyControlBlock* GetControlBlock() const { return m_controlBlock; }
    PrintTicketDialogPage* GetDialogPage() const { return m_dialogPage; }
    PrintPropertyControl_DriverObjects* GetDriverObjectBlock() const { return m_driverObjects; }
    // The services of the UI data object the controls were attached from (null before).
    PageServices* GetServices() const { return m_services; }

    // The control of class T in the block; null when the model did not get it.
    template <class T>
    T* Partner() const {
        return m_controlBlock ? m_controlBlock->*T::kBlockEntry : nullptr;
    }

protected:
    ExtPrintPropertyControl() = default;
    ~ExtPrintPropertyControl() = default;

    // Takes the references of the UI data object behind ui (none when it is not the module's).
    void AttachToUi(prtui* ui);

    template <class T>
    bool PartnerChecked() const {
        const T* partner = Partner<T>();
        return partner && partner->IsChecked();
    }
    template <class T>
    bool PartnerSelects(int32_t value) const {
        const T* partner = Partner<T>();
        return partner && partner->GetOptions().HasSelection() &&
               partner->GetSelectedOption() == value;
    }
    template <class T>
    bool PartnerEnabled() const {
        const T* partner = Partner<T>();
        return partner && partner->IsEnabled();
    }
    // UpdateControl (partner) / ResetControl (partner), where the partner is registered.
    template <class T>
    void RefreshPartner() const {
        RefreshRegistered(Partner<T>());
    }
    template <class T>
    void ResetPartner() const {
        ResetRegistered(Partner<T>());
    }

private:
    PageServices* m_services = nullptr;
    PropertyControlBlock* m_controlBlock = nullptr;
    PrintTicketDialogPage* m_dialogPage = nullptr;
    PrintPropertyControl_DriverObjects* m_driverObjects = nullptr;
};

// The shape of the five bases: one framework kind and the mix-in. Attaching fills the
// control's driver-object part and then takes the UI object's references.
template <class FrameworkKind>
class ExtPrintPropertyControl_Kind : public FrameworkKind, public ExtPrintPropertyControl {
public:
    using Kind = FrameworkKind;

    ~ExtPrintPropertyControl_Kind() override = default;
    // The control's row in its file's table.
    void GetControlConfiguration(PrintPropertyControlConfig& config) override {
        DescribeControl(config, typeid(*this));
    }
    void AttachDriverObjects(PrintPropertyControlFactory& factory) override {
        FrameworkKind::AttachDriverObjects(factory);
        AttachToUi(factory.GetPrtUi());
    }

protected:
    extconfig& Record() const { return *static_cast<extconfig*>(this->GetExtConfig()); }
    const extmodel& Model() const { return *static_cast<const extmodel*>(this->GetModel()); }
    // The printer registry of the UI object's driver objects (the control's own before it
    // is attached to one).
    PrinterRegistry Registry() const {
        const PrintPropertyControl_DriverObjects* objects = GetDriverObjectBlock();
        return objects ? objects->GetRegistry() : this->GetDriverObjects().GetRegistry();
    }
    OString Text(uint32_t id) const;
};

using ExtPrintPropertyControl_CheckBox =
    ExtPrintPropertyControl_Kind<PrintPropertyControl_CheckBox>;
using ExtPrintPropertyControl_DropList =
    ExtPrintPropertyControl_Kind<PrintPropertyControl_DropList>;
using ExtPrintPropertyControl_Radio = ExtPrintPropertyControl_Kind<PrintPropertyControl_Radio>;
using ExtPrintPropertyControl_Range = ExtPrintPropertyControl_Kind<PrintPropertyControl_Range>;
using ExtPrintPropertyControl_MeasurementBox =
    ExtPrintPropertyControl_Kind<PrintPropertyControl_MeasurementBox>;

// The creator of control class T, as registration hands it to the framework.
template <class T>
typename T::Kind* CreatePropertyControl() {
    return new T();
}

OString ControlText(const PrintPropertyControl& control, uint32_t id);

// Sets or clears bits of a flag word of the record.
inline void SetFlagBits(uint16_t& flags, uint16_t bits, bool on) {
    flags = static_cast<uint16_t>(on ? (flags | bits) : (flags & ~bits));
}

template <class FrameworkKind>
OString ExtPrintPropertyControl_Kind<FrameworkKind>::Text(uint32_t id) const {
    return ControlText(*this, id);
}
