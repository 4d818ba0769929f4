// ESC/Label printer setup from the driver record (Epson ColorWorks and the plain ESC/Label
// models): the "S(" setup block of every page setup, command group by command group in the
// printer's order, the media setup, the colour settings, the spot-colour file of CW-C6000
// models and the ICC profile name of the colour images.
#include "PrinterSetup.h"

#include "SetupCommands.h"

#include "Dots.h"
#include "JobDialect.h"
#include "extmodel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using setup::Cuts;
using setup::Format;
using setup::FormatLine;
using setup::Letter;
using setup::Pick;

const int32_t kEscLabelLeftMarginMicrons = 2000;  // ColorWorks series print from here
const int32_t kEscLabelMinimumOffset = 24;        // dots, the plain models' narrowest offset
const char kUclFileName[] = "UCLFILE1.UCL";
const int16_t kColorCorrectionOn = 1;  // ColorCorrection of the plain models
const int32_t kPrinterBlackRatio = 0;  // S(CPC,P of a series model on the default CMY
const int32_t kMatteInkBlackRatio = -2;

// One setup block being written: the record, where it goes and what it is for.
struct EscSetup {
    // The members are references, so an EscSetup is good only while the caller's objects live;
    // WriteESCLabelSetup builds one on its stack and passes it to its writers.
    const extconfig& record;
    extstream& stream;
    const extmodel& model;
    const JobDialect& dialect;
    bool Series() const { return dialect.ColorWorks != JobDialect::kNoSeries; }
    bool CWC6() const { return dialect.ColorWorks == JobDialect::kCWC6; }
};

// The same test as EscSetup::Series, for the two public media writers, which are handed a bare
// dialect.
bool Series(const JobDialect& dialect) {
    return dialect.ColorWorks != JobDialect::kNoSeries;
}

// Quality class of a record: its PrintQuality, or the class of its coating code for automatic.
int32_t QualityOf(const extconfig& record) {
    // A quality no table knows passes through unchanged; the callers' lookups then answer with "N"
    // or "Normal".
    return record.PrintQuality == extconfig::kQualityAutomatic
               ? GetColorModeClass(record.MediaCoatingCode)
               : record.PrintQuality;
}

// Index 0 is the lowest byte: 0x504731 gives '1' at 0, 'G' at 1 and 'P' at 2. The shift is
// unsigned so that a negative code brings in no sign bits; the index must stay within 0 to 3.
uint8_t CodeByte(int32_t code, int index) {
    return static_cast<uint8_t>(static_cast<uint32_t>(code) >> (8 * index));
}

// A format command and a value on its line.
template <class Value>
void FormatValue(extstream& stream, const char* command, const Value& value) {
    // Format leaves the line open, so the value lands right behind the command and endl closes it,
    // as in "^S(CLR,R,203".
    Format(stream, command);
    stream << value << endl;
}

void WriteResolutions(const EscSetup& s) {
    // Plain models get a null third entry, which the loop skips: they receive R and P, the series
    // R, P and Z.
    const char* resolutions[] = {"S(CLR,R,", "S(CLR,P,", s.Series() ? "S(CLR,Z," : nullptr};
    for (const char* command : resolutions)
        if (command)
            FormatValue(s.stream, command, s.stream.GetDotsPerInch());
}

void WriteDarkness(const EscSetup& s) {
    const extconfig& r = s.record;
    // Without this flag no darkness is sent. Both kinds of level go out under the same command;
    // the second flag only chooses the field.
    if (r.Flags & extconfig::kFlagOwnDarkness)
        FormatValue(s.stream, "S(CPC,D,",
                    (r.Flags & extconfig::kFlagDarknessAbsolute) ? r.DarknessLevelAbsolute
                                                                 : r.DarknessLevelRelative);
}

// The print quality and the colour-correction mode of the series models.
void WriteQualityAndMode(const EscSetup& s) {
    // Normal has no entry: it reaches "N" through the fallback given to Pick, as an unknown value
    // does.
    static const Letter kQuality[] = {{extconfig::kQualityMaxSpeed, "D"},
                                      {extconfig::kQualitySpeed, "S"},
                                      {extconfig::kQualityQuality, "Q"},
                                      {extconfig::kQualityMaxQuality, "M"}};
    FormatValue(s.stream, "S(CPC,Q,", Pick(kQuality, QualityOf(s.record), "N"));
    // Adjustments send V and six values, colour mode sends N, and any other mode value ends in D,
    // so one S(CPC,C command goes out in each case.
    if (s.record.ColorCorrectionMode == extconfig::kCorrectionAdjustments)
        WriteColorAdjustments(s.record, s.stream);
    else if (s.record.ColorCorrectionMode == extconfig::kCorrectionColorMode)
        WriteColorCorrectionOff(s.stream);
    else
        FormatLine(s.stream, "S(CPC,C,D");
}

// CW-C6000: the spot-colour file in use; the plain models: colour correction on or off.
void WriteColorCorrection(const EscSetup& s) {
    if (s.CWC6()) {
        // The command goes out with or without a file. The name is added only when DownloadUCLFile
        // has already succeeded on this stream, so that call has to come first.
        Format(s.stream, "S(CPC,I");
        if (s.stream.m_uclDownloaded)
            s.stream << ",R:" << kUclFileName;
        s.stream << endl;
    } else if (!s.Series()) {
        FormatLine(s.stream,
                   s.record.ColorCorrection == kColorCorrectionOn ? "S(CPC,C,N" : "S(CPC,C,E");
        // Plain models stop here; the quality and mode commands go to both ColorWorks series.
        return;
    }
    WriteQualityAndMode(s);
}

// The black to CMY ratio; a series model on the default CMY leaves it to the printer, but
// for matte black ink on a matte, plain or texture paper at the middle qualities.
void WriteBlackRatio(const EscSetup& s) {
    const extconfig& r = s.record;
    int32_t blackRatio = r.BlackToCMYRatio;
    // With this flag a series model ignores the record's ratio and sends either 0 or -2. Plain
    // models send the record's ratio whatever the flag says.
    if (s.Series() && (r.EpsonFlags & extconfig::kEpsonDefaultCmy)) {
        blackRatio = kPrinterBlackRatio;
        // In a two-character code the letter sits in byte 1 and the second character in byte 0,
        // with byte 2 empty. A code such as "GS1" fills byte 2, fails the test and keeps the 0.
        const uint8_t first = CodeByte(r.MediaCoatingCode, 1);
        const bool twoCharacters = CodeByte(r.MediaCoatingCode, 2) == 0 && first != 0 &&
                                   CodeByte(r.MediaCoatingCode, 0) != 0;
        // Ink, code length, letter and quality must all fit. The quality range includes both ends,
        // and it is the record's own PrintQuality that counts, not the class QualityOf derives.
        if (s.model.GetInkModel() == extconfig::kInkMatteBlack && twoCharacters &&
            (first == 'M' || first == 'P' || first == 'T') &&
            r.PrintQuality >= extconfig::kQualitySpeed &&
            r.PrintQuality <= extconfig::kQualityQuality)
            blackRatio = kMatteInkBlackRatio;
    }
    FormatValue(s.stream, "S(CPC,P,", blackRatio);
}

// Bar width; on the plain models the head maintenance and the print speed.
void WriteBarWidthAndMaintenance(const EscSetup& s) {
    const extconfig& r = s.record;
    if (r.Flags & extconfig::kFlagOwnBarWidth)
        FormatValue(s.stream, "S(CBW,C,", r.BarWidth);
    if (s.Series())
        return;
    // Modes below kMaintenanceAutomatic send no maintenance command.
    if (r.MaintenanceMode >= extconfig::kMaintenanceAutomatic)
        FormatValue(s.stream, "S(CMP,F,", r.MaintenanceMode);
    if (r.Flags & extconfig::kFlagOwnSpeeds)
        FormatValue(s.stream, "S(CMP,S,", GetPrintSpeedCode(r.SpeedPrint, s.model).ToUtf8());
}

// The post-print action, the print direction of the series and the rest position.
void WriteFeed(const EscSetup& s) {
    const extconfig& r = s.record;
    if (r.FeedMode != extconfig::kFeedPrinter) {
        // Full and partial cut share "C", applicator and kFeedFurther share "A"; a mode outside
        // the table sends the command without a letter.
        static const Letter kFeed[] = {
            {extconfig::kFeedTear, "T"},       {extconfig::kFeedPeel, "P"},
            {extconfig::kFeedRewind, "R"},     {extconfig::kFeedCut, "C"},
            {extconfig::kFeedPartialCut, "C"}, {extconfig::kFeedApplicator, "A"},
            {extconfig::kFeedFurther, "A"}};
        FormatValue(s.stream, "S(CMP,M,", Pick(kFeed, r.FeedMode, ""));
        // Tells the page trailer that the cutter is already on, so that it does not switch it on a
        // second time.
        if (Cuts(r.FeedMode))
            s.stream.m_cutterMode = true;
    }
    const int32_t rest = MicronsToDots(r.RestPositionAdjustmentValue, s.stream.GetDotsPerInch());
    if (s.Series())
        FormatLine(s.stream, (r.Flags & extconfig::kFlagBidirectional) ? "S(CMP,D,B" : "S(CMP,D,U");
    // The CW-C4000 series gets no ~TA. The line stays open here; the mirror command that
    // WriteESCLabelSetup writes next closes it, giving "~TA0^PMN" on one line.
    if (!s.Series() || s.CWC6()) {
        s.stream.WriteControlCommand("TA");
        s.stream << rest;
    }
}

// The series' suction (automatic, or on at a strength), the plain models' feed adjustment,
// then the ink drying time of models that have one.
void WriteSuctionAndDrying(const EscSetup& s) {
    const extconfig& r = s.record;
    if (!s.Series()) {
        FormatValue(s.stream, "S(CLP,M,", r.PaperFeedAdjustment);
    } else if (r.Flags & extconfig::kFlagAutoSuction) {
        // D goes out alone; the strength is sent only together with E.
        FormatLine(s.stream, "S(CMF,S,D");
    } else {
        FormatLine(s.stream, "S(CMF,S,E");
        FormatValue(s.stream, "S(CMF,M,", r.SuctionStrength);
    }
    if (s.model.SupportsInkDryTime())
        FormatValue(s.stream, "S(CMS,H,", r.InkDryingTime);
}

// The media piece of a profile name, by the packed coating code's letters.
const wchar_t* ProfileMediaName(int32_t coating) {
    // Byte 1 holds the media letter and byte 2 refines two of them: "PG1" is high glossy paper,
    // "GS1" glossy film. With the other letters byte 2 is ignored.
    const uint8_t media = CodeByte(coating, 1), above = CodeByte(coating, 2);
    switch (media) {
    case 'B':
        return L"Wristband_";
    case 'G':
        return above == 'P' ? L"HighGlossyPaper_" : L"GlossyPaper_";
    case 'P':
        return L"PlainPaper_";
    case 'S':
        return above == 'G' ? L"GlossyFilm_" : L"Synthetic_";
    case 'T':
        return L"TexturePaper_";
    // Takes 'M' as well as letters not listed. The pieces end in an underscore because the quality
    // name follows directly.
    default:
        return L"MattePaper_";
    }
}

const wchar_t* ProfileQualityName(int32_t quality) {
    static const struct {
        int32_t Quality;
        const wchar_t* Text;
    } kQualities[] = {{extconfig::kQualityMaxSpeed, L"MaxSpeed"},
                      {extconfig::kQualitySpeed, L"Speed"},
                      {extconfig::kQualityNormal, L"Normal"},
                      {extconfig::kQualityQuality, L"Quality"},
                      {extconfig::kQualityMaxQuality, L"MaxQuality"}};
    // The start value is the answer for a quality outside the table, such as 9.
    const wchar_t* name = L"Normal";
    for (const auto& entry : kQualities)
        if (entry.Quality == quality)
            name = entry.Text;
    return name;
}

}  // namespace

void WriteESCLabelSetup(const extconfig& record, extstream& stream, const extmodel& model,
                        const JobDialect& dialect) {
    const EscSetup s{record, stream, model, dialect};
    WriteResolutions(s);
    WriteESCLabelMediaForm(record, stream, dialect);
    WriteDarkness(s);
    WriteColorCorrection(s);
    WriteBlackRatio(s);
    WriteBarWidthAndMaintenance(s);
    WriteFeed(s);
    // Has to follow WriteFeed directly, since ~TA leaves its line open for this command to finish.
    setup::WriteMirror(record, stream);
    WriteSuctionAndDrying(s);
}

void WriteESCLabelMediaForm(const extconfig& record, extstream& stream, const JobDialect& dialect) {
    Format(stream, "S(CLM,T,");
    if (Series(dialect)) {
        // A two-character code has zero in this byte; skipping it keeps a NUL character out of the
        // command.
        if (const uint8_t highest = CodeByte(record.MediaCoatingCode, 2))
            stream << static_cast<char>(highest);
        stream << static_cast<char>(CodeByte(record.MediaCoatingCode, 1))
               << static_cast<char>(CodeByte(record.MediaCoatingCode, 0));
    } else {
        // Plain models use another field, CoatingCode, with the first character in the high byte:
        // 0x4D32 is written as "M2".
        stream << static_cast<char>(record.CoatingCode >> 8)
               << static_cast<char>(record.CoatingCode & 0xFF);
    }
    stream << endl;
    // For media left to the printer only the coating is sent, with no form and no detection.
    if (record.MediaType == extconfig::kMediaPrinter)
        return;
    static const Letter kForm[] = {{extconfig::kMediaEscBlackMark, "CP"},
                                   {extconfig::kMediaEscContinuousMark, "CP"},
                                   {extconfig::kMediaEscDieCutMark, "CL"},
                                   {extconfig::kMediaEscContinuousPaper, "CL"},
                                   {extconfig::kMediaEscWristband, "WB"}};
    static const Letter kDetection[] = {{extconfig::kMediaMark, "M"},
                                        {extconfig::kMediaEscBlackMark, "N"},
                                        {extconfig::kMediaEscContinuousMark, "M"},
                                        {extconfig::kMediaEscDieCutMark, "N"},
                                        {extconfig::kMediaEscContinuousPaper, "M"},
                                        {extconfig::kMediaEscWristband, "M"}};
    // CW-C6000 models get the detection but no form. Gap and mark media have no entry in kForm and
    // take "DL".
    if (dialect.ColorWorks != JobDialect::kCWC6)
        FormatValue(stream, "S(CLM,F,", Pick(kForm, record.MediaType, "DL"));
    FormatValue(stream, "S(CLM,D,", Pick(kDetection, record.MediaType, "W"));
}

void WriteESCLabelMediaSetup(const extconfig& record, extstream& stream, const extmodel& model,
                             const JobDialect& dialect, int32_t width, int32_t length,
                             int32_t physicalWidth, int32_t printingOffset) {
    const bool series = Series(dialect);
    if (!series)
        FormatValue(stream, "S(CLS,W,", physicalWidth);
    FormatValue(stream, "S(CLS,P,", width);
    FormatValue(stream, "S(CLS,L,", length);
    if (series) {
        FormatValue(stream, "S(CLS,C,", MicronsToDots(record.GapHeight, model.GetYResolution()));
        // 2000 microns at 203 dpi are 15.98, so 16 dots.
        stream.m_horizontalOffset =
            MicronsToDots(kEscLabelLeftMarginMicrons, model.GetXResolution());
        if (dialect.ColorWorks == JobDialect::kCWC4) {
            static const Letter kGap[] = {
                {extconfig::kMediaGap, "48"},           {extconfig::kMediaMark, "48"},
                {extconfig::kMediaEscDieCutMark, "48"}, {extconfig::kMediaEscContinuousPaper, "48"},
                {extconfig::kMediaEscBlackMark, "0"},   {extconfig::kMediaEscContinuousMark, "0"},
                {extconfig::kMediaEscWristband, "0"}};
            // Here a media type outside the table gives null, and then no S(CLS,G is sent at all.
            if (const char* gap = Pick(kGap, record.MediaType, nullptr))
                FormatValue(stream, "S(CLS,G,", gap);
        }
        return;
    }
    // A smaller offset is raised to 24 dots. Stream and printer must be given the same number, or
    // fields would be placed against an offset the printer was not told.
    const int32_t offset = std::max(printingOffset, kEscLabelMinimumOffset);
    stream.m_horizontalOffset = offset;
    FormatValue(stream, "S(CLS,G,", offset);
    // The commands stand in the order of BorderMargins, index 0 to 3; reordering one without the
    // other would swap margins.
    const char* margins[] = {"S(CLW,T,", "S(CLW,B,", "S(CLW,L,", "S(CLW,R,"};
    for (int i = 0; i < 4; ++i)
        FormatValue(stream, margins[i],
                    MicronsToDots(record.BorderMargins[i], stream.GetDotsPerInch()));
    FormatLine(stream, (record.Flags & extconfig::kFlagFeatherEdges) ? "S(CPC,E,E" : "S(CPC,E,D");
}

void WriteColorCorrectionOff(extstream& stream) {
    FormatLine(stream, "S(CPC,C,N");
}

void WriteColorAdjustments(const extconfig& record, extstream& stream) {
    FormatLine(stream, "S(CPC,C,V");
    // Not static, because the values come from the record of this call. The six are sent even when
    // they are zero.
    const struct {
        const char* Command;
        int16_t Value;
    } kAdjustments[] = {{"S(CPC,R,", record.Brightness}, {"S(CPC,A,", record.Saturation},
                        {"S(CPC,O,", record.Contrast},   {"S(CPC,N,", record.Cyan},
                        {"S(CPC,M,", record.Magenta},    {"S(CPC,L,", record.Yellow}};
    for (const auto& adjustment : kAdjustments)
        FormatValue(stream, adjustment.Command, adjustment.Value);
}

OString GetICCProfileName(const extconfig& record, const extmodel& model) {
    // An empty name is not the automatic choice: it gives this fixed file whatever the coating,
    // quality or series.
    if (record.PrinterProfile[0] == L'\0')
        return OString(L"CW-C6000Series_MattePaper_Normal.icc");
    const OString profile(record.PrinterProfile);
    if (profile != OString(extconfig::kAutomaticProfile))
        return profile;
    // At most one of the two is true, so prefix and ending belong together. A model of neither
    // series gets neither, as in "MattePaper_MaxSpeed".
    const bool c6 = model.IsCWC6xxxModel(), c4 = !c6 && model.IsCWC4xxxModel();
    std::wstring name = c6 ? L"CW-C6000Series_" : c4 ? L"CW-C4000Series_" : L"";
    name += ProfileMediaName(record.MediaCoatingCode);
    name += ProfileQualityName(QualityOf(record));
    if (model.GetInkModel() == extconfig::kInkMatteBlack)
        name += L"_MK";
    name += c6 ? L".icc" : c4 ? L"_BK.icc" : L"";
    return OString(name.c_str());
}

void DownloadUCLFile(const extconfig& record, extstream& stream) {
    std::vector<uint8_t> file;
    // Both ways out leave the flag unset, so the setup block then names no file.
    if (record.SpotColorTable[0] == L'\0' || !stream.ReadUCLFile(record.SpotColorTable, file))
        return;
    stream.WriteControlCommand("DYR:");
    // The size must equal the number of raw bytes written next, since the printer counts the data
    // by it.
    stream << kUclFileName << ",B,UCL," << static_cast<int>(file.size()) << ",0,";
    stream.write(file.data(), file.size());
    stream << endl;
    stream.m_uclDownloaded = true;
}
