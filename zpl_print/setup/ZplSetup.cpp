// Printer setup from the driver record: the ZPL and ESC/Label setup commands of the page
// setup block, the kiosk and backfeed commands of the page trailer, the spot-colour file and
// the ColorWorks profile name. Language differences come from the job's dialect; the model
// answers only what it can do.
#include "extconfig.h"

#include "CommandRanges.h"
#include "Dots.h"

#include "JobDialect.h"
#include "ZplSettings.h"
#include "extmodel.h"
#include "extstream.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int32_t kEscLabelLeftMarginMicrons = 2000;  // ColorWorks series print from here
const int32_t kEscLabelMinimumOffset = 24;        // dots, the plain models' narrowest offset
const int32_t kSignedTearOffFrom = 100;           // "~TearOff.Max" from which ~TA takes a sign
const int kTearOffDigits = 3;
const int kAbsoluteDarknessDigits = 2;
const char kUclFileName[] = "UCLFILE1.UCL";
const int kDoubleHeatShift = 6;

// Letter of a value in a table, or the table's answer for anything else.
struct Letter {
    int32_t Value;
    const char* Text;
};
template <size_t N>
const char* Pick(const Letter (&table)[N], int32_t value, const char* otherwise) {
    for (const Letter& entry : table)
        if (entry.Value == value)
            return entry.Text;
    return otherwise;
}

void Format(extstream& stream, const char* text) {
    stream.WriteFormatCommand(text);
}

bool Cuts(int32_t feedMode) {
    return feedMode == extconfig::kFeedCut || feedMode == extconfig::kFeedPartialCut;
}

bool Series(const JobDialect& dialect) {
    return dialect.ColorWorks != JobDialect::kNoSeries;
}

// Quality class of a record: its PrintQuality, or the class of its coating code for 0.
int32_t QualityOf(const extconfig& record) {
    return record.PrintQuality == 0 ? GetColorModeClass(record.MediaCoatingCode)
                                    : record.PrintQuality;
}

uint8_t CodeByte(int32_t code, int index) {
    return static_cast<uint8_t>(static_cast<uint32_t>(code) >> (8 * index));
}

void WriteArgoxEscape(extstream& stream, const char* text) {
    stream.WriteBYTE(extstream::kEscape);
    stream << text;
}

}  // namespace

bool extconfig::IsMirrored() const {
    return (Framework.Options & prtconfig::kOptionMirrored) != 0;
}

bool RestPositionApplies(const extmodel& model, const JobDialect& dialect, int32_t feedMode) {
    if (dialect.Speaks(JobDialect::kCPLZ) || dialect.EscLabel())
        return true;
    if (dialect.Speaks(JobDialect::kArgoxPPLZ)) {
        switch (feedMode) {
        case extconfig::kFeedTear:
            return model.SupportsTearOff();
        case extconfig::kFeedCut:
        case extconfig::kFeedPartialCut:
            return model.HasCutter();
        case extconfig::kFeedPeel:
            return model.SupportsPeelOffMode();
        default:
            return false;
        }
    }
    const bool tear = feedMode == extconfig::kFeedTear || feedMode == extconfig::kFeedPrinter;
    const bool cut = feedMode == extconfig::kFeedCut || feedMode == extconfig::kFeedPrinter;
    return (tear && model.SupportsTearOff()) || (cut && model.HasCutter());
}

void extconfig::WriteZPLSetup(extstream& stream, const extmodel& model, const JobDialect& dialect,
                              int32_t printerPageWidth, int32_t labelLength) const {
    const ZplSettings settings(model.GetRegistry());
    const bool reprintAfterError = settings.ReprintAfterError();
    const bool detectMissingLabel = settings.DetectMissingLabel();
    const bool argox = dialect.Speaks(JobDialect::kArgoxPPLZ);
    const int32_t dpi = stream.GetDotsPerInch();

    if (dialect.SetupPreamble) {
        Format(stream, "SZ2");
        Format(stream, "JMA");
        stream << endl;
    }
    Format(stream, "MCY");
    Format(stream, "PM");
    stream << (IsMirrored() ? "Y" : "N") << endl;

    // Sizes and offsets within what their commands take, whatever the record holds.
    namespace R = CommandRanges;
    Format(stream, "PW");
    stream << R::PrintWidth.Clamp(printerPageWidth);
    if (model.SupportsDirectThermal() && model.SupportsThermalTransfer() &&
        PrintMethod != kPrintMethodPrinter) {
        Format(stream, "MT");
        stream << (PrintMethod == kPrintDirectThermal ? "D" : "T");
    }
    stream << endl;

    auto labelLengthLine = [&] {
        Format(stream, "LL");
        stream << R::LabelLength.Clamp(labelLength) << endl;
    };
    if (MediaType == kMediaPrinter) {
        if (dialect.LengthWithSensing)
            labelLengthLine();
    } else if (model.SupportsArgoxMediaKI8()) {
        static const Letter kKI8[] = {
            {2, "KI81"}, {3, "KI80"}, {4, "KI81"}, {5, "KI82"}, {6, "KI80"}};
        if (MediaType == kMediaContinuous) {
            Format(stream, "MNN");
            labelLengthLine();
            stream.WriteArgoxMediaFeed(0);
        } else if (MediaType >= 1 && MediaType <= 6) {
            Format(stream, MediaType == 3 || MediaType == 6 ? "MNM" : "MNY");
            stream << endl;
            stream.WriteArgoxMediaFeed(GapHeight);
            if (const char* ki = Pick(kKI8, MediaType, nullptr)) {
                WriteArgoxEscape(stream, ki);
                stream << endl;
            }
        }
    } else {
        // A type the table does not name leaves the bare ^MN.
        Format(stream, "MN");
        static const Letter kArgoxSensing[] = {{1, "Y"}, {2, "Y"}, {3, "Y"}};
        static const Letter kSensing[] = {{1, "Y"}, {2, "W"}, {3, "M"}};
        if (MediaType == kMediaContinuous) {
            stream << "N";
            labelLengthLine();
            stream.WriteArgoxMediaFeed(0);
        } else if (const char* letter =
                       Pick(argox ? kArgoxSensing : kSensing, MediaType, nullptr)) {
            stream << letter << endl;
            if (dialect.LengthWithSensing)
                labelLengthLine();
            stream.WriteArgoxMediaFeed(GapHeight);
        }
    }

    if (Flags & kFlagSetTopAdjustment) {
        Format(stream, "LT");
        stream << R::LabelTop.Clamp(MicronsToDots(TopAdjustmentValue, dpi)) << endl;
    }

    if ((Flags & kFlagSetRestPosition) && RestPositionApplies(model, dialect, FeedMode)) {
        const int32_t rest = MicronsToDots(RestPositionAdjustmentValue, dpi);
        if (argox && (FeedMode == kFeedPeel || Cuts(FeedMode))) {
            WriteArgoxEscape(stream, "KI;");
            stream << rest;
        } else {
            stream.WriteControlCommand("TA");
            if (model.GetTearOffMax() < kSignedTearOffFrom)
                stream << R::TearOff.Clamp(rest);
            else
                stream.WriteSignedNumber(R::TearOff.Clamp(rest), kTearOffDigits, false);
        }
        stream << endl;
    }

    WriteBackfeedCommand(stream, model, false);

    if (FeedMode != kFeedPrinter) {
        if (argox && FeedMode != kFeedRewind) {
            if (Cuts(FeedMode)) {
                if (model.ArgoxSupportsGuillotineCutter()) {
                    WriteArgoxEscape(stream, "KIL");
                    if (model.ArgoxGetSelectedCutterType() == 1)
                        stream << (FeedMode == kFeedPartialCut ? "1,1" : "1,0");
                    else
                        stream << "0";
                    stream << endl;
                }
                stream.WriteControlCommand("JSA");
            } else {
                stream.WriteControlCommand("JSN");
            }
        }
        static const Letter kHandling[] = {
            {kFeedPeel, "P"}, {kFeedRewind, "R"}, {kFeedApplicator, "A"}};
        Format(stream, "MM");
        if (FeedMode == kFeedTear) {
            stream << (dialect.Kiosk ? "K" : "T");
        } else if (Cuts(FeedMode)) {
            if (dialect.Kiosk) {
                stream << "K";
                WriteKioskPresenterSetup(stream);
            } else {
                stream << "C";
            }
            stream.m_cutterMode = true;
        } else {
            stream << Pick(kHandling, FeedMode, "");
        }
        stream << endl;
    }

    if (Flags & kFlagOwnDarkness) {
        if (Flags & kFlagDarknessAbsolute) {
            stream.WriteControlCommand("SD");
            stream.WriteSignedNumber(DarknessLevelAbsolute, kAbsoluteDarknessDigits, false);
            Format(stream, "MD0");
        } else {
            Format(stream, "MD");
            stream << DarknessLevelRelative;
        }
        stream << endl;
        if (model.SupportsDoubleHeat()) {
            stream.WriteControlCommand("!G");
            stream << ((Flags & kFlagDoubleHeatMask) >> kDoubleHeatShift) << endl;
        }
    }

    if (Flags & kFlagOwnSpeeds) {
        Format(stream, "PR");
        stream << GetPrintSpeedCode(SpeedPrint, model).ToUtf8();
        if (model.SupportsSlewSpeed())
            stream << "," << GetPrintSpeedCode(SpeedSlew, model).ToUtf8();
        if (model.SupportsBackfeedSpeed())
            stream << "," << GetPrintSpeedCode(SpeedBackfeed, model).ToUtf8();
        stream << endl;
    }

    // ^ML only when the user asked for missing-label detection and the model takes it.
    if (detectMissingLabel && model.SupportsMLCommand()) {
        Format(stream, "ML");
        stream << R::LabelLength.Clamp(static_cast<int64_t>(labelLength) + 1) << endl;
    }

    Format(stream, "JZ");
    stream << (reprintAfterError ? "Y" : "N") << endl;
}

void extconfig::WriteBackfeedCommand(extstream& stream, const extmodel& model,
                                     bool afterCut) const {
    if (!model.SupportsJSCommand() || FeedMode == kFeedTear || FeedMode == kFeedRewind)
        return;
    if (afterCut)
        stream.WriteFormatCommand("JS");
    else
        stream.WriteControlCommand("JS");
    static const Letter kBackfeed[] = {
        {kBackfeedBefore, "B"}, {kBackfeedAfter, "A"}, {kBackfeedNone, "O"}};
    if (BackFeed == kBackfeedPercentage)
        stream << BackfeedPercentage;
    else
        stream << Pick(kBackfeed, BackFeed, "N");
    stream << endl;
}

void extconfig::WriteKioskPresenterSetup(extstream& stream) const {
    Format(stream, "KV");
    if (FeedMode == kFeedPartialCut) {
        stream << UncutAmount << "," << CutMargin << ",0,0,0";
        return;
    }
    stream << "0," << CutMargin << ",";
    switch (CurrentPage) {
    case 2:
        stream << "0," << RetractTimeout << "," << LoopLength;
        break;
    case 0: {
        static const Letter kNewPage[] = {{2, "2,0"}, {1, "1,0"}};
        stream << Pick(kNewPage, NewPage, "0,0") << "," << LoopLength;
        break;
    }
    default:
        stream << "0,0," << LoopLength;
        if (CurrentPage == 1)
            Format(stream, "CP0");
        break;
    }
}

void extconfig::WriteKioskQuantity(extstream& stream, const OString& quantity, int32_t pauses,
                                   const OString& replicates, bool pauseOverride) const {
    if (quantity.ToInt() < 2) {
        Format(stream, "CN1");
        stream << endl;
        Format(stream, "PN0");
    } else {
        Format(stream, "PQ");
        stream << quantity.ToUtf8() << "," << pauses << "," << replicates.ToUtf8()
               << (pauseOverride ? ",Y" : ",N");
    }
    stream << endl;
    if (pauseOverride) {
        WriteArgoxEscape(stream, "PL");
        stream << WallCompensation;
        Format(stream, "PN");
        stream << PresentLength;
    }
}

void extconfig::WriteColorCorrectionOff(extstream& stream) const {
    Format(stream, "S(CPC,C,N");
    stream << endl;
}

void extconfig::WriteColorAdjustments(extstream& stream) const {
    Format(stream, "S(CPC,C,V");
    stream << endl;
    const struct {
        const char* Command;
        int16_t Value;
    } kAdjustments[] = {{"S(CPC,R,", Brightness}, {"S(CPC,A,", Saturation}, {"S(CPC,O,", Contrast},
                        {"S(CPC,N,", Cyan},       {"S(CPC,M,", Magenta},    {"S(CPC,L,", Yellow}};
    for (const auto& adjustment : kAdjustments) {
        Format(stream, adjustment.Command);
        stream << adjustment.Value << endl;
    }
}

void extconfig::WriteESCLabelSetup(extstream& stream, const extmodel& model,
                                   const JobDialect& dialect) const {
    const bool series = Series(dialect);
    const bool c6 = dialect.ColorWorks == JobDialect::kCWC6;
    const int32_t dpi = stream.GetDotsPerInch();
    const char* resolutions[] = {"S(CLR,R,", "S(CLR,P,", series ? "S(CLR,Z," : nullptr};
    for (const char* command : resolutions)
        if (command) {
            Format(stream, command);
            stream << dpi << endl;
        }

    WriteESCLabelMediaForm(stream, dialect);

    if (Flags & kFlagOwnDarkness) {
        Format(stream, "S(CPC,D,");
        stream << ((Flags & kFlagDarknessAbsolute) ? DarknessLevelAbsolute : DarknessLevelRelative)
               << endl;
    }

    bool qualityAndMode = true;
    if (c6) {
        Format(stream, "S(CPC,I");
        if (stream.m_uclDownloaded)
            stream << ",R:" << kUclFileName;
        stream << endl;
    } else if (!series) {
        Format(stream, ColorCorrection == 1 ? "S(CPC,C,N" : "S(CPC,C,E");
        stream << endl;
        qualityAndMode = false;
    }
    if (qualityAndMode) {
        static const Letter kQuality[] = {{kQualityMaxSpeed, "D"},
                                          {kQualitySpeed, "S"},
                                          {kQualityQuality, "Q"},
                                          {kQualityMaxQuality, "M"}};
        Format(stream, "S(CPC,Q,");
        stream << Pick(kQuality, QualityOf(*this), "N") << endl;
        if (ColorCorrectionMode == kCorrectionAdjustments) {
            WriteColorAdjustments(stream);
        } else if (ColorCorrectionMode == kCorrectionColorMode) {
            WriteColorCorrectionOff(stream);
        } else {
            Format(stream, "S(CPC,C,D");
            stream << endl;
        }
    }

    int32_t blackRatio = BlackToCMYRatio;
    if (series && (EpsonFlags & kEpsonDefaultCmy)) {
        blackRatio = 0;
        const uint8_t first = CodeByte(MediaCoatingCode, 1);
        const bool twoCharacters =
            CodeByte(MediaCoatingCode, 2) == 0 && first != 0 && CodeByte(MediaCoatingCode, 0) != 0;
        if (model.GetInkModel() == 1 && twoCharacters &&
            (first == 'M' || first == 'P' || first == 'T') && PrintQuality >= 2 &&
            PrintQuality <= 4)
            blackRatio = -2;
    }
    Format(stream, "S(CPC,P,");
    stream << blackRatio << endl;

    if (Flags & kFlagOwnBarWidth) {
        Format(stream, "S(CBW,C,");
        stream << BarWidth << endl;
    }

    if (!series) {
        if (MaintenanceMode > 0) {
            Format(stream, "S(CMP,F,");
            stream << MaintenanceMode << endl;
        }
        if (Flags & kFlagOwnSpeeds) {
            Format(stream, "S(CMP,S,");
            stream << GetPrintSpeedCode(SpeedPrint, model).ToUtf8() << endl;
        }
    }

    if (FeedMode != kFeedPrinter) {
        static const Letter kFeed[] = {
            {kFeedTear, "T"},       {kFeedPeel, "P"},       {kFeedRewind, "R"}, {kFeedCut, "C"},
            {kFeedPartialCut, "C"}, {kFeedApplicator, "A"}, {kFeedFurther, "A"}};
        Format(stream, "S(CMP,M,");
        stream << Pick(kFeed, FeedMode, "") << endl;
        if (Cuts(FeedMode))
            stream.m_cutterMode = true;
    }

    const int32_t rest = MicronsToDots(RestPositionAdjustmentValue, dpi);
    if (series) {
        Format(stream, (Flags & kFlagBidirectional) ? "S(CMP,D,B" : "S(CMP,D,U");
        stream << endl;
    }
    if (!series || c6) {
        stream.WriteControlCommand("TA");
        stream << rest;
    }

    Format(stream, "PM");
    stream << (IsMirrored() ? "Y" : "N") << endl;

    if (series) {
        if (Flags & kFlagAutoSuction) {
            Format(stream, "S(CMF,S,D");
            stream << endl;
        } else {
            Format(stream, "S(CMF,S,E");
            stream << endl;
            Format(stream, "S(CMF,M,");
            stream << SuctionStrength << endl;
        }
    } else {
        Format(stream, "S(CLP,M,");
        stream << PaperFeedAdjustment << endl;
    }

    if (model.SupportsInkDryTime()) {
        Format(stream, "S(CMS,H,");
        stream << InkDryingTime << endl;
    }
}

void extconfig::WriteESCLabelMediaForm(extstream& stream, const JobDialect& dialect) const {
    Format(stream, "S(CLM,T,");
    if (Series(dialect)) {
        if (const uint8_t highest = CodeByte(MediaCoatingCode, 2))
            stream << static_cast<char>(highest);
        stream << static_cast<char>(CodeByte(MediaCoatingCode, 1))
               << static_cast<char>(CodeByte(MediaCoatingCode, 0));
    } else {
        stream << static_cast<char>(CoatingCode >> 8) << static_cast<char>(CoatingCode & 0xFF);
    }
    stream << endl;
    if (MediaType == kMediaPrinter)
        return;
    static const Letter kForm[] = {{7, "CP"}, {8, "CP"}, {9, "CL"}, {10, "CL"}, {11, "WB"}};
    static const Letter kDetection[] = {{3, "M"}, {7, "N"},  {8, "M"},
                                        {9, "N"}, {10, "M"}, {11, "M"}};
    if (dialect.ColorWorks != JobDialect::kCWC6) {
        Format(stream, "S(CLM,F,");
        stream << Pick(kForm, MediaType, "DL") << endl;
    }
    Format(stream, "S(CLM,D,");
    stream << Pick(kDetection, MediaType, "W") << endl;
}

void extconfig::WriteESCLabelMediaSetup(extstream& stream, const extmodel& model,
                                        const JobDialect& dialect, int32_t width, int32_t length,
                                        int32_t physicalWidth, int32_t printingOffset) const {
    const bool series = Series(dialect);
    if (!series) {
        Format(stream, "S(CLS,W,");
        stream << physicalWidth << endl;
    }
    Format(stream, "S(CLS,P,");
    stream << width << endl;
    Format(stream, "S(CLS,L,");
    stream << length << endl;
    if (series) {
        Format(stream, "S(CLS,C,");
        stream << MicronsToDots(GapHeight, model.GetYResolution()) << endl;
        stream.m_horizontalOffset =
            MicronsToDots(kEscLabelLeftMarginMicrons, model.GetXResolution());
        if (dialect.ColorWorks == JobDialect::kCWC4) {
            static const Letter kGap[] = {{2, "48"}, {3, "48"}, {9, "48"}, {10, "48"},
                                          {7, "0"},  {8, "0"},  {11, "0"}};
            if (const char* gap = Pick(kGap, MediaType, nullptr)) {
                Format(stream, "S(CLS,G,");
                stream << gap << endl;
            }
        }
        return;
    }
    const int32_t offset = std::max(printingOffset, kEscLabelMinimumOffset);
    stream.m_horizontalOffset = offset;
    Format(stream, "S(CLS,G,");
    stream << offset << endl;
    const char* margins[] = {"S(CLW,T,", "S(CLW,B,", "S(CLW,L,", "S(CLW,R,"};
    for (int i = 0; i < 4; ++i) {
        Format(stream, margins[i]);
        stream << MicronsToDots(BorderMargins[i], stream.GetDotsPerInch()) << endl;
    }
    Format(stream, (Flags & kFlagFeatherEdges) ? "S(CPC,E,E" : "S(CPC,E,D");
    stream << endl;
}

OString extconfig::GetICCProfileName(const extmodel& model) const {
    if (PrinterProfile[0] == L'\0')
        return OString(L"CW-C6000Series_MattePaper_Normal.icc");
    const OString profile(PrinterProfile);
    if (profile != OString(L"Automatic Selection"))
        return profile;
    const bool c6 = model.IsCWC6xxxModel(), c4 = !c6 && model.IsCWC4xxxModel();
    std::wstring name = c6 ? L"CW-C6000Series_" : c4 ? L"CW-C4000Series_" : L"";
    const uint8_t media = CodeByte(MediaCoatingCode, 1), above = CodeByte(MediaCoatingCode, 2);
    switch (media) {
    case 'B':
        name += L"Wristband_";
        break;
    case 'G':
        name += above == 'P' ? L"HighGlossyPaper_" : L"GlossyPaper_";
        break;
    case 'P':
        name += L"PlainPaper_";
        break;
    case 'S':
        name += above == 'G' ? L"GlossyFilm_" : L"Synthetic_";
        break;
    case 'T':
        name += L"TexturePaper_";
        break;
    default:
        name += L"MattePaper_";
        break;
    }
    static const struct {
        int32_t Quality;
        const wchar_t* Text;
    } kQualities[] = {
        {1, L"MaxSpeed"}, {2, L"Speed"}, {3, L"Normal"}, {4, L"Quality"}, {5, L"MaxQuality"}};
    const wchar_t* quality = L"Normal";
    for (const auto& entry : kQualities)
        if (entry.Quality == QualityOf(*this))
            quality = entry.Text;
    name += quality;
    if (model.GetInkModel() == 1)
        name += L"_MK";
    name += c6 ? L".icc" : c4 ? L"_BK.icc" : L"";
    return OString(name.c_str());
}

void extconfig::DownloadUCLFile(extstream& stream) const {
    std::vector<uint8_t> file;
    if (SpotColorTable[0] == L'\0' || !stream.ReadUCLFile(SpotColorTable, file))
        return;
    stream.WriteControlCommand("DYR:");
    stream << kUclFileName << ",B,UCL," << static_cast<int>(file.size()) << ",0,";
    stream.write(file.data(), file.size());
    stream << endl;
    stream.m_uclDownloaded = true;
}
