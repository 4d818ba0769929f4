// The mix-in's attach step and the helpers every control shares.
#include "ExtPrintPropertyControl.h"

#include "ULocale.h"
#include "PageServices.h"

// Connects controls to the rest of the dialog: DescribeControl finds a control's row by its class
// and copies it into the framework's configuration, AttachToUi stores the page services the
// control works with, and ControlText looks up texts in the control's locale.
const wchar_t* const kNamespaceEpson = L"epson";
const wchar_t* const kNamespaceCitizen = L"citizen";

void Describe(PrintPropertyControlConfig& config, const ControlDescription& description) {
    config.Key = description.Key;
    // A null pointer leaves what the configuration already holds, while the ids and flags are
    // overwritten in any case.
    if (description.Namespace)
        config.Namespace = description.Namespace;
    config.LabelId = description.LabelId;
    config.GroupId = description.GroupId;
    config.Flags = description.Flags;
    config.DelayedFlags = description.DelayedFlags;
    config.Option = description.Option;
    if (description.Keyword)
        config.Keyword = description.Keyword;
    if (description.Aliases)
        config.Aliases = description.Aliases;
}

namespace {

const ControlTable* const kControlTables[] = {
    &kDarknessSpeedControlRows,   &kMediaControlRows,    &kKioskControlRows,
    &kPrinterSettingsControlRows, &kEscLabelControlRows, &kColorControlRows,
    &kSpotColorSampleControlRows};

}  // namespace

void DescribeControl(PrintPropertyControlConfig& config, const std::type_info& control) {
    for (const ControlTable* table : kControlTables)
        for (size_t i = 0; i < table->Count; ++i)
            if (table->Rows[i].Class == control) {
                // The first row with exactly this class wins; without a match the configuration is
                // left as it was.
                Describe(config, table->Rows[i].Description);
                return;
            }
}

void ExtPrintPropertyControl::AttachToUi(prtui* ui) {
    m_services = PageServicesOf(ui);
    // Without services the other pointers are not touched.
    if (!m_services)
        return;
    m_controlBlock = &m_services->GetControls();
    m_dialogPage = &m_services->GetTicketDialogPage();
    m_driverObjects = &m_services->GetDriverObjects();
}

OString ControlText(const PrintPropertyControl& control, uint32_t id) {
    const ULocale* locale = control.GetLocale();
    return locale ? locale->GetString(id) : OString();
}
