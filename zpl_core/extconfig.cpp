// The driver configuration record: defaults from the model, validation against the model,
// the callbacks the framework uses, and the shared rules of the controls.
#include "extconfig.h"

#include "CommandRanges.h"
#include "Dots.h"

#include "MathUtility.h"
#include "MemoryUtility.h"
#include "ExtModelView.h"
#include "Measurement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const wchar_t kModel[] = L"Model";
const wchar_t kFeatures[] = L"Features";
const wchar_t kRestDefault[] = L"~RestPositionAdjustment.Default";
const wchar_t kRestDefaultEnable[] = L"~RestPositionAdjustment.Default.Enable";
const wchar_t kCoatMatteInkDefault[] = L"~Media.Settings.CoatMatteInk.Default";
const wchar_t kPrintMethodDefault[] = L"~PrintMethod.Default";
const wchar_t kInkDryTime[] = L"~EpsonInkDryTime";
const wchar_t kSpeeds[] = L"~Speeds.Print";
const wchar_t kPerSecond[] = L"/sec";

const int32_t kGapHeightDefault = 3045;
const int32_t kGapHeightCWC = 3002;
const int32_t kBorderMarginDots = 35;
// Same value PackMediaCode gives: 'M' is 77 and '1' is 49, so 77 * 256 + 49 = 19761. A changed
// packing order has to change these two as well.
const int32_t kPackedM1 = 19761;  // "M1"
const int32_t kPackedM2 = 19762;  // "M2"

// Speed list with the default print speed, read once per validation.
struct SpeedRules {
    std::vector<int32_t> list;
    int32_t fallback;
    // Last non-zero entry of the list, or 0 when the list has none.
    int32_t limit;
};

// "<length>/sec" in microns per second (0 when it is no length).
int32_t SpeedFromText(const OString& text) {
    // Text without the suffix is parsed whole, so a bare length also gives a speed.
    int end = text.Find(OString(kPerSecond));
    Measurement length;
    length.SetText((end >= 0 ? text.Left(end) : text).Trimmed(), true);
    return length.Microns();
}

// No printer of these languages prints finer than this (a model may name a finer one).
const int32_t kMaxRecordDpi = 600;

// The model states its limits in dots while the record holds microns, so the limits are converted
// at the given resolution before the value is compared. 120 dots at 203 dpi, for example, is a
// limit of about 15 mm.
void ClampMicrons(int32_t& value, int32_t minDots, int32_t maxDots, int32_t yResolution) {
    prtconfig::validate_range(value, DotsToMicrons(minDots, yResolution),
                              DotsToMicrons(maxDots, yResolution));
}

// A page size whose dots at the resolution lie within what the command takes: the least
// microns that reach its low end, the most that stay within its high end. The framework
// makes the page's dots from the record by whole dots (it truncates), so this does too.
void ClampToCommand(int32_t& microns, int32_t dpi, const CommandRange& range) {
    // A 64-bit factor keeps the products of microns and dpi from overflowing. The division by dpi
    // relies on the caller having brought the resolution to at least 1.
    const int64_t perInch = Measurement::kMicronsPerInch;
    const int64_t dots = static_cast<int64_t>(microns) * dpi / perInch;
    // The low end rounds up so that the truncating conversion still reaches it. For 2 dots at 203
    // dpi, (50800 + 202) / 203 gives 251 microns, which truncates back to 2 dots; 250 microns
    // would give only 1. The high end rounds down, so it cannot pass the limit.
    if (dots < range.Low)
        microns = static_cast<int32_t>((range.Low * perInch + dpi - 1) / dpi);
    else if (dots > range.High)
        microns = static_cast<int32_t>(range.High * perInch / dpi);
}

// Clears the whole field first, so no remains of a longer text stay in the record, and copies at
// most N - 1 characters, so the last one is always a terminator. Longer text is cut.
template <size_t N>
void CopyText(wchar_t (&field)[N], const wchar_t* text) {
    std::memset(field, 0, sizeof(field));
    wcsncpy(field, text, N - 1);
}

// Copies exactly N bytes, the size of the field, so the code must supply that many. A two-letter
// literal has three bytes with its terminator, which limits the field to three.
template <size_t N>
void SetCode(char (&field)[N], const char* code) {
    std::memcpy(field, code, N);
}

// Compares all N bytes of the field; where the field has room for a terminator, that byte must
// match too.
template <size_t N>
bool IsCode(const char (&field)[N], const char* code) {
    return std::memcmp(field, code, N) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Reset

void extconfig::Reset(const PrinterModel& model) {
    ExtModelView view(model);
    const extmodel& em = *view;
    Framework.Reset(model);
    // Set after Framework.Reset, which would otherwise be free to replace it.
    Framework.DriverWord = kFrameworkWordValue;

    // An inkjet model takes its method without a look at the properties. For the others the DT
    // flag is asked before TT, and a model that names neither leaves the choice to the printer.
    if (model.IsInkjetPrinter())
        PrintMethod = kPrintInkjet;
    else if (model.GetPropertyFlag(kModel, kPrintMethodDefault, L"DT"))
        PrintMethod = kPrintDirectThermal;
    else if (model.GetPropertyFlag(kModel, kPrintMethodDefault, L"TT"))
        PrintMethod = kPrintThermalTransfer;
    else
        PrintMethod = kPrintMethodPrinter;

    FeedMode = static_cast<int16_t>(em.GetDefaultPostPrintAction());
    MediaType = static_cast<int16_t>(em.GetDefaultMediaType());
    // Without a mark sensor gap media is the non-continuous choice (1), the one such a model
    // offers and keeps; the mark-sensor code of gap would be lost to the printer's setting.
    if (MediaType == kMediaGap && !em.SupportsMarkSensor())
        MediaType = kMediaNonContinuousNoMark;
    BackFeed = kBackfeedDefault;

    // On CWC models the three speeds stay as they were; ValidateSpeeds leaves them alone there as
    // well.
    if (!em.IsCWCModel())
        SpeedPrint = SpeedSlew = SpeedBackfeed = em.GetDefaultPrintSpeed();

    RestPositionAdjustmentValue = model.GetPropertyInt(kModel, kRestDefault, 0);
    Interval = 0;
    BackfeedPercentage = 0;
    DarknessLevelRelative = em.GetRelativeDarknessDefault();
    DarknessLevelAbsolute = em.GetAbsoluteDarknessDefault();

    // Flags are cleared by name here and below; the bits not named go through the mask in
    // ResetESCLabelSettings at the end.
    Flags &= ~(kFlagPauseAfterCut | kFlagSetTopAdjustment);
    TopAdjustmentValue = 0;
    CutPause = kPauseEachLabel;
    NonCutPause = kPauseNone;

    Flags &= ~(kFlagSetRestPosition | kFlagOwnSpeeds | kFlagOwnDarkness | kFlagDarknessAbsolute);
    if (model.GetPropertyBool(kModel, kRestDefaultEnable, false))
        Flags |= kFlagSetRestPosition;

    GraphicsEncoding = em.IsGprinterZPLLanguage() ? kGraphicsInlineBinary : kGraphicsByModel;
    Flags &= ~kFlagDoubleHeatMask;

    CurrentPage = 0;
    NewPage = 0;
    CutMargin = 9;
    UncutAmount = 10;
    RetractTimeout = 0;
    LoopLength = 400;
    WallCompensation = 0;
    PresentLength = 0;

    if (em.IsESCLabelLanguage())
        Framework.DitherMethod = kEscLabelWordValue;

    // Keeps only the CMY default, which ResetESCLabelSettings then clears, so a full Reset ends
    // with EpsonFlags at zero. Calling ResetESCLabelSettings alone leaves the other Epson flags as
    // they are.
    EpsonFlags &= kEpsonDefaultCmy;
    Flags &= ~kFlagBit11;
    // Must come before ResetESCLabelSettings, which puts the CWC gap height over it.
    GapHeight = kGapHeightDefault;

    // Runs for every model, not just ESC/Label ones, so these fields hold defined values whatever
    // the dialect.
    ResetESCLabelSettings(model);
}

// Restores the media, colour and maintenance fields without touching feed mode, speeds or
// darkness. Reset calls it last because it overrides some values set there.
void extconfig::ResetESCLabelSettings(const PrinterModel& model) {
    ExtModelView view(model);
    const extmodel& em = *view;
    ResetCoatMatteInk(model);
    ResetCoating(model);

    // These two codes belong together: ValidateESCLabelMedia accepts the form "PF" only with the
    // source "RE", while "PR" goes with either source.
    SetCode(MediaFormCode, "PR");
    SetCode(MediaSourceCode, "RI");
    EpsonFlags &= ~kEpsonDefaultCmy;
    LeftAdjust = 0;
    MaintenanceMode = kMaintenanceManual;
    ColorCorrection = 1;
    BlackToCMYRatio = 0;
    BarWidth = 0;
    // Zero in the margins means no border; ValidateESCLabelMedia keeps a border only when all of
    // them are non-zero.
    BorderMargins[0] = 0;

    // The mask 0x08FF keeps the low byte and bit 11 and drops every other bit before the three
    // defaults are set. A new flag outside the mask is lost here unless it is added to this line.
    Flags = (Flags & 0x08FF) | kFlagEscLabel | kFlagBidirectional | kFlagAutoSuction;

    ColorCorrectionMode = kCorrectionAdjustments;
    Brightness = Contrast = Saturation = Cyan = Magenta = Yellow = 0;
    Intent = 0;
    BorderMargins[1] = BorderMargins[2] = BorderMargins[3] = 0;
    PaperFeedAdjustment = 0;
    PrintQuality = kQualityAutomatic;
    InkDryingTime = 0;
    SuctionStrength = kSuctionStrengthMax;

    // Other models keep the gap height they have: the general default when called from Reset, the
    // current value otherwise.
    if (em.IsCWCModel())
        GapHeight = kGapHeightCWC;

    CopyText(InputProfile, kBuiltInInputProfile);
    CopyText(PrinterProfile, kAutomaticProfile);
    std::memset(SpotColorTable, 0, sizeof(SpotColorTable));
}

// Packs a code of two or three characters into one number, the first character in the highest
// byte, so "M1" becomes 0x4D31. Any other length gives 0, which callers can take as no code.
int32_t PackMediaCode(const OString& code) {
    int length = code.GetLength();
    if (length < 2 || length > 3)
        return 0;
    int32_t packed = 0;
    // Only the low byte of each wide character is used, so codes are expected to be plain ASCII.
    for (int i = 0; i < length; ++i)
        packed = packed * 256 + (code.GetAt(i) & 0xFF);
    return packed;
}

// Turns the model's "code:text" entries into options for the controls and for
// ValidateMediaCoating. Entries without exactly two parts, or with a code shorter than two
// characters, are left out, so the list may be shorter than the model's or empty.
std::vector<MediaOption> GetMediaOptions(const extmodel& model, const OString& settingName) {
    OStringArray entries;
    model.GetMediaSettingOptions(settingName, entries);
    std::vector<MediaOption> options;
    for (const OString& entry : entries) {
        OStringArray parts;
        entry.Split(L":", parts);
        if (parts.GetCount() != 2 || parts[0].GetLength() < 2)
            continue;
        // The option keeps the full code but packs only its first three characters, since
        // PackMediaCode gives 0 for longer ones. Two codes that differ only from the fourth
        // character on would therefore pack alike.
        options.push_back(MediaOption{parts[0], PackMediaCode(parts[0].Left(3)), parts[1]});
    }
    return options;
}

// The border is a fixed number of dots, so its length depends on the resolution: 35 dots at 600
// dpi is about 1.48 mm, and twice that at 300 dpi.
int32_t BorderMarginMicrons(const PrinterModel& model) {
    return DotsToMicrons(kBorderMarginDots, model.GetYResolution());
}

// The list chosen here must suit the field ValidateMediaCoating compares with it; the matte black
// case is the same test ResetCoatMatteInk uses for its default.
OString GetCoatingSettingName(const extmodel& model) {
    return (model.IsCWC6xxxModel() && model.GetInkModel() == extconfig::kInkMatteBlack)
               ? L"CoatMatteInk"
               : L"Coating";
}

void extconfig::ResetCoating(const PrinterModel& model) {
    ExtModelView view(model);
    const extmodel& em = *view;
    OString code = em.IsCWCModel() ? OString(L"M2") : em.GetDefaultCoating();
    // Only two-character codes are taken, because CoatingCode is cast to 16 bits and a third
    // character would not fit. An empty or longer default becomes "M2".
    CoatingCode = static_cast<uint16_t>(code.GetLength() == 2 ? PackMediaCode(code) : kPackedM2);
}

void extconfig::ResetCoatMatteInk(const PrinterModel& model) {
    ExtModelView view(model);
    const extmodel& em = *view;
    OString code;
    if (em.IsCWC6xxxModel() && em.GetInkModel() == kInkMatteBlack)
        code = model.GetPropertyString(kFeatures, kCoatMatteInkDefault, L"M1");
    else if (em.IsCWCModel())
        code = em.GetDefaultCoating();
    else
        code = L"M1";
    int32_t packed = PackMediaCode(code);
    // A code of unusable length packs to 0 and is replaced by "M1", so the field never ends up
    // zero here. Unlike CoatingCode, three-character codes are kept.
    MediaCoatingCode = packed ? packed : kPackedM1;
}

// ---------------------------------------------------------------------------------------
// Validation

void extconfig::Validate(const PrinterModel& model) {
    // Stored texts may come without terminators: never let a reader run off the record.
    InputProfile[127] = 0;
    PrinterProfile[127] = 0;
    SpotColorTable[63] = 0;

    Framework.Validate(model);
    ExtModelView view(model);
    const extmodel& em = *view;
    // The order of these steps matters. Rest position and cut pause depend on the corrected
    // FeedMode, the ESC/Label media rules on the corrected MediaType, and the colour mode check on
    // the PrintQuality that ValidateSpeeds settles.
    ValidateFeedMode(em);
    ValidateMediaType(em);
    ValidateRestPosition(model, em);
    ValidateSizesAndDarkness(model, em);
    ValidateSpeeds(em);
    ValidatePrintMethod(model, em);
    ValidateGraphicsEncoding(em);
    if (em.IsESCLabelLanguage())
        ValidateEscLabel(model, em);
    else
        ValidateGapHeight(model);
    if (model.GetPropertyBool(kFeatures, kInkDryTime, false))
        prtconfig::validate_range(InkDryingTime, 0, kInkDryingTimeMax);
}

// Feed mode and cutter.
void extconfig::ValidateFeedMode(const extmodel& em) {
    const bool cwc = em.IsCWCModel();
    if (em.HasCutter()) {
        // A partial cut falls back to a full cut, so the label is still cut when the model has a
        // cutter.
        if (FeedMode == kFeedPartialCut && !em.SupportsPartialCut())
            FeedMode = kFeedCut;
        if (cwc && FeedMode == kFeedFurther)
            FeedMode = kFeedPrinter;
    } else {
        if (CutPause != kPauseNone)
            CutPause = kPauseEachLabel;
        // Stored cut modes may come from a model with a cutter. CWC models get the printer's
        // setting here instead of tear, and the next test does the same for a stored tear mode.
        if (FeedMode == kFeedCut || FeedMode == kFeedPartialCut)
            FeedMode = cwc ? kFeedPrinter : kFeedTear;
        if (cwc && FeedMode == kFeedTear)
            FeedMode = kFeedPrinter;
        Flags &= ~kFlagPauseAfterCut;
    }
    if (!em.SupportsRewindMode() && FeedMode == kFeedRewind)
        FeedMode = kFeedPrinter;
}

// Media type: the codes the model's sensors and dialect take.
void extconfig::ValidateMediaType(const extmodel& em) {
    // Without the sensor just three codes are valid, and anything else goes to the printer's
    // setting. The code of gap media is not among them, which is why Reset converts it beforehand.
    if (!em.SupportsMarkSensor()) {
        if (MediaType != kMediaPrinter && MediaType != kMediaContinuous &&
            MediaType != kMediaNonContinuousNoMark)
            MediaType = kMediaPrinter;
        return;
    }
    const bool escLabel = em.IsESCLabelLanguage();
    const bool cwc4 = em.IsCWC4xxxModel();
    // Each case either leaves the code, clears this to fall back to the printer's setting, or, in
    // one case, rewrites the code itself.
    bool kept = true;
    switch (MediaType) {
    case kMediaPrinter:
    case kMediaContinuous:
    case kMediaMark:
        break;
    case kMediaNonContinuousNoMark:
    case kMediaEscBlackMark:
        kept = escLabel;
        break;
    case kMediaGap:
        kept = em.SupportsNonContinuousWeb();
        break;
    case kMediaEdgeNotch:
        kept = em.HasEdgeNotch();
        break;
    case kMediaCenterNotch:
        kept = em.HasCenterNotch();
        break;
    case kMediaMultiColumn:
        kept = em.SupportsMultiColumnMedia();
        break;
    // Models outside the CWC4 group get the nearest code they take: plain mark media for
    // ESC/Label, the printer's setting for the rest. The flag stays true so that the new code is
    // not overwritten.
    case kMediaEscContinuousMark:
        if (!cwc4)
            MediaType = escLabel ? kMediaMark : kMediaPrinter;
        break;
    case kMediaEscDieCutMark:
    case kMediaEscContinuousPaper:
    case kMediaEscWristband:
        kept = cwc4;
        break;
    default:
        kept = false;
        break;
    }
    if (!kept)
        MediaType = kMediaPrinter;
}

// Rest position (model limits are dots).
void extconfig::ValidateRestPosition(const PrinterModel& model, const extmodel& em) {
    const int32_t yres = model.GetYResolution();
    // On this dialect the limits depend on the feed mode: tear has its own range, while peel and
    // both cuts share another. In other modes the adjustment is switched off, but its value stays
    // in the record.
    if (em.IsArgoxPPLZ()) {
        if (FeedMode == kFeedTear)
            ClampMicrons(RestPositionAdjustmentValue, em.GetTearOffMin(), em.GetTearOffMax(), yres);
        else if (FeedMode == kFeedPeel || FeedMode == kFeedCut || FeedMode == kFeedPartialCut)
            ClampMicrons(RestPositionAdjustmentValue, em.GetCutPeelOffsetMin(),
                         em.GetCutPeelOffsetMax(), yres);
        else
            Flags &= ~kFlagSetRestPosition;
    } else if (em.IsCPLZLanguage() || em.SupportsTearOff() || em.HasCutter()) {
        ClampMicrons(RestPositionAdjustmentValue, em.GetTearOffMin(), em.GetTearOffMax(), yres);
    }
}

// Interval and pauses, label top, resolution and label size, darkness, backfeed.
void extconfig::ValidateSizesAndDarkness(const PrinterModel& model, const extmodel& em) {
    const int32_t yres = model.GetYResolution();
    prtconfig::validate_range(Interval, 0, kIntervalMax);
    // FeedMode is already corrected, so a cut mode here means the model has a cutter; cutting then
    // needs a pause mode other than none.
    if ((FeedMode == kFeedCut || FeedMode == kFeedPartialCut) && CutPause == kPauseNone)
        CutPause = kPauseEachLabel;

    ClampMicrons(TopAdjustmentValue, em.GetLabelTopMin(), em.GetLabelTopMax(), yres);
    // The record's resolution and label size in dots as ^PW and ^LL take them.
    const int32_t maxDpi = std::max({kMaxRecordDpi, model.GetXResolution(), yres});
    // Resolutions come before the sizes: ClampToCommand divides by them, and a stored 0 would be a
    // division by zero.
    prtconfig::validate_range(Framework.ResolutionX, 1, maxDpi);
    prtconfig::validate_range(Framework.ResolutionY, 1, maxDpi);
    ClampToCommand(Framework.PaperWidth, Framework.ResolutionX, CommandRanges::PrintWidth);
    ClampToCommand(Framework.PaperLength, Framework.ResolutionY, CommandRanges::LabelLength);
    prtconfig::validate_range(DarknessLevelAbsolute, em.GetAbsoluteDarknessMin(),
                              em.GetAbsoluteDarknessMax());
    prtconfig::validate_range(DarknessLevelRelative, em.GetRelativeDarknessMin(),
                              em.GetRelativeDarknessMax());
    if (!em.SupportsAbsoluteDarkness())
        Flags &= ~kFlagDarknessAbsolute;

    if (em.SupportsBackfeedPercentage()) {
        // With percentage support BackFeed itself is left alone. Without it, a mode above
        // kBackfeedNone goes back to the default and the percentage is cleared.
        prtconfig::validate_range(BackfeedPercentage, 0, kBackfeedPercentageMax);
    } else if (BackFeed > kBackfeedNone) {
        BackFeed = kBackfeedDefault;
        BackfeedPercentage = 0;
    }
}

// Speeds from the model's list; ColorWorks models have print quality and suction instead.
void extconfig::ValidateSpeeds(const extmodel& em) {
    if (em.IsCWCModel()) {
        if (PrintQuality > kQualityMaxQuality)
            PrintQuality = kQualityAutomatic;
        if (SuctionStrength < kSuctionStrengthMin || SuctionStrength > kSuctionStrengthMax)
            SuctionStrength = kSuctionStrengthMax;
        return;
    }
    // All three speeds are first brought within the list's range, then settled. With an empty list
    // the limit is 0, so each speed becomes 0 and then takes the model's default.
    SpeedRules speeds;
    em.GetPrintSpeeds(speeds.list);
    speeds.fallback = em.GetDefaultPrintSpeed();
    speeds.limit = 0;
    // Searched from the back, so this is the highest speed only while the model lists its speeds
    // in ascending order. Zero entries are skipped.
    for (auto it = speeds.list.rbegin(); it != speeds.list.rend(); ++it)
        if (*it != 0) {
            speeds.limit = *it;
            break;
        }
    prtconfig::validate_range(SpeedPrint, 0, speeds.limit);
    prtconfig::validate_range(SpeedSlew, 0, speeds.limit);
    prtconfig::validate_range(SpeedBackfeed, 0, speeds.limit);
    // A speed of 0 stands for the default. Others snap to a listed speed if the model has a
    // command for them; slew and backfeed speeds without support are only kept in range.
    auto settle = [&](int32_t& speed, bool nearest) {
        if (speed == 0)
            speed = speeds.fallback;
        else if (nearest)
            speed = FindNearestValue(speeds.list, speed, speeds.fallback);
    };
    settle(SpeedPrint, true);
    settle(SpeedSlew, em.SupportsSlewSpeed());
    settle(SpeedBackfeed, em.SupportsBackfeedSpeed());
}

// Print method: one the model prints with.
void extconfig::ValidatePrintMethod(const PrinterModel& model, const extmodel& em) {
    if (model.IsInkjetPrinter()) {
        PrintMethod = kPrintInkjet;
        return;
    }
    // Changes the method only when the model supports exactly one of the two and the record names
    // the other. The printer's own setting is kept in any case.
    const bool tt = em.SupportsThermalTransfer(), dt = em.SupportsDirectThermal();
    if (tt && !dt && PrintMethod == kPrintDirectThermal)
        PrintMethod = kPrintThermalTransfer;
    if (dt && !tt && PrintMethod == kPrintThermalTransfer)
        PrintMethod = kPrintDirectThermal;
}

// Graphics encoding: Base64 only where the model takes it.
void extconfig::ValidateGraphicsEncoding(const extmodel& em) {
    if (GraphicsEncoding < kGraphicsByModel || GraphicsEncoding > kGraphicsInlineBinary)
        GraphicsEncoding = kGraphicsByModel;
    // Both encodings hang on the one EncodingZ64 bit, so a model without it loses B64 as well as
    // Z64.
    if ((GraphicsEncoding == kGraphicsB64 || GraphicsEncoding == kGraphicsZ64) &&
        !(em.GetGraphicsEncodings() & extmodel::EncodingZ64))
        GraphicsEncoding = kGraphicsByModel;
}

// ESC/Label: left adjustment, media, spot colours and colour correction.
void extconfig::ValidateEscLabel(const PrinterModel& model, const extmodel& em) {
    // The record stores the adjustment multiplied by kLeftAdjustScale, so the model's limits are
    // scaled the same way.
    prtconfig::validate_range(LeftAdjust, em.GetLeftAdjustMin() * kLeftAdjustScale,
                              em.GetLeftAdjustMax() * kLeftAdjustScale);
    // The coating is settled first: the media rules test CoatingCode, and the colour mode check
    // further down reads MediaCoatingCode.
    ValidateMediaCoating(model);
    ValidateESCLabelMedia(model);
    SpotColorTable[kSpotColorNameMax] = 0;
    // Only a table that is not there clears the name; tables that could not be read keep it.
    if (SpotColorTable[0] != 0 && em.FindSpotColorTable(SpotColorTable, nullptr, nullptr,
                                                        nullptr) == extmodel::kNoSpotColorTable)
        std::memset(SpotColorTable, 0, sizeof(SpotColorTable));
    // Values past the last mode are turned off. The colour mode itself survives only on CWC4
    // models whose coating and print quality match; otherwise CWC models return to the adjustments
    // and others to no correction.
    if (ColorCorrectionMode > kCorrectionColorMode) {
        ColorCorrectionMode = kCorrectionNone;
    } else if (ColorCorrectionMode == kCorrectionColorMode &&
               !(em.IsCWC4xxxModel() && MatchColorModeCode(MediaCoatingCode, PrintQuality))) {
        ColorCorrectionMode = em.IsCWCModel() ? kCorrectionAdjustments : kCorrectionNone;
    }
}

// Gap height of the other dialects, by resolution.
void extconfig::ValidateGapHeight(const PrinterModel& model) {
    if (model.GetYResolution() < kGapHighResolution)
        prtconfig::validate_range(GapHeight, kLowResolutionGapMin, kLowResolutionGapMax);
    else
        prtconfig::validate_range(GapHeight, kHighResolutionGapMin, kHighResolutionGapMax);
}

// Looks for the record's coating among the model's options and returns at the first match. CWC
// models use MediaCoatingCode and the others CoatingCode, so only the field in use is checked and
// reset. An empty option list also leads to the reset.
void extconfig::ValidateMediaCoating(const PrinterModel& model) {
    ExtModelView view(model);
    const extmodel& em = *view;
    const bool cwc = em.IsCWCModel();
    for (const MediaOption& option : GetMediaOptions(em, GetCoatingSettingName(em))) {
        if (cwc ? option.packed == MediaCoatingCode : option.packed == CoatingCode)
            return;
    }
    if (cwc)
        ResetCoatMatteInk(model);
    else
        ResetCoating(model);
}

void extconfig::ValidateESCLabelMedia(const PrinterModel& model) {
    ExtModelView view(model);
    const extmodel& em = *view;
    // The source is corrected before the form, which depends on it. A record with "PF" and an
    // unknown source first gets "RI" and then, since "PF" does not go with "RI", the form "PR".
    if (!IsCode(MediaSourceCode, "RE") && !IsCode(MediaSourceCode, "RI"))
        SetCode(MediaSourceCode, "RI");
    if (IsCode(MediaFormCode, "PF")) {
        if (IsCode(MediaSourceCode, "RI"))
            SetCode(MediaFormCode, "PR");
    } else if (!IsCode(MediaFormCode, "PR")) {
        SetCode(MediaFormCode, "PR");
    }

    // Narrows the darkness further than the model's range applied in ValidateSizesAndDarkness, so
    // it has to run after that.
    if (!em.IsCWC4xxxModel() && CoatingCode == kPackedM2)
        prtconfig::validate_range(DarknessLevelRelative, -6, 0);
    // Cleared before the margins are worked out, because feathered edges would rule out the
    // border.
    if (MediaType == kMediaEscBlackMark || MediaType == kMediaEscContinuousMark)
        Flags &= ~kFlagFeatherEdges;

    // The border is all or nothing. One zero margin among the stored ones sets all of them to 0;
    // if none is zero, each is replaced by the model's margin, so the stored sizes themselves do
    // not survive.
    const bool allMargins = std::all_of(std::begin(BorderMargins), std::end(BorderMargins),
                                        [](int32_t m) { return m != 0; });
    const int32_t margin = (!(Flags & kFlagFeatherEdges) && MediaType != kMediaEscDieCutMark &&
                            MediaType != kMediaEscContinuousPaper && allMargins)
                               ? BorderMarginMicrons(model)
                               : 0;
    std::fill(std::begin(BorderMargins), std::end(BorderMargins), margin);

    prtconfig::validate_range(PaperFeedAdjustment, -kPaperFeedAdjustmentLimit,
                              kPaperFeedAdjustmentLimit);
    if (MaintenanceMode > kMaintenanceManual)
        MaintenanceMode = kMaintenanceManual;
    prtconfig::validate_range(GapHeight, 0, kEscLabelGapMax);
}

// Resets first so that a shorter stored record keeps defaults in the fields it does not reach; a
// longer one is cut at kRecordSize. Null bytes leave the defaults. Validate comes last because the
// copied fields may not suit this model.
void extconfig::LoadStored(const void* bytes, size_t size, const PrinterModel& model) {
    Reset(model);
    // The copy writes over the object byte by byte, so the record's members must remain plain data
    // with no pointers or owned storage.
    if (bytes)
        std::memcpy(this, bytes, std::min(size, kRecordSize));
    Validate(model);
}

// ---------------------------------------------------------------------------------------
// Callbacks

void* CreateDriverConfig(const PrinterModel* model, const void* copyFrom) {
    // Allocates the reported size, while copies move kRecordSize bytes.
    void* block = MemoryUtility::Alloc(extconfig::kReportedSize);  // zero-filled
    if (!block)
        throw std::bad_alloc();
    extconfig* record = new (block) extconfig();
    // A source record wins over the model and is copied without validation; it must have
    // kRecordSize readable bytes. With neither argument the record is only constructed, not reset
    // to a model.
    if (copyFrom)
        std::memcpy(record, copyFrom, extconfig::kRecordSize);
    else if (model)
        record->Reset(*model);
    return record;
}

void FreeDriverConfig(void* record) {
    // Pairs with MemoryUtility::Alloc in CreateDriverConfig. No destructor runs, so the record
    // must not come to own anything.
    MemoryUtility::Free(record);
}

void ResetDriverConfig(void* record, const PrinterModel* model) {
    if (record && model)
        static_cast<extconfig*>(record)->Reset(*model);
}

void ValidateDriverConfig(void* record, const PrinterModel* model) {
    if (record && model)
        static_cast<extconfig*>(record)->Validate(*model);
}

uint32_t GetDriverConfigSize() {
    // Must stay equal to the size CreateDriverConfig allocates, so both use the same constant.
    return extconfig::kReportedSize;
}

// Exported with C linkage so that its name is not mangled. It fills the caller's table and ignores
// a null one.
extern "C" void GetDriverConfigDependencies(DriverConfigFunctions* table) {
    if (!table)
        return;
    table->Create = CreateDriverConfig;
    table->Free = FreeDriverConfig;
    table->Reset = ResetDriverConfig;
    table->Validate = ValidateDriverConfig;
    table->GetSize = GetDriverConfigSize;
}

// ---------------------------------------------------------------------------------------
// Shared rules

OString GetPrintSpeedCode(int32_t speed, const PrinterModel& model) {
    OStringArray entries;
    model.GetPropertyStringArray(kModel, kSpeeds, entries);
    for (const OString& entry : entries) {
        OStringArray parts;
        entry.Split(L":", parts);
        if (parts.GetCount() == 2 && SpeedFromText(parts[1]) == speed)
            return parts[0].Trimmed();
    }
    return OString();
}

// Returns the fallback at once when it is the wanted value, even if the list lacks it, or when the
// list is empty. Otherwise the closest entry wins, and on a tie the earlier one: for 150 in {100,
// 200} both are 50 away, so 100 is returned.
int32_t FindNearestValue(const std::vector<int32_t>& list, int32_t wanted, int32_t fallback) {
    if (wanted == fallback || list.empty())
        return fallback;
    int32_t best = list.front();
    long long bestDistance = -1;
    for (int32_t value : list) {
        // Subtracted in 64 bits, since the difference of two 32-bit values may not fit in 32.
        long long distance = std::llabs(static_cast<long long>(value) - wanted);
        if (distance == 0)
            return value;
        if (bestDistance < 0 || distance < bestDistance) {
            best = value;
            bestDistance = distance;
        }
    }
    return best;
}

// Takes a code packed by PackMediaCode and judges it by the character before the last. "M1" has
// 'M' there and gives 3; "GS1" has 'S' with 'G' above it and gives 4, while "S1" gives 3.
int32_t GetColorModeClass(int32_t code) {
    const unsigned first = (static_cast<uint32_t>(code) >> 8) & 0xFF;
    const unsigned higher = (static_cast<uint32_t>(code) >> 16) & 0xFF;
    if (first == 'B' || first == 'P')
        return 2;
    if (first == 'G')
        return 4;
    if (first == 'S')
        return higher == 'G' ? 4 : 3;
    return 3;
}

bool MatchColorModeCode(int32_t code, int32_t colorClass) {
    // Class 0 means none was chosen, so it is derived from the code. "M1" then gives class 3,
    // which its entry in the table allows.
    if (colorClass == 0)
        colorClass = GetColorModeClass(code);
    char text[5] = {};
    uint32_t bits = static_cast<uint32_t>(code);
    // Reads the code from its lowest byte, so the text comes out reversed, "M1" as "1M"; the table
    // is written that way. It stops at the first zero byte, and the fifth element keeps the text
    // terminated.
    for (int i = 0; i < 4 && (bits & 0xFF); ++i, bits >>= 8)
        text[i] = static_cast<char>(bits & 0xFF);
    static const struct {
        const char* reversed;
        int classes[2];
    } kModes[] = {{"1P", {1, 2}}, {"1M", {2, 3}}, {"1S", {2, 3}}, {"1BW", {2, 2}}, {"1G", {3, 3}}};
    for (const auto& mode : kModes)
        if (std::strcmp(text, mode.reversed) == 0)
            return colorClass == mode.classes[0] || colorClass == mode.classes[1];
    return false;
}

bool IsPostPrintActionSupported(const PrinterModel& model, int32_t action) {
    ExtModelView view(model);
    const extmodel& em = *view;
    // These two dialects accept any action here; ValidateFeedMode still corrects the record
    // against the model's cutter and rewind support.
    if (em.IsCPLZLanguage() || em.IsESCLabelLanguage())
        return true;
    if (em.IsArgoxPPLZ()) {
        if (action == extconfig::kFeedTear)
            return em.SupportsTearOff();
        if (action == extconfig::kFeedCut || action == extconfig::kFeedPartialCut)
            return em.HasCutter();
        if (action == extconfig::kFeedPeel)
            return em.SupportsPeelOffMode();
        return false;
    }
    // In the remaining dialects the printer's own setting counts as supported as soon as the model
    // can either tear off or cut. With neither, every action is refused.
    if ((action == extconfig::kFeedTear || action == extconfig::kFeedPrinter) &&
        em.SupportsTearOff())
        return true;
    if ((action == extconfig::kFeedCut || action == extconfig::kFeedPrinter) && em.HasCutter())
        return true;
    return false;
}
