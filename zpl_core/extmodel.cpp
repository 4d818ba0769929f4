// extmodel: every model question of the ZPL driver, answered from the framework's model
// database (section, "~" key, default), and the per-printer values beside the model.
#include "extmodel.h"

#include "MathUtility.h"
#include "Measurement.h"

#include <cstddef>
#include <new>

namespace {

// The section decides where a key is looked up, so the same "~" key asked under another section is
// a different question. A mismatch raises no error: the lookup finds nothing and the default in
// the code answers instead.
const wchar_t kModel[] = L"Model";
const wchar_t kFeatures[] = L"Features";
const wchar_t kRfid[] = L"RFID";
const wchar_t kBarCode[] = L"BarCode";

// Per-printer registry values.
const wchar_t kFormatPrefixKey[] = L"Settings:Format Instruction Prefix";
const wchar_t kControlPrefixKey[] = L"Settings:Control Instruction Prefix";
const wchar_t kInkModelKey[] = L"Settings:Ink Model";
const wchar_t kSpotColorTablesKey[] = L"Settings:Spot Color/Mapping Tables";
const wchar_t kSpotColorNameSuffix[] = L"/Name";
const wchar_t kSpotColorDataSuffix[] = L"/Data";
const uint8_t kDefaultFormatPrefix = '^';
const uint8_t kDefaultControlPrefix = '~';
// This limit and the digit count in SpotColorTableName belong together. A wider index would need
// both changed, or the key names would no longer have one fixed width.
const int32_t kSpotColorIndexMax = 9999;  // four decimal digits

const wchar_t kLabelWaitingDefault[] = L"LabelPresent";
const wchar_t kOcrAFont[] = L"OCR-A";

// Vendor ids (at the vendor-id place of a USB hardware id) that are Citizen printers even
// when their device name says nothing.
const wchar_t* const kCitizenVendorIds[] = {L"1d90", L"2730", L"08bd"};
// In an id such as "USB\VID_1d90&PID_0001" the text "USB\VID_" takes positions 0 to 7, so the four
// vendor digits begin at 8.
const int kUsbVendorIdPosition = 8;
const wchar_t kCitizenDeviceName[] = L"citizen";

// Clock-set command; always written with the plain "^", whatever the printer's prefix.
const wchar_t kClockFormatStart[] = L"^XA";
const wchar_t kClockSetCommand[] = L"^ST";
const wchar_t kClockFormatEnd[] = L"^XZ";
const wchar_t kClock24Hour[] = L"M";

// Values the framework's clock record gets for a ZPL real-time clock.
const uint32_t kClockFeatures = 0x0001010F;
const uint32_t kClockDateFormats = 0x002502EA;
const uint32_t kClockTimeFormats = 0x0001011A;
const uint16_t kClockUpdateFlags = 119;
const uint32_t kClockUpdateInterval = 119;
const int32_t kClockOffsetMin = -32000;
const int32_t kClockOffsetMax = 32000;
// Index n starts at byte 28 + 8 * n, so 0 to 2 cover bytes 28-51 and 4 to 6 cover 60-83. Index 3,
// at bytes 52-59, is left out on purpose and keeps whatever the caller's record holds.
const int kClockOffsetRanges[] = {0, 1, 2, 4, 5, 6};  // ranges at bytes 28-51 and 60-83
const uint32_t kClockGranularity = 64;
const uint16_t kClockVersion = 2;

// The byte positions the clock values are fixed at.
static_assert(offsetof(ClockCapabilities, Features) == 4, "clock record layout");
static_assert(offsetof(ClockCapabilities, DateFormats) == 8, "clock record layout");
static_assert(offsetof(ClockCapabilities, TimeFormats) == 12, "clock record layout");
static_assert(offsetof(ClockCapabilities, UpdateFlags) == 20, "clock record layout");
// The two bytes of this field end at 21. Bytes 22 and 23 lie before UpdateInterval and are not
// written here.
static_assert(sizeof(ClockCapabilities::UpdateFlags) == 2, "clock record layout");
static_assert(offsetof(ClockCapabilities, UpdateInterval) == 24, "clock record layout");
static_assert(offsetof(ClockCapabilities, Ranges) == 28, "clock record layout");
static_assert(sizeof(ClockRange) == 8 && offsetof(ClockRange, Max) == 4, "clock record layout");
// Seven ranges of 8 bytes starting at 28 end exactly here: 28 + 7 * 8 = 84.
static_assert(offsetof(ClockCapabilities, Granularity) == 84, "clock record layout");
static_assert(offsetof(ClockCapabilities, Version) == 100, "clock record layout");
static_assert(sizeof(ClockCapabilities::Version) == 2, "clock record layout");

// ESC/Label printers: custom dithering on, no fixed method, default method 5.
const int kDitherMethodFlags = 6;
const int32_t kEscLabelDitherMethod = 5;
// One leading flag for custom dithering plus one flag for each of the six methods gives seven
// entries of one byte.
static_assert(sizeof(DitherCapabilities::Flags) == 1 + kDitherMethodFlags, "dither record layout");
static_assert(offsetof(DitherCapabilities, DefaultMethod) == 8, "dither record layout");

// The fixed width gives each index exactly one key name: 7 becomes "0007". Reading, saving and
// deleting all build their key through this function, so they agree on the name.
OString SpotColorTableName(int32_t index) {
    return FormatFixedInt(index, 4);
}

// The "/Data" of a table key into data (when given; it holds kSpotColorTableMaxBytes): the
// byte size, a longer value read as its first kSpotColorTableMaxBytes.
uint32_t ReadSpotColorData(const PrinterRegistry& registry, const OString& table, uint8_t* data) {
    const OString dataKey = table + kSpotColorDataSuffix;
    // The stored size is capped before anything is read, because the caller's buffer holds only
    // kSpotColorTableMaxBytes and the registry value may be longer.
    uint32_t bytes = registry.GetSize(dataKey);
    if (bytes > extmodel::kSpotColorTableMaxBytes)
        bytes = extmodel::kSpotColorTableMaxBytes;
    // Without a buffer the capped size is the answer and no data is fetched. With one, the result
    // is what GetBinary reports for the read.
    return data != nullptr ? registry.GetBinary(dataKey, data, bytes) : bytes;
}

}  // namespace

// The cast to PrinterModel* comes before the conversion to void*, because a void* can only be
// turned back correctly into the type it was made from. A receiver that treats the pointer as a
// PrinterModel then gets the right address even if the base does not lie at the start of the
// object.
void* extmodel::Create() {
    // A throwing constructor releases the memory itself and the exception passes on.
    return static_cast<PrinterModel*>(new extmodel());
}

// Zero marks the encodings as not worked out yet. GetGraphicsEncodings fills the value on its
// first call.
extmodel::extmodel() : PrinterModel(), m_graphicsEncodings(0) {}

extmodel::~extmodel() = default;

// The object must have come from new, as in Create, and must not be touched after this call.
void extmodel::DeleteThis() {
    delete this;
}

// This and the three helpers below fix the section, so that callers name just the key and the
// default. RFID and bar code questions pass their section directly.
bool extmodel::FeatureBool(const wchar_t* key, bool defaultValue) const {
    return GetPropertyBool(kFeatures, key, defaultValue);
}
bool extmodel::ModelBool(const wchar_t* key, bool defaultValue) const {
    return GetPropertyBool(kModel, key, defaultValue);
}
int32_t extmodel::FeatureInt(const wchar_t* key, int32_t defaultValue) const {
    return GetPropertyInt(kFeatures, key, defaultValue);
}
int32_t extmodel::ModelInt(const wchar_t* key, int32_t defaultValue) const {
    return GetPropertyInt(kModel, key, defaultValue);
}

// --- overrides -------------------------------------------------------------------------------

void extmodel::GetFontRestrictions(OString& result, const OString& fontName) const {
    // The name is searched for the text rather than compared with it, so a longer font name that
    // contains "OCR-A" gets the no-lowercase restriction too.
    result = fontName.Contains(kOcrAFont) ? PrinterModel::pFontRestrictionsNoLowercase
                                          : PrinterModel::pFontRestrictionsNone;
}

bool extmodel::AcceptPortDevice(const OString& deviceId, const OString& deviceName) const {
    // Filtering applies to the CPLZ dialect alone; a model of any other language accepts every
    // device.
    if (!IsCPLZLanguage())
        return true;
    for (const wchar_t* vendor : kCitizenVendorIds) {
        // The position is compared, not just the presence, so that the same four characters found
        // elsewhere, for example as a product id, do not count as the vendor.
        if (deviceId.Find(vendor) == kUsbVendorIdPosition)
            return true;
    }
    return !deviceName.EqualsNoCase(kCitizenDeviceName);
}

void extmodel::GetClockCapabilities(ClockCapabilities& caps) const {
    // The record stays exactly as the caller passed it when the model has no clock or prints
    // graphics only, so the caller must have given it usable starting values.
    if (!FeatureBool(L"~RealTimeClock", false) || IsGraphicsOnly())
        return;
    caps.Features = kClockFeatures;
    caps.DateFormats = kClockDateFormats;
    caps.TimeFormats = kClockTimeFormats;
    caps.UpdateFlags = kClockUpdateFlags;
    caps.UpdateInterval = kClockUpdateInterval;
    // The same limits, -32000 to 32000, go into each of the six listed ranges.
    for (int range : kClockOffsetRanges) {
        caps.Ranges[range].Min = kClockOffsetMin;
        caps.Ranges[range].Max = kClockOffsetMax;
    }
    caps.Granularity = kClockGranularity;
    caps.Version = kClockVersion;
}

void extmodel::GetDitherCapabilities(DitherCapabilities& caps) const {
    // The base class fills the record first and the ESC/Label values then overwrite parts of it.
    // In the opposite order the base could undo them.
    PrinterModel::GetDitherCapabilities(caps);
    if (!IsESCLabelLanguage())
        return;
    caps.Flags[0] = 1;
    // The loop starts at 1 because entry 0 is the custom dithering flag set just above.
    for (int i = 1; i <= kDitherMethodFlags; ++i)
        caps.Flags[i] = 0;
    caps.DefaultMethod = kEscLabelDitherMethod;
}

void extmodel::GetSetClockCommand(OString& result, const SYSTEMTIME* time) const {
    // Emptying comes before the checks, so a caller sees an empty command, not old text, when
    // there is nothing to send.
    result.Empty();
    if (time == nullptr || IsGraphicsOnly() || !HasRealTimeClock())
        return;
    const OString eol = OString::EndOfLine;
    // The first piece is made an OString because two plain wide literals cannot be joined with +.
    // The command word follows the line end directly, and the first field follows the command word
    // without a space.
    result = OString(kClockFormatStart) + eol + kClockSetCommand;
    // The order is month, day, year, then the time, with the year in four digits. For 5 March
    // 2024, 14:07:09 the line reads "^ST03,05,2024,14,07,09,M".
    const int fields[][2] = {{time->wMonth, 2}, {time->wDay, 2},    {time->wYear, 4},
                             {time->wHour, 2},  {time->wMinute, 2}, {time->wSecond, 2}};
    // Every field gets a trailing comma, which also separates the seconds from the 24-hour letter
    // added after the loop.
    for (const auto& field : fields)
        result += FormatFixedInt(field[0], field[1]) + L",";
    result += OString(kClock24Hour) + eol + kClockFormatEnd + eol;
}

// --- printer language and dialect --------------------------------------------------------

bool extmodel::IsArgoxPPLZ() const {
    return ModelBool(L"~ArgoxPPLZ", false);
}
bool extmodel::IsCPLZLanguage() const {
    return FeatureBool(L"~Language.CPLZ", false);
}
bool extmodel::IsGZPLLanguage() const {
    return FeatureBool(L"~Language.GZPL", false);
}
bool extmodel::IsKorrandZPLLanguage() const {
    return FeatureBool(L"~Language.KorrandZPL", false);
}
bool extmodel::IsHPRTZPLLanguage() const {
    return FeatureBool(L"~Language.HPRTZPL", false);
}
bool extmodel::IsGprinterZPLLanguage() const {
    return FeatureBool(L"~Language.GprinterZPL", false);
}
bool extmodel::IsESCLabelLanguage() const {
    return FeatureBool(L"~Language.ESCLabel", false);
}
bool extmodel::NeedsLanguageInitialize() const {
    return FeatureBool(L"~Language.Initialize", false);
}

// Native means that no dialect flag is set, so a model with no language entries at all counts as
// native. A newly supported dialect has to be added to this list, or its printers would receive
// the native defaults of GetDefaultFirmwareVersion and GetQRCodePositionOffsetY.
bool extmodel::IsNativeZPL() const {
    if (IsArgoxPPLZ())
        return false;
    // Asked in this order, stopping at the first dialect the model speaks.
    static const wchar_t* const dialects[] = {L"~Language.CPLZ",       L"~Language.GZPL",
                                              L"~Language.KorrandZPL", L"~Language.ESCLabel",
                                              L"~Language.HPRTZPL",    L"~Language.GprinterZPL"};
    for (const wchar_t* key : dialects) {
        if (FeatureBool(key, false))
            return false;
    }
    return true;
}

// Two maker names are accepted. Case is ignored, but the whole name must match, so a longer name
// containing one of them is not recognised.
bool extmodel::IsGodexManufacturer() const {
    const OString maker = GetManufacturerName();
    return maker.EqualsNoCase(L"Godex") || maker.EqualsNoCase(L"Barcode Printer");
}

bool extmodel::IsCWC4xxxModel() const {
    return ModelBool(L"~CWC4xxxModel", false);
}
bool extmodel::IsCWC6xxxModel() const {
    return ModelBool(L"~CWC6xxxModel", false);
}
bool extmodel::IsGraphicsOnly() const {
    return ModelBool(L"~GraphicsOnly", false);
}
// SupportsPartialCut reads this same key as its answer for printers without a selected guillotine
// cutter, so changing a model's kiosk entry affects both.
bool extmodel::IsKioskPrinter() const {
    return FeatureBool(L"~Mode.Kiosk", false);
}

// --- commands and capabilities ---------------------------------------------------------------

bool extmodel::SupportsJBCommand() const {
    return FeatureBool(L"~Command.JB", false);
}
bool extmodel::SupportsHHCommand() const {
    return FeatureBool(L"~Command.HH", false);
}
bool extmodel::SupportsHQCommand() const {
    return FeatureBool(L"~Command.HQ", false);
}
bool extmodel::SupportsJSCommand() const {
    return FeatureBool(L"~Command.JS", false);
}
// Unlike the command questions around it, this one defaults to true: a model has to switch the
// command off explicitly.
bool extmodel::SupportsMLCommand() const {
    return FeatureBool(L"~Command.ML", true);
}
bool extmodel::SupportsDoubleHeat() const {
    return FeatureBool(L"~Command.DoubleHeat", false);
}
bool extmodel::SupportsCitizenFactoryReset() const {
    return FeatureBool(L"~Command.CitizenResetToFactoryDefaults", false);
}
bool extmodel::SupportsArgoxMediaFeed() const {
    return FeatureBool(L"~Command.Argox.MediaFeed", false);
}
bool extmodel::SupportsArgoxMediaKI8() const {
    return FeatureBool(L"~Command.Argox.ESC_KI8", false);
}
bool extmodel::SupportsInkDryTime() const {
    return FeatureBool(L"~EpsonInkDryTime", false);
}
bool extmodel::SupportsOdometerQuery() const {
    return FeatureBool(L"~Command.SGD.odometer.total_label_count", false);
}
bool extmodel::SupportsBackfeedPercentage() const {
    return FeatureBool(L"~Command.JS.Options.SpecifiedPercentage", false);
}
bool extmodel::SupportsNoBackfeed() const {
    return FeatureBool(L"~Command.JS.Options.NoBackfeed", false);
}
// A model that says nothing is taken to support the hex dump.
bool extmodel::SupportsHexDump() const {
    return FeatureBool(L"~HexDump", true);
}
bool extmodel::SupportsPowerOptions() const {
    return FeatureBool(L"~Options.Power", false);
}
bool extmodel::SupportsInstalledFontOptions() const {
    return FeatureBool(L"~PossibleInstalledOptions.Fonts", false);
}
bool extmodel::SupportsLEDNotification() const {
    return FeatureBool(L"~LED.Notification", false);
}
// GetClockCapabilities reads the same key, so the reported capabilities and the clock command
// depend on one model entry.
bool extmodel::HasRealTimeClock() const {
    return FeatureBool(L"~RealTimeClock", false);
}
bool extmodel::SupportsClockUpdateInterval() const {
    return FeatureBool(L"~RealTimeClock.UpdateInterval", false);
}

// The default is applied after the lookup instead of being passed to it, so an entry that is
// present but empty also yields "LabelPresent".
OString extmodel::GetLabelWaitingStatus() const {
    OString status = GetPropertyString(kFeatures, L"~Status.LabelWaiting", OString());
    return status.IsEmpty() ? OString(kLabelWaitingDefault) : status;
}

// The text is parsed once and the resulting bits are kept in an atomic. Two threads may both find
// zero and parse at the same time, but both store the same bits. Relaxed order is enough because
// no other data depends on the stored value.
uint32_t extmodel::GetGraphicsEncodings() const {
    uint32_t cached = m_graphicsEncodings.load(std::memory_order_relaxed);
    if (cached != 0)
        return cached;
    const OString text = GetPropertyString(kFeatures, L"~Graphics.Encoding", OString()).Lower();
    uint32_t bits = 0;
    // Plain hexadecimal: "hex" anywhere it does not begin "hexcomp" (or any "hexc...").
    for (int at = text.Find(L"hex"); at >= 0; at = text.Find(L"hex", at + 1)) {
        // For "hexcomp,hex" the hit at 0 is followed by "c" and skipped; the search resumes at 1
        // and the hit at 8 sets the plain bit. For "hexcomp" alone only the compressed bit is set
        // below.
        if (text.GetAt(at + 3) != L'c') {
            bits |= EncodingHex;
            break;
        }
    }
    // These tests are independent, so one text can set several bits. The text was lowercased
    // above, which is why the lowercase literals match any spelling.
    if (text.Contains(L"hexcomp"))
        bits |= EncodingHexCompressed;
    if (text.Contains(L"zb64"))
        bits |= EncodingZ64;
    if (text.Contains(L"png"))
        bits |= EncodingPng;
    if (text.Contains(L"none"))
        bits |= EncodingNone;
    // A missing or unknown encoding text falls back to plain hexadecimal. This also keeps the
    // result non-zero, which the cache needs, as zero means not computed.
    if (bits == 0)
        bits = EncodingHex;
    m_graphicsEncodings.store(bits, std::memory_order_relaxed);
    return bits;
}

bool extmodel::SupportsHeatRateAdjustment() const {
    return ModelBool(L"~PrintMode.HeatRateAdjustment", false);
}

// --- media handling --------------------------------------------------------------------------

bool extmodel::HasCutter() const {
    return ModelBool(L"~Cutter", false);
}
bool extmodel::HasFabulousCutter() const {
    return ModelBool(L"~Cutter.Fabulous", false);
}

// The cutter in use decides which entry counts. With a guillotine cutter selected, its own model
// flag answers, even if that is false; in every other case the kiosk flag does.
bool extmodel::SupportsPartialCut() const {
    const int32_t kGuillotine = 1;
    // The selected cutter type is asked for only when the model supports the guillotine cutter at
    // all, as && stops at the first false.
    if (ArgoxSupportsGuillotineCutter() && ArgoxGetSelectedCutterType() == kGuillotine)
        return ModelBool(L"~Cutter.Guillotine.PartialCut", false);
    return FeatureBool(L"~Mode.Kiosk", false);
}

bool extmodel::SupportsTearOff() const {
    return ModelBool(L"~TearOff", false);
}
// Without an entry both tear-off limits are 0, which leaves no room for adjustment. The cut and
// peel limits fall back to these values.
int32_t extmodel::GetTearOffMax() const {
    return ModelInt(L"~TearOff.Max", 0);
}
int32_t extmodel::GetTearOffMin() const {
    return ModelInt(L"~TearOff.Min", 0);
}

// The entry is read as text so that a missing one can be told from a stored zero: "0" returns 0,
// while an empty result returns the fallback. An integer lookup with a default of 0 would lose
// that difference.
int32_t extmodel::OffsetOrFallback(const wchar_t* key, int32_t fallback) const {
    const OString text = GetPropertyString(kModel, key, OString());
    return text.IsEmpty() ? fallback : text.ToInt();
}
// With no cut/peel entry and a tear-off maximum of 120 this returns 120. The minimum falls back
// separately, so a model can override one limit and inherit the other.
int32_t extmodel::GetCutPeelOffsetMax() const {
    return OffsetOrFallback(L"~CutPeel.Offset.Max", GetTearOffMax());
}
int32_t extmodel::GetCutPeelOffsetMin() const {
    return OffsetOrFallback(L"~CutPeel.Offset.Min", GetTearOffMin());
}

int32_t extmodel::GetLabelTopMax() const {
    return ModelInt(L"~LabelTop.Max", 0);
}
int32_t extmodel::GetLabelTopMin() const {
    return ModelInt(L"~LabelTop.Min", 0);
}
// True unless the model denies it, as with the other "Uses" questions on post-print action and
// media type. Only exceptions need an entry.
bool extmodel::UsesPrintMethod() const {
    return ModelBool(L"~UsesPrintMethod", true);
}
// Thermal transfer and direct thermal are separate flags looked for under one key, so a false
// answer to one does not imply a true answer to the other.
bool extmodel::SupportsThermalTransfer() const {
    return GetPropertyFlag(kModel, L"~PrintMethod", L"TT");
}
bool extmodel::SupportsDirectThermal() const {
    return GetPropertyFlag(kModel, L"~PrintMethod", L"DT");
}
bool extmodel::UsesPostPrintAction() const {
    return ModelBool(L"~UsesPostPrintAction", true);
}
bool extmodel::UsesPostPrintActionPause() const {
    return ModelBool(L"~UsesPostPrintActionPause", true);
}

// The text is matched against the table and turned into its code. An empty or unknown name gives
// PostPrintNone.
int32_t extmodel::GetDefaultPostPrintAction() const {
    static const struct {
        const wchar_t* name;
        int32_t code;
    } actions[] = {{L"Tear", PostPrintTear},
                   {L"Peel", PostPrintPeel},
                   {L"Rewind", PostPrintRewind},
                   {L"Cut", PostPrintCut},
                   {L"Applicator", PostPrintApplicator},
                   {L"PartialCut", PostPrintPartialCut}};
    const OString text = GetPropertyString(kModel, L"~PostPrintAction.Default", OString());
    for (const auto& action : actions) {
        // Whole names are compared, so "PartialCut" is not mistaken for "Cut" although it contains
        // it.
        if (text.EqualsNoCase(action.name))
            return action.code;
    }
    return PostPrintNone;
}

bool extmodel::UsesMediaType() const {
    return ModelBool(L"~UsesMediaType", true);
}

// The table order is the priority: the first flag found decides. An entry holding both "Gap" and
// "Mark" would give MediaTypeGap. With no flag the printer's current setting is kept.
int32_t extmodel::GetDefaultMediaType() const {
    static const struct {
        const wchar_t* flag;
        int32_t code;
    } types[] = {{L"CURRENT_SETTING", MediaTypePrinter},
                 {L"Gap", MediaTypeGap},
                 {L"Mark", MediaTypeMark},
                 {L"Continuous", MediaTypeContinuous}};
    for (const auto& type : types) {
        if (GetPropertyFlag(kModel, L"~MediaType.Default", type.flag))
            return type.code;
    }
    return MediaTypePrinter;
}

// The model lists its notch kinds in one string array, and HasEdgeNotch and HasCenterNotch each
// look for one name in it. A model without the list has neither.
bool extmodel::GetMediaNotch(const OString& name) const {
    OStringArray notches;
    GetPropertyStringArray(kModel, L"~Media.Notch", notches);
    for (const OString& notch : notches) {
        // Entries are trimmed before comparison, so blanks around the separators in the list do no
        // harm.
        if (notch.Trimmed().EqualsNoCase(name))
            return true;
    }
    return false;
}

bool extmodel::HasEdgeNotch() const {
    return GetMediaNotch(L"Edge");
}
bool extmodel::HasCenterNotch() const {
    return GetMediaNotch(L"Center");
}
bool extmodel::SupportsMultiColumnMedia() const {
    return ModelBool(L"~Media.MultiColumn", false);
}
bool extmodel::SupportsNonContinuousWeb() const {
    return ModelBool(L"~Media.NonContinuousWeb", true);
}
bool extmodel::SupportsMarkSensor() const {
    return FeatureBool(L"~Sensor.Mark", false);
}
bool extmodel::SupportsApplicatorMode() const {
    return FeatureBool(L"~Mode.Applicator", false);
}
bool extmodel::SupportsRewindMode() const {
    return FeatureBool(L"~Mode.Rewind", false);
}
// Peel-off is assumed unless switched off, while the applicator, rewind and full peel-off modes
// must be switched on by the model.
bool extmodel::SupportsPeelOffMode() const {
    return FeatureBool(L"~Mode.PeelOff", true);
}
bool extmodel::SupportsFullPeelOffMode() const {
    return FeatureBool(L"~Mode.fullPeelOff", false);
}
bool extmodel::SupportsBackfeedSpeed() const {
    return ModelBool(L"~Mode.Backfeed.Speed", false);
}
bool extmodel::SupportsSlewSpeed() const {
    return ModelBool(L"~Mode.Slew.Speed", false);
}
bool extmodel::SupportsMultiplePrintSpeeds() const {
    return ModelBool(L"~PrintSpeed.Multiple", true);
}

namespace {
const wchar_t kPerSecond[] = L"/sec";

// A speed text such as "2 in/sec" in microns per second (0 when it is not a length).
int32_t SpeedMicrons(const OString& text) {
    // The "/sec" is cut off because what remains, such as "2 in", is a plain length. A text
    // without it is used whole.
    const int cut = text.Find(kPerSecond);
    Measurement length;
    length.SetText((cut >= 0 ? text.Left(cut) : text).Trimmed(), true);
    return length.Microns();
}
}  // namespace

// Each entry is a number and a speed joined by a colon. "2:2 in/sec" becomes the pair 2 and 50800,
// since 2 inches are 2 * 25400 microns.
void extmodel::GetPrintSpeedPairs(std::vector<_PrintSpeedValuePair>& out) const {
    out.clear();
    OStringArray entries;
    GetPropertyStringArray(kModel, L"~Speeds.Print", entries);
    for (const OString& entry : entries) {
        OStringArray parts;
        entry.Split(L":", parts);
        // An entry with no colon, or with more than one, is dropped without notice, so the result
        // can be shorter than the model's list.
        if (parts.GetCount() != 2)
            continue;
        out.push_back({parts[0].Trimmed().ToInt(), SpeedMicrons(parts[1])});
    }
}

// Speeds are added behind what the caller's vector already holds. GetPrintSpeedPairs, in contrast,
// empties its output first.
void extmodel::GetPrintSpeeds(std::vector<int32_t>& speeds) const {
    std::vector<_PrintSpeedValuePair> pairs;
    GetPrintSpeedPairs(pairs);
    for (const auto& pair : pairs)
        speeds.push_back(pair.Speed);
}

// The default is stored as a bare speed text without the number and colon of the list entries. A
// result of 0 means that the model names no default or that its text is not a length.
int32_t extmodel::GetDefaultPrintSpeed() const {
    const OString text = GetPropertyString(kModel, L"~Speeds.Print.Default", OString());
    return text.IsEmpty() ? 0 : SpeedMicrons(text);
}

// --- darkness --------------------------------------------------------------------------------

bool extmodel::SupportsAbsoluteDarkness() const {
    return FeatureBool(L"~Darkness.Absolute.Supported", false);
}
// Each relative limit is looked up separately. A model that sets only the maximum to 15 keeps the
// other defaults, giving a range of -30 to 15 around 0.
int32_t extmodel::GetRelativeDarknessMax() const {
    return ModelInt(L"~Darkness.Relative.Maximum", 30);
}
int32_t extmodel::GetRelativeDarknessMin() const {
    return ModelInt(L"~Darkness.Relative.Minimum", -30);
}
int32_t extmodel::GetRelativeDarknessDefault() const {
    return ModelInt(L"~Darkness.Relative.Default", 0);
}
// Absolute darkness has its own keys and never shares values with the relative set. Without
// entries the range is 0 to 30 with 12 as the default.
int32_t extmodel::GetAbsoluteDarknessMax() const {
    return ModelInt(L"~Darkness.Absolute.Maximum", 30);
}
int32_t extmodel::GetAbsoluteDarknessMin() const {
    return ModelInt(L"~Darkness.Absolute.Minimum", 0);
}
int32_t extmodel::GetAbsoluteDarknessDefault() const {
    return ModelInt(L"~Darkness.Absolute.Default", 12);
}

// --- RFID ------------------------------------------------------------------------------------

bool extmodel::SupportsEPCHF() const {
    return GetPropertyBool(kRfid, L"~EPC.HF", false);
}
bool extmodel::SupportsHFLetterCommand() const {
    return GetPropertyBool(kRfid, L"~Command.HF.Letter", false);
}
bool extmodel::SupportsMonzaR6PermaLock() const {
    return GetPropertyBool(kRfid, L"~Command.MonzaR6.PermaLock", false);
}
bool extmodel::SupportsTransponderPosition() const {
    return GetPropertyBool(kRfid, L"~TransponderPosition", false);
}
bool extmodel::SupportsValidateBeforeWrite() const {
    return GetPropertyBool(kRfid, L"~ValidateBeforeWrite", false);
}
bool extmodel::SupportsVoidPrintLength() const {
    return GetPropertyBool(kRfid, L"~VoidPrintLength", false);
}
bool extmodel::SupportsInvalidLabels() const {
    return GetPropertyBool(kRfid, L"~InvalidLabels", false);
}
bool extmodel::SupportsFailureAction() const {
    return GetPropertyBool(kRfid, L"~FailureAction", false);
}
bool extmodel::SupportsLabelRetries() const {
    return GetPropertyBool(kRfid, L"~LabelRetries", false);
}
// This number is independent of the SupportsLabelRetries flag, so a 0 here does not say that the
// feature is absent.
int32_t extmodel::GetLabelRetriesDefault() const {
    return GetPropertyInt(kRfid, L"~LabelRetries.Default", 0);
}
int32_t extmodel::GetLabelRetriesMaximum() const {
    return GetPropertyInt(kRfid, L"~LabelRetries.Maximum", 0);
}
int32_t extmodel::GetInvalidLabelsDefault() const {
    return GetPropertyInt(kRfid, L"~InvalidLabels.Default", 0);
}
int32_t extmodel::GetInvalidLabelsMaximum() const {
    return GetPropertyInt(kRfid, L"~InvalidLabels.Maximum", 0);
}
bool extmodel::SupportsQuickWrite() const {
    return GetPropertyBool(kRfid, L"~SupportsQuickWrite", false);
}

// --- memory, fonts, firmware -------------------------------------------------------------

namespace {
const wchar_t kRamDrive[] = L"R";
}

OString extmodel::GetDefaultMemoryLocation() const {
    return GetPropertyString(kFeatures, L"~Memory.DefaultLocation", kRamDrive);
}

// The RAM drive is added after the model's own entries, so the list has at least one drive even
// when the model names none.
void extmodel::GetMemoryOptions(OStringArray& out) const {
    GetPropertyStringArray(kFeatures, L"~Memory.Options", out);
    out.Add(kRamDrive);  // every printer has its RAM drive
}

// The ordinary default location is passed as the default here, so there are three steps: the
// optional font entry, then the general memory entry, then "R".
OString extmodel::GetDefaultOptionalFontLocation() const {
    return GetPropertyString(kFeatures, L"~Memory.DefaultLocation.OptionalFonts",
                             GetDefaultMemoryLocation());
}

// No RAM drive is added here, unlike in GetMemoryOptions.
void extmodel::GetOptionalFontMemoryOptions(OStringArray& out) const {
    GetPropertyStringArray(kFeatures, L"~Memory.Options.OptionalFonts.Add", out);
}

bool extmodel::UsesDOSFontFileNames() const {
    return ModelBool(L"~DownloadFont.DOSFileName", false);
}
bool extmodel::UsesFNTFontExtension() const {
    return ModelBool(L"~Font.Extension.FNT", true);
}

// A positive version from the model is returned as it is. Otherwise native ZPL printers are taken
// as version 10, while dialect printers return the stored value, usually 0 for no entry.
int32_t extmodel::GetDefaultFirmwareVersion() const {
    const int32_t kNativeZplFirmware = 10;
    const int32_t version = ModelInt(L"~Firmware.Version.Default", 0);
    // The version test comes first, which spares the several lookups of IsNativeZPL when the model
    // gives a version.
    if (version <= 0 && IsNativeZPL())
        return kNativeZplFirmware;
    return version;
}

// --- ESC/Label ------------------------------------------------------------------------------

void extmodel::GetMediaSettingOptions(const OString& settingName, OStringArray& out) const {
    static const struct {
        const wchar_t* name;
        const wchar_t* key;
    } settings[] = {{L"Coating", L"~Media.Settings.Coating"},
                    {L"CoatMatteInk", L"~Media.Settings.CoatMatteInk"},
                    {L"Form", L"~Media.Settings.Form"},
                    {L"Shape", L"~Media.Settings.Shape"},
                    {L"Source", L"~Media.Settings.Source"},
                    {L"Edge", L"~Media.Settings.Edge"}};
    // The list is emptied before the search, so an unknown setting name returns no options and not
    // those of an earlier call.
    out.RemoveAll();
    for (const auto& setting : settings) {
        if (settingName.EqualsNoCase(setting.name)) {
            GetPropertyStringArray(kFeatures, setting.key, out);
            return;
        }
    }
}

// The model family changes only the fallback: "M1" for models where IsCWCModel is true, "M2" for
// the rest. An entry in the database overrides both.
OString extmodel::GetDefaultCoating() const {
    const bool colorWorks = IsCWCModel();
    return GetPropertyString(kFeatures, L"~Media.Settings.Coating.Default",
                             colorWorks ? L"M1" : L"M2");
}

// The adjustment, color and bar width limits from here on default to 0 on both sides, so a model
// without entries offers an empty range.
int32_t extmodel::GetLeftAdjustMax() const {
    return FeatureInt(L"~Media.Settings.LeftAdjust.Max", 0);
}
int32_t extmodel::GetLeftAdjustMin() const {
    return FeatureInt(L"~Media.Settings.LeftAdjust.Min", 0);
}
int32_t extmodel::GetMediaTipAdjustMin() const {
    return FeatureInt(L"~Media.Settings.MediaTipAdjust.Min", 0);
}
int32_t extmodel::GetMediaTipAdjustMax() const {
    return FeatureInt(L"~Media.Settings.MediaTipAdjust.Max", 0);
}
int32_t extmodel::GetCutPositionAdjustMin() const {
    return FeatureInt(L"~Media.Settings.CutPositionAdjust.Min", 0);
}
int32_t extmodel::GetCutPositionAdjustMax() const {
    return FeatureInt(L"~Media.Settings.CutPositionAdjust.Max", 0);
}
int32_t extmodel::GetBlackToCMYMin() const {
    return FeatureInt(L"~Color.BlackToCMY.Min", 0);
}
int32_t extmodel::GetBlackToCMYMax() const {
    return FeatureInt(L"~Color.BlackToCMY.Max", 0);
}
int32_t extmodel::GetColorBarWidthMin() const {
    return FeatureInt(L"~Color.Bar.Width.Min", 0);
}
int32_t extmodel::GetColorBarWidthMax() const {
    return FeatureInt(L"~Color.Bar.Width.Max", 0);
}
int32_t extmodel::GetColorReductionMin() const {
    return FeatureInt(L"~Color.Reduction.Min", 0);
}
int32_t extmodel::GetColorReductionMax() const {
    return FeatureInt(L"~Color.Reduction.Max", 0);
}
bool extmodel::HasNoNozzleMode() const {
    return FeatureBool(L"~Nozzle.Mode.None", false);
}
// The limit and the default are separate entries. A model that lowers the maximum below 6 must set
// the default as well, or GetNozzleFailureThresholdDefault still returns 6.
int32_t extmodel::GetNozzleFailureThresholdMax() const {
    return FeatureInt(L"~Nozzle.FailureThreshold.Max", 10);
}
int32_t extmodel::GetNozzleFailureThresholdDefault() const {
    return FeatureInt(L"~Nozzle.FailureThreshold.Default", 6);
}
int32_t extmodel::GetNozzleUpdateIntervalMin() const {
    return FeatureInt(L"~Nozzle.UpdateInterval.Min", 1);
}
int32_t extmodel::GetNozzleUpdateIntervalMax() const {
    return FeatureInt(L"~Nozzle.UpdateInterval.Max", 500);
}
// The default equals the default maximum of 500. A model that lowers the maximum to 200 needs its
// own entry here too.
int32_t extmodel::GetNozzleUpdateIntervalDefault() const {
    return FeatureInt(L"~Nozzle.UpdateInterval.Default", 500);
}

// --- Citizen media sensor ------------------------------------------------------------------

bool extmodel::SupportsCitizenAutoCalibrate() const {
    return FeatureBool(L"~Sensor.CitizenAutoCalibrate", false);
}
// The value stays text, so the decimal fraction reaches the caller without conversion.
OString extmodel::GetCitizenSeeThroughDefault() const {
    return GetPropertyString(kFeatures, L"~Sensor.CitizenSeeThrough.Default", L"1.5");
}
OString extmodel::GetCitizenReflectDefault() const {
    return GetPropertyString(kFeatures, L"~Sensor.CitizenReflect.Default", L"1.5");
}

// --- questions of the printing code ----------------------------------------------------------

bool extmodel::SupportsHexFormat() const {
    // This and the RF command question are asked in the RFID section, not under Features like the
    // general command flags.
    return GetPropertyBool(kRfid, L"~HexFormat", false);
}
bool extmodel::SupportsRFCommand() const {
    return GetPropertyBool(kRfid, L"~Command.RF", false);
}
bool extmodel::SupportsFontByNameCommand() const {
    return FeatureBool(L"~Command.A@", false);
}
bool extmodel::UsesPrintWidthCommand() const {
    return FeatureBool(L"~Command.UsePrintWidth", false);
}

int32_t extmodel::GetQRCodePositionOffsetY() const {
    const int32_t kNativeZplOffset = 10;
    // Being native matters only when the model has no entry of its own: the default is then 10,
    // and 0 for a dialect. A stored 0 is respected even on a native printer.
    return GetPropertyInt(kBarCode, L"~QRCode.PositionOffset.Y",
                          IsNativeZPL() ? kNativeZplOffset : 0);
}

bool extmodel::SupportsCI28Command() const {
    return FeatureBool(L"~Command.CI28", false);
}
bool extmodel::SupportsDataMatrixAutoRowsColumns() const {
    return GetPropertyBool(kBarCode, L"~DataMatrix.AutoRowsColumns", false);
}
// A result of 0 means that the model states no maximum, so a caller should not use it as a real
// limit without checking.
int32_t extmodel::GetAztecMagnificationMax() const {
    return GetPropertyInt(kBarCode, L"~Aztec.Magnification.Maximum", 0);
}

// The plain flag grants support whatever the firmware. Without it the firmware must reach the
// version named by the model.
bool extmodel::SupportsRLCommand(int32_t firmwareVersion) const {
    if (GetPropertyBool(kRfid, L"~Command.RL", false))
        return true;
    const int32_t needed = GetPropertyInt(kRfid, L"~Command.RL.FirmwareVersion", 0);
    // The test for a positive requirement keeps a missing entry, read as 0, from allowing every
    // firmware. If the model needs 20, version 20 passes and 19 does not.
    return needed > 0 && firmwareVersion >= needed;
}

// --- per-printer values ------------------------------------------------------------------

uint8_t extmodel::GetFormatPrefix() const {
    const uint8_t prefix = GetRegistry().GetByte(kFormatPrefixKey, kDefaultFormatPrefix);
    // A stored zero byte is treated like a missing value, since a zero character could not
    // introduce a command. GetControlPrefix does the same with its own default.
    return prefix != 0 ? prefix : kDefaultFormatPrefix;
}

uint8_t extmodel::GetControlPrefix() const {
    const uint8_t prefix = GetRegistry().GetByte(kControlPrefixKey, kDefaultControlPrefix);
    return prefix != 0 ? prefix : kDefaultControlPrefix;
}

// Here 0 is returned unchanged, so a missing value and a stored 0 look the same to the caller.
uint8_t extmodel::GetInkModel() const {
    return GetRegistry().GetByte(kInkModelKey, 0);
}

bool extmodel::SetInkModel(uint8_t inkModel) {
    PrinterRegistry registry = GetRegistry();
    return registry.SetByte(kInkModelKey, inkModel);
}

// One pass both lists all table names and looks for the wanted one. The result is the position in
// the key list, which also matches the entry in names if that array was empty at the start. Size
// and data are left untouched when nothing is found, and data is filled only if size is given as
// well.
int extmodel::FindSpotColorTable(const wchar_t* wantedName, OStringArray* names, uint32_t* size,
                                 uint8_t* data) const {
    const PrinterRegistry registry = GetRegistry();
    const OString tables = kSpotColorTablesKey;
    const OString wanted = wantedName;
    OStringArray keys;
    // An unreadable list is reported apart from an empty one, so that a caller does not take a
    // failed read as proof that no table exists.
    if (registry.ListKeys(tables, keys) == ORegistry::NotReadable)
        return kSpotColorTablesUnread;
    int found = kNoSpotColorTable;
    bool unreadTable = false;
    for (int i = 0; i < keys.GetCount(); ++i) {
        const OString table = tables + L"/" + keys[i];
        const OString name = registry.GetString(table + kSpotColorNameSuffix, OString());
        // Every table adds an entry, even one with an empty name, so the positions in names stay
        // in step with the keys.
        if (names != nullptr)
            names->Add(name);
        // Once a match is found the loop runs on only to complete the list of names. An empty
        // wanted name makes the call a pure listing, and of two tables with the same name the
        // first wins.
        if (wanted.IsEmpty() || found >= 0)
            continue;
        if (!name.EqualsNoCase(wanted)) {
            // A table whose key could not be read may be the one wanted.
            OStringArray values;
            // Only an empty name raises the doubt, and the extra read stops after the first
            // unreadable table because one is enough to make the result uncertain.
            if (name.IsEmpty() && !unreadTable)
                unreadTable = registry.ListValues(table, values) == ORegistry::NotReadable;
            continue;
        }
        found = i;
        if (size != nullptr)
            *size = ReadSpotColorData(registry, table, data);
    }
    // A real match outweighs any unreadable table. Only when nothing matched does an unreadable
    // one turn the answer from "none" into "unread".
    return found == kNoSpotColorTable && unreadTable ? kSpotColorTablesUnread : found;
}

// Each output is optional. On false none of them is written. As in FindSpotColorTable, the data is
// read only when size is also given.
bool extmodel::ReadSpotColorTable(int32_t index, OString* name, uint32_t* size,
                                  uint8_t* data) const {
    if (index < 0 || index > kSpotColorIndexMax)
        return false;
    const PrinterRegistry registry = GetRegistry();
    const OString table = OString(kSpotColorTablesKey) + L"/" + SpotColorTableName(index);
    // The key itself is checked first, so a missing table returns false, while an existing table
    // without a name returns true with an empty name.
    if (!registry.KeyExists(table))
        return false;
    if (name != nullptr)
        *name = registry.GetString(table + kSpotColorNameSuffix, OString());
    if (size != nullptr)
        *size = ReadSpotColorData(registry, table, data);
    return true;
}

// The size is stored as given; the limit of kSpotColorTableMaxBytes applies when reading, so bytes
// beyond it are saved but not returned.
bool extmodel::SaveSpotColorTable(int32_t index, const wchar_t* name, uint32_t size,
                                  const void* data) {
    // An empty name is refused because FindSpotColorTable could never match it and would treat it
    // as a possible sign of an unreadable table.
    if (name == nullptr || name[0] == L'\0' || data == nullptr)
        return false;
    if (index < 0 || index > kSpotColorIndexMax)
        return false;
    PrinterRegistry registry = GetRegistry();
    const OString table = OString(kSpotColorTablesKey) + L"/" + SpotColorTableName(index);
    // Both writes are attempted even if the first fails, and the results are combined afterwards.
    // False can therefore mean that one of the two values was already changed.
    const bool nameWritten = registry.SetString(table + kSpotColorNameSuffix, name);
    const bool dataWritten = registry.SetBinary(table + kSpotColorDataSuffix, data, size);
    return nameWritten && dataWritten;
}

// The key is built just as in SaveSpotColorTable, so an index means the same table in both.
bool extmodel::DeleteSpotColorTable(int32_t index) {
    PrinterRegistry registry = GetRegistry();
    return registry.DeletePattern(OString(kSpotColorTablesKey) + L"/" + SpotColorTableName(index));
}
