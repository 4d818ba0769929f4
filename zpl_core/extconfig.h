// The driver configuration record of both ZPL plug-ins: the framework's own part, then the
// ZPL, kiosk and ESC/Label settings. The framework copies and stores the record byte for
// byte, so every field sits at a fixed position (checked below in both builds). Records are
// made, reset, validated and freed only through the five callbacks that
// GetDriverConfigDependencies hands out. No threads: a record belongs to whoever holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "prtconfig.h"
#include "OString.h"
#include "PrinterModel.h"

class extmodel;

#pragma pack(push, 4)
struct extconfig {
    prtconfig Framework;  // bytes 0-1059, the framework's
    int16_t PrintMethod;  // -1 printer, 0 direct thermal, 2 thermal transfer, 3 inkjet
    int16_t MediaType;    // -1 printer's setting, 0 continuous, 2 gap, 3 mark, ...
    int32_t BackFeed;
    int32_t BackfeedPercentage;
    int32_t SpeedPrint;  // microns per second
    int32_t SpeedSlew;
    int32_t SpeedBackfeed;
    int32_t TopAdjustmentValue;           // microns
    int32_t RestPositionAdjustmentValue;  // microns
    int32_t DarknessLevelRelative;
    int32_t DarknessLevelAbsolute;
    int16_t FeedMode;          // post-print action, see the FeedMode constants
    int16_t GraphicsEncoding;  // 0-5
    int16_t CutPause;
    int16_t NonCutPause;
    int32_t Interval;     // 0-9999
    uint16_t Flags;       // see the Flag constants
    uint16_t EpsonFlags;  // bit 0: use the printer's default CMY
    int16_t CurrentPage;  // kiosk
    int16_t NewPage;      // kiosk
    int32_t CutMargin;    // kiosk values in millimetres, as ^KV takes them
    int32_t UncutAmount;
    int32_t RetractTimeout;
    int32_t LoopLength;
    int32_t WallCompensation;
    int32_t PresentLength;
    uint16_t CoatingCode;   // packed, first character in the high byte
    char MediaFormCode[2];  // two characters in reading order, no terminator
    char MediaSourceCode[2];
    int16_t ColorCorrection;
    int16_t BlackToCMYRatio;
    int16_t MaintenanceMode;      // at most 2
    int32_t LeftAdjust;           // model range times 1000
    int32_t BorderMargins[4];     // microns; all 0 = borderless
    int32_t PaperFeedAdjustment;  // -99..99
    int32_t BarWidth;
    int32_t GapHeight;         // microns
    int32_t MediaCoatingCode;  // packed, first character in the highest used byte
    int32_t PrintQuality;
    int32_t InkDryingTime;
    int32_t SuctionStrength;
    uint16_t ColorCorrectionMode;  // 0-3
    int16_t Brightness;
    int16_t Contrast;
    int16_t Saturation;
    int16_t Cyan;
    int16_t Magenta;
    int16_t Yellow;
    int16_t Intent;
    wchar_t InputProfile[128];  // zero-terminated UTF-16
    wchar_t PrinterProfile[128];
    wchar_t SpotColorTable[64];  // at most 24 characters kept

    // Size of a record, and what the size callback reports: the allocation covers the larger
    // figure (extra bytes zeroed), so a framework that trusts either never leaves the block.
    static constexpr size_t kRecordSize = 1860;
    static constexpr size_t kReportedSize = 1868;

    static constexpr uint32_t kFrameworkWordOffset = 1024;  // written by every reset
    static constexpr uint32_t kFrameworkWordValue = 0x04040744;
    static constexpr uint32_t kEscLabelWordOffset = 1036;  // 16-bit, ESC/Label reset only
    static constexpr uint16_t kEscLabelWordValue = 5;
    static constexpr size_t kSpotColorNameMax = 24;

    // FeedMode (post-print action) codes.
    static constexpr int16_t kFeedPrinter = -1;
    static constexpr int16_t kFeedTear = 0;
    static constexpr int16_t kFeedPeel = 1;
    static constexpr int16_t kFeedRewind = 2;
    static constexpr int16_t kFeedCut = 3;
    static constexpr int16_t kFeedApplicator = 4;
    static constexpr int16_t kFeedPartialCut = 5;
    static constexpr int16_t kFeedFurther = 6;

    // CutPause (cutting feed modes) and NonCutPause (the others) codes.
    static constexpr int16_t kPauseNone = 0;
    static constexpr int16_t kPauseEachLabel = 1;
    static constexpr int16_t kPauseInterval = 2;  // every Interval labels
    static constexpr int16_t kPauseBatch = 3;     // the framework's batch count
    static constexpr int16_t kPauseEndOfJob = 4;

    // MediaType codes. ESC/Label models read 2 as die-cut and 3 as continuous; 7 to 11 are
    // theirs alone (8 to 11 CW-C4000 only).
    static constexpr int16_t kMediaPrinter = -1;  // the printer's setting
    static constexpr int16_t kMediaContinuous = 0;
    static constexpr int16_t kMediaNonContinuousNoMark = 1;  // gap media without a mark sensor
    static constexpr int16_t kMediaGap = 2;                  // non-continuous web
    static constexpr int16_t kMediaMark = 3;
    static constexpr int16_t kMediaEdgeNotch = 4;
    static constexpr int16_t kMediaCenterNotch = 5;
    static constexpr int16_t kMediaMultiColumn = 6;
    static constexpr int16_t kMediaEscBlackMark = 7;
    static constexpr int16_t kMediaEscContinuousMark = 8;
    static constexpr int16_t kMediaEscDieCutMark = 9;
    static constexpr int16_t kMediaEscContinuousPaper = 10;
    static constexpr int16_t kMediaEscWristband = 11;

    // PrintMethod codes.
    static constexpr int16_t kPrintMethodPrinter = -1;  // the printer's setting
    static constexpr int16_t kPrintDirectThermal = 0;
    static constexpr int16_t kPrintThermalTransfer = 2;
    static constexpr int16_t kPrintInkjet = 3;

    // GraphicsEncoding codes.
    static constexpr int16_t kGraphicsByModel = 0;  // :Z64: where the model takes it, else hex
    static constexpr int16_t kGraphicsHex = 1;
    static constexpr int16_t kGraphicsCompressedHex = 2;
    static constexpr int16_t kGraphicsB64 = 3;
    static constexpr int16_t kGraphicsZ64 = 4;
    static constexpr int16_t kGraphicsInlineBinary = 5;  // never stored on the printer

    // BackFeed codes.
    static constexpr int32_t kBackfeedDefault = 0;
    static constexpr int32_t kBackfeedBefore = 1;
    static constexpr int32_t kBackfeedAfter = 2;
    static constexpr int32_t kBackfeedNone = 3;
    static constexpr int32_t kBackfeedPercentage = 4;  // by BackfeedPercentage

    // ColorCorrectionMode codes of CW-C models.
    static constexpr uint16_t kCorrectionAdjustments = 0;  // the six colour adjustments
    static constexpr uint16_t kCorrectionProfiles = 1;     // ICC profiles and intent
    static constexpr uint16_t kCorrectionNone = 2;
    static constexpr uint16_t kCorrectionColorMode = 3;  // CW-C4000: by the coating's colour mode

    // PrintQuality codes of ESC/Label models.
    static constexpr int32_t kQualityAutomatic = 0;
    static constexpr int32_t kQualityMaxSpeed = 1;
    static constexpr int32_t kQualitySpeed = 2;
    static constexpr int32_t kQualityNormal = 3;
    static constexpr int32_t kQualityQuality = 4;
    static constexpr int32_t kQualityMaxQuality = 5;

    // MaintenanceMode codes.
    static constexpr int16_t kMaintenancePrinter = -1;
    static constexpr int16_t kMaintenanceAutomatic = 1;
    static constexpr int16_t kMaintenanceManual = 2;

    // Limits of the record's values.
    static constexpr int32_t kIntervalMax = 9999;
    static constexpr int32_t kBackfeedPercentageMax = 100;
    static constexpr int32_t kSuctionStrengthMin = 1;
    static constexpr int32_t kSuctionStrengthMax = 10;  // also the default
    static constexpr int32_t kInkDryingTimeMax = 5;
    static constexpr int32_t kPaperFeedAdjustmentLimit = 99;  // either way
    static constexpr int32_t kLeftAdjustScale = 1000;         // LeftAdjust per model unit
    // Gap height in microns: ESC/Label models, then by resolution for the others.
    static constexpr int32_t kEscLabelGapMax = 6000;
    static constexpr int32_t kGapHighResolution =
        300;  // dots per inch from which the high limits hold
    static constexpr int32_t kLowResolutionGapMin = 2002;
    static constexpr int32_t kLowResolutionGapMax = 30030;
    static constexpr int32_t kHighResolutionGapMin = 1524;
    static constexpr int32_t kHighResolutionGapMax = 20320;

    // Flags bits.
    static constexpr uint16_t kFlagPauseAfterCut = 0x0001;
    static constexpr uint16_t kFlagSetTopAdjustment = 0x0002;
    static constexpr uint16_t kFlagSetRestPosition = 0x0004;
    static constexpr uint16_t kFlagOwnSpeeds = 0x0008;
    static constexpr uint16_t kFlagOwnDarkness = 0x0010;
    static constexpr uint16_t kFlagDarknessAbsolute = 0x0020;
    static constexpr uint16_t kFlagDoubleHeatMask = 0x00C0;
    static constexpr uint16_t kFlagEscLabel = 0x0100;
    static constexpr uint16_t kFlagOwnBarWidth = 0x0200;
    static constexpr uint16_t kFlagFeatherEdges = 0x0400;
    static constexpr uint16_t kFlagBit11 = 0x0800;
    static constexpr uint16_t kFlagBeepAfterJob = 0x1000;
    static constexpr uint16_t kFlagBidirectional = 0x2000;
    static constexpr uint16_t kFlagAllProfiles = 0x4000;
    static constexpr uint16_t kFlagAutoSuction = 0x8000;

    static constexpr uint16_t kEpsonDefaultCmy = 0x0001;

    // Profile names of InputProfile and PrinterProfile that both modules write and read: the
    // colour system's built-in profile (the input default) and the printer profile chosen by
    // media and quality (the printer default).
    static constexpr const wchar_t* kBuiltInInputProfile = L"sRGB Color Space Profile.icm";
    static constexpr const wchar_t* kAutomaticProfile = L"Automatic Selection";

    // Ink model of CW-C6000 printers (extmodel::GetInkModel) with matte black ink.
    static constexpr uint8_t kInkMatteBlack = 1;

    void Reset(const PrinterModel& model);
    void Validate(const PrinterModel& model);
    void ResetCoating(const PrinterModel& model);
    void ResetCoatMatteInk(const PrinterModel& model);
    void ResetESCLabelSettings(const PrinterModel& model);
    void ValidateMediaCoating(const PrinterModel& model);
    void ValidateESCLabelMedia(const PrinterModel& model);
    // The steps of Validate, in its order; each puts its group of fields in range (em is the
    // ZPL view of model).
    void ValidateFeedMode(const extmodel& model);
    void ValidateMediaType(const extmodel& model);
    void ValidateRestPosition(const PrinterModel& model, const extmodel& em);
    void ValidateSizesAndDarkness(const PrinterModel& model, const extmodel& em);
    void ValidateSpeeds(const extmodel& model);
    void ValidatePrintMethod(const PrinterModel& model, const extmodel& em);
    void ValidateGraphicsEncoding(const extmodel& model);
    void ValidateEscLabel(const PrinterModel& model, const extmodel& em);
    void ValidateGapHeight(const PrinterModel& model);

    // A stored record of any size (older, newer or damaged): the bytes there are taken over
    // the model's defaults, then the whole is validated. Never reads beyond size bytes.
    void LoadStored(const void* bytes, size_t size, const PrinterModel& model);
};
#pragma pack(pop)

static_assert(sizeof(wchar_t) == 2, "the record stores UTF-16 texts");
static_assert(sizeof(prtconfig) == 1060, "framework part of the record");
static_assert(sizeof(extconfig) == extconfig::kRecordSize, "record size");
static_assert(offsetof(extconfig, PrintMethod) == 1060);
static_assert(offsetof(extconfig, MediaType) == 1062);
static_assert(offsetof(extconfig, BackFeed) == 1064);
static_assert(offsetof(extconfig, BackfeedPercentage) == 1068);
static_assert(offsetof(extconfig, SpeedPrint) == 1072);
static_assert(offsetof(extconfig, SpeedSlew) == 1076);
static_assert(offsetof(extconfig, SpeedBackfeed) == 1080);
static_assert(offsetof(extconfig, TopAdjustmentValue) == 1084);
static_assert(offsetof(extconfig, RestPositionAdjustmentValue) == 1088);
static_assert(offsetof(extconfig, DarknessLevelRelative) == 1092);
static_assert(offsetof(extconfig, DarknessLevelAbsolute) == 1096);
static_assert(offsetof(extconfig, FeedMode) == 1100);
static_assert(offsetof(extconfig, GraphicsEncoding) == 1102);
static_assert(offsetof(extconfig, CutPause) == 1104);
static_assert(offsetof(extconfig, NonCutPause) == 1106);
static_assert(offsetof(extconfig, Interval) == 1108);
static_assert(offsetof(extconfig, Flags) == 1112);
static_assert(offsetof(extconfig, EpsonFlags) == 1114);
static_assert(offsetof(extconfig, CurrentPage) == 1116);
static_assert(offsetof(extconfig, NewPage) == 1118);
static_assert(offsetof(extconfig, CutMargin) == 1120);
static_assert(offsetof(extconfig, UncutAmount) == 1124);
static_assert(offsetof(extconfig, RetractTimeout) == 1128);
static_assert(offsetof(extconfig, LoopLength) == 1132);
static_assert(offsetof(extconfig, WallCompensation) == 1136);
static_assert(offsetof(extconfig, PresentLength) == 1140);
static_assert(offsetof(extconfig, CoatingCode) == 1144);
static_assert(offsetof(extconfig, MediaFormCode) == 1146);
static_assert(offsetof(extconfig, MediaSourceCode) == 1148);
static_assert(offsetof(extconfig, ColorCorrection) == 1150);
static_assert(offsetof(extconfig, BlackToCMYRatio) == 1152);
static_assert(offsetof(extconfig, MaintenanceMode) == 1154);
static_assert(offsetof(extconfig, LeftAdjust) == 1156);
static_assert(offsetof(extconfig, BorderMargins) == 1160);
static_assert(offsetof(extconfig, PaperFeedAdjustment) == 1176);
static_assert(offsetof(extconfig, BarWidth) == 1180);
static_assert(offsetof(extconfig, GapHeight) == 1184);
static_assert(offsetof(extconfig, MediaCoatingCode) == 1188);
static_assert(offsetof(extconfig, PrintQuality) == 1192);
static_assert(offsetof(extconfig, InkDryingTime) == 1196);
static_assert(offsetof(extconfig, SuctionStrength) == 1200);
static_assert(offsetof(extconfig, ColorCorrectionMode) == 1204);
static_assert(offsetof(extconfig, Brightness) == 1206);
static_assert(offsetof(extconfig, Contrast) == 1208);
static_assert(offsetof(extconfig, Saturation) == 1210);
static_assert(offsetof(extconfig, Cyan) == 1212);
static_assert(offsetof(extconfig, Magenta) == 1214);
static_assert(offsetof(extconfig, Yellow) == 1216);
static_assert(offsetof(extconfig, Intent) == 1218);
static_assert(offsetof(extconfig, InputProfile) == 1220);
static_assert(offsetof(extconfig, PrinterProfile) == 1476);
static_assert(offsetof(extconfig, SpotColorTable) == 1732);

// The five callbacks through which the framework makes, resets, validates and frees
// records, in the order the modules hand them out.
extern "C" {
typedef void* (*CreateDriverConfigFn)(const PrinterModel* model, const void* copyFrom);
typedef void (*FreeDriverConfigFn)(void* record);
typedef void (*ResetDriverConfigFn)(void* record, const PrinterModel* model);
typedef void (*ValidateDriverConfigFn)(void* record, const PrinterModel* model);
typedef uint32_t (*GetDriverConfigSizeFn)();
}

struct DriverConfigFunctions {
    CreateDriverConfigFn Create;
    FreeDriverConfigFn Free;
    ResetDriverConfigFn Reset;
    ValidateDriverConfigFn Validate;
    GetDriverConfigSizeFn GetSize;
};

// New record (zero-filled, kReportedSize bytes): a byte copy of copyFrom's record when
// given, else the model's defaults (a null model leaves it zeroed). Throws std::bad_alloc
// when memory runs out. The block comes from the framework's heap (MemoryUtility).
void* CreateDriverConfig(const PrinterModel* model, const void* copyFrom);
void FreeDriverConfig(void* record);                              // null allowed
void ResetDriverConfig(void* record, const PrinterModel* model);  // null record or model: nothing
void ValidateDriverConfig(void* record, const PrinterModel* model);  // likewise
uint32_t GetDriverConfigSize();                                      // kReportedSize

// Copies the module's callback table into the caller's; null is ignored. Both plug-ins
// export it by this name.
extern "C" void GetDriverConfigDependencies(DriverConfigFunctions* table);

// --- rules shared with the property controls and the print module ---------------------

// Code of the model's "~Speeds.Print" entry whose speed (microns per second) equals speed,
// trimmed; empty when none does.
OString GetPrintSpeedCode(int32_t speed, const PrinterModel& model);
// fallback when wanted is the fallback or the list is empty; else the first entry equal to
// wanted, or the nearest one (the earliest wins a tie).
int32_t FindNearestValue(const std::vector<int32_t>& list, int32_t wanted, int32_t fallback);
// Colour-mode class (2, 3 or 4) of a packed media coating code.
int32_t GetColorModeClass(int32_t code);
// Whether a packed media coating code may be used in a colour-mode class (0: its own).
bool MatchColorModeCode(int32_t code, int32_t colorClass);
// Whether the model offers a post-print action (FeedMode codes).
bool IsPostPrintActionSupported(const PrinterModel& model, int32_t action);
// Packs a 2- or 3-character code, first character in the highest used byte; 0 for other
// lengths.
int32_t PackMediaCode(const OString& code);

// One ESC/Label media option of the model ("~Media.Settings.<setting>" entries "code:name"):
// its code (at least two characters), the packed first three characters and the media name.
struct MediaOption {
    OString code;
    int32_t packed;
    OString name;
};
// The options of a media setting in the model's order; entries that do not split at ":" into
// exactly two parts, or whose code is shorter than two characters, are left out.
std::vector<MediaOption> GetMediaOptions(const extmodel& model, const OString& settingName);
// The margin of each edge, in microns, of an ESC/Label printer that does not print
// borderless: 35 dots at the model's Y resolution.
int32_t BorderMarginMicrons(const PrinterModel& model);
// The setting that lists the model's coatings: "CoatMatteInk" on CW-C6000 models whose ink
// model is 1 (matte black ink), else "Coating".
OString GetCoatingSettingName(const extmodel& model);
