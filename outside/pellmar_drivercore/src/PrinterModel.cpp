// PrinterModel: model database questions, the printer's registry and the framework's facts.
#include "PrinterModel.h"

#include "DriverFactory.h"
#include "Measurement.h"

#include <atomic>

const wchar_t* const PrinterModel::kConfigModelKey = L"CONFIG_ZPL:PrinterModel";
const wchar_t* const PrinterModel::kPrintModelKey = L"PRINT_ZPL:PrinterModel";
const wchar_t* const PrinterModel::pFontRestrictionsNone = L"";
const wchar_t* const PrinterModel::pFontRestrictionsNoLowercase = L"NoLowercase";

namespace {
const wchar_t kModel[] = L"Model";
const wchar_t kRFID[] = L"RFID";
const wchar_t kArgoxCutterTypeKey[] = L"Settings:Argox Cutter Type";
const int32_t kDefaultResolution = 203;
const int32_t kDefaultMaxCopies = 9999;
const int32_t kDefaultMaxQuantity = 99999999;
}  // namespace

PrinterModel* PrinterModel::Create(const PrinterInfo* info, int moduleType) {
    if (!info)
        return nullptr;
    const wchar_t* key = moduleType == ModuleConfig  ? kConfigModelKey
                         : moduleType == ModulePrint ? kPrintModelKey
                                                     : nullptr;
    if (!key)
        return nullptr;
    std::shared_ptr<const ModelDatabase> database =
        info->Database ? info->Database : ModelDatabase::Shipped();
    if (!database || !database->HasModel(info->ModelName))
        return nullptr;
    PrinterModel* model = DriverFactory::CreateAs<PrinterModel>(key);
    if (!model)
        return nullptr;
    PrinterRegistry registry = info->PrinterName.IsEmpty()
                                   ? PrinterRegistry()
                                   : PrinterRegistry(info->PrinterName, info->RegistryBase);
    if (!model->Bind(database, info->ModelName, registry, info)) {
        model->DeleteThis();
        return nullptr;
    }
    return model;
}

void PrinterModel::Destroy(PrinterModel** model) {
    if (model && *model) {
        (*model)->DeleteThis();
        *model = nullptr;
    }
}

namespace {
std::atomic<long> s_liveModels{0};
}

PrinterModel::PrinterModel() {
    ++s_liveModels;
}
PrinterModel::~PrinterModel() {
    --s_liveModels;
}
long PrinterModel::LiveCount() {
    return s_liveModels;
}

bool PrinterModel::Bind(std::shared_ptr<const ModelDatabase> database, const OString& modelName,
                        const PrinterRegistry& registry, const PrinterInfo* info) {
    if (!database || !database->HasModel(modelName))
        return false;
    m_database = std::move(database);
    m_modelName = modelName;
    m_registry = registry;
    if (info)
        m_info = *info;
    m_info.ModelName = modelName;
    m_info.Database = m_database;
    return true;
}

bool PrinterModel::GetPropertyBool(const OString& section, const OString& key,
                                   bool defaultValue) const {
    bool v;
    return m_database && m_database->GetBool(m_modelName, section, key, v) ? v : defaultValue;
}

int32_t PrinterModel::GetPropertyInt(const OString& section, const OString& key,
                                     int32_t defaultValue) const {
    int32_t v;
    return m_database && m_database->GetInt(m_modelName, section, key, v) ? v : defaultValue;
}

OString PrinterModel::GetPropertyString(const OString& section, const OString& key,
                                        const OString& defaultValue) const {
    OString v;
    return m_database && m_database->GetString(m_modelName, section, key, v) ? v : defaultValue;
}

void PrinterModel::GetPropertyStringArray(const OString& section, const OString& key,
                                          OStringArray& out) const {
    out.RemoveAll();
    if (m_database)
        m_database->GetStringArray(m_modelName, section, key, out);
}

bool PrinterModel::GetPropertyFlag(const OString& section, const OString& key,
                                   const OString& flag) const {
    OStringArray entries;
    GetPropertyStringArray(section, key, entries);
    OString wanted = flag.Trimmed();
    for (const OString& entry : entries) {
        OStringArray parts;
        entry.Split(L",", parts);
        for (const OString& part : parts)
            if (part.Trimmed().EqualsNoCase(wanted))
                return true;
    }
    return false;
}

bool PrinterModel::HasProperty(const OString& section, const OString& key) const {
    return m_database && m_database->HasKey(m_modelName, section, key);
}

OString PrinterModel::GetManufacturerName() const {
    return GetPropertyString(kModel, L"Manufacturer", OString());
}

int32_t PrinterModel::GetYResolution() const {
    int32_t v = GetPropertyInt(kModel, L"ResolutionY", kDefaultResolution);
    return v > 0 ? v : kDefaultResolution;
}

int32_t PrinterModel::GetXResolution() const {
    int32_t v = GetPropertyInt(kModel, L"ResolutionX", GetYResolution());
    return v > 0 ? v : GetYResolution();
}

void PrinterModel::GetResolutions(std::vector<int32_t>& out) const {
    out.clear();
    OStringArray list;
    GetPropertyStringArray(kModel, L"Resolutions", list);
    for (const OString& s : list)
        if (s.ToInt() > 0)
            out.push_back(s.ToInt());
    if (out.empty())
        out.push_back(GetYResolution());
}

bool PrinterModel::IsInkjetPrinter() const {
    return GetPropertyBool(kModel, L"Inkjet", false);
}
bool PrinterModel::HasStatusTotalCount() const {
    return GetPropertyBool(kModel, L"StatusTotalCount", false);
}
bool PrinterModel::IsRightTracked() const {
    return GetPropertyBool(kModel, L"RightTracked", false);
}
bool PrinterModel::IsConnectorDriver() const {
    return m_info.ConnectorDriver;
}
int32_t PrinterModel::GetMaxCopies() const {
    return GetPropertyInt(kModel, L"MaxCopies", kDefaultMaxCopies);
}
int32_t PrinterModel::GetMaxExtendedCopies() const {
    return GetPropertyInt(kModel, L"MaxExtendedCopies", kDefaultMaxQuantity);
}
int32_t PrinterModel::GetMaxSerializedQuantity() const {
    return GetPropertyInt(kModel, L"MaxSerializedQuantity", kDefaultMaxQuantity);
}

static int32_t LengthProperty(const PrinterModel& model, const wchar_t* key,
                              int32_t defaultMicrons) {
    OString text = model.GetPropertyString(kModel, key, OString());
    Measurement m;
    m.SetResolution(model.GetYResolution());
    return !text.IsEmpty() && m.SetText(text, true) ? m.Microns() : defaultMicrons;
}

int32_t PrinterModel::GetPaperWidthMin() const {
    return LengthProperty(*this, L"PaperWidthMin", 0);
}
int32_t PrinterModel::GetPaperWidthMax() const {
    return LengthProperty(*this, L"PaperWidthMax", 104140);
}
int32_t PrinterModel::GetPaperLengthMin() const {
    return LengthProperty(*this, L"PaperLengthMin", 0);
}
int32_t PrinterModel::GetPaperLengthMax() const {
    return LengthProperty(*this, L"PaperLengthMax", 990600);
}
bool PrinterModel::SupportsOptionalFonts() const {
    return GetPropertyBool(kModel, L"OptionalFonts", false);
}

OString PrinterModel::GetFontPropertyValue(const OString& group, const OString& font,
                                           const OString& property) const {
    OString v;
    return m_database && m_database->GetFontProperty(m_modelName, group, font, property, v)
               ? v
               : OString();
}

bool PrinterModel::ArgoxSupportsGuillotineCutter() const {
    return GetPropertyBool(kModel, L"Argox.GuillotineCutter", false);
}
bool PrinterModel::ArgoxSupportsRotaryCutter() const {
    return GetPropertyBool(kModel, L"Argox.RotaryCutter", false);
}

int32_t PrinterModel::ArgoxGetSelectedCutterType() const {
    return m_registry.GetInt(kArgoxCutterTypeKey,
                             GetPropertyInt(kModel, L"Argox.CutterType.Default", 0));
}

bool PrinterModel::ArgoxSetSelectedCutterType(int32_t type) {
    return m_registry.SetInt(kArgoxCutterTypeKey, type);
}

bool PrinterModel::HasRFID() const {
    return GetPropertyBool(kModel, L"RFID", false);
}
uint32_t PrinterModel::GetRFIDCapabilities() const {
    return static_cast<uint32_t>(GetPropertyInt(kRFID, L"Capabilities", 0));
}
uint32_t PrinterModel::GetEPCGen2Capabilities() const {
    return static_cast<uint32_t>(GetPropertyInt(kRFID, L"EPCGen2Capabilities", 0));
}
uint32_t PrinterModel::GetISO15693Capabilities() const {
    return static_cast<uint32_t>(GetPropertyInt(kRFID, L"ISO15693Capabilities", 0));
}

void PrinterModel::GetFontRestrictions(OString& result, const OString& /*fontName*/) const {
    result = pFontRestrictionsNone;
}

bool PrinterModel::AcceptPortDevice(const OString& /*deviceId*/,
                                    const OString& /*deviceName*/) const {
    return true;
}
bool PrinterModel::IsCPLZEmulation() const {
    return false;
}
void PrinterModel::GetClockCapabilities(ClockCapabilities& /*caps*/) const {}

void PrinterModel::GetDitherCapabilities(DitherCapabilities& caps) const {
    caps = DitherCapabilities{};
    caps.Flags[0] = 1;
    caps.Flags[1] = 1;
    caps.DefaultMethod = 1;
}

void PrinterModel::GetSetClockCommand(OString& result, const SYSTEMTIME* /*time*/) const {
    result.Empty();
}
void PrinterModel::DeleteThis() {
    delete this;
}
