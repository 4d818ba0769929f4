// ZPL printer setup from the driver record: the setup block of every page setup, command
// group by command group in the printer's order, and the kiosk and backfeed commands of the
// page trailer.
#include "PrinterSetup.h"

#include "SetupCommands.h"

#include "CommandRanges.h"
#include "Dots.h"
#include "JobDialect.h"
#include "ZplSettings.h"
#include "extmodel.h"

namespace {

using setup::Cuts;
using setup::Format;
using setup::Letter;
using setup::Pick;

// Compared with the model's tear-off maximum, not with the offset being written, so the form of
// the number depends on the model and not on the job.
const int32_t kSignedTearOffFrom = 100;  // "~TearOff.Max" from which ~TA takes a sign
const int kTearOffDigits = 3;
const int kAbsoluteDarknessDigits = 2;
const int kDoubleHeatShift = 6;
const int32_t kRotaryCutter = 1;  // extmodel::ArgoxGetSelectedCutterType

namespace R = CommandRanges;

// One setup block being written: the record, where it goes and what it is for.
struct ZplSetup {
    // All four members are references, so a ZplSetup is valid only while the arguments of
    // WriteZPLSetup are alive. The writers change the stream through it although they take the
    // struct as const.
    const extconfig& record;
    extstream& stream;
    const extmodel& model;
    const JobDialect& dialect;
    bool Argox() const { return dialect.Speaks(JobDialect::kArgoxPPLZ); }
};

// The escape byte goes out raw ahead of the text. The line is left open so that callers can append
// a parameter, as in KIL followed by 1,0, and then end the line themselves.
void WriteArgoxEscape(extstream& stream, const char* text) {
    stream.WriteBYTE(extstream::kEscape);
    stream << text;
}

// Ends the line itself. A caller may leave its own command open before this, and ^LL then lands on
// the same line.
void WriteLabelLength(extstream& stream, int32_t labelLength) {
    Format(stream, "LL");
    stream << R::LabelLength.Clamp(labelLength) << endl;
}

// ^SZ2^JMA where the dialect takes it, then ^MCY and the mirror line.
void WritePreamble(const ZplSetup& s) {
    if (s.dialect.SetupPreamble) {
        Format(s.stream, "SZ2");
        Format(s.stream, "JMA");
        s.stream << endl;
    }
    // No line end here, because WriteMirror adds ^PM to the same line and closes it: an unmirrored
    // label gives ^MCY^PMN.
    Format(s.stream, "MCY");
    setup::WriteMirror(s.record, s.stream);
}

// ^PW, and ^MT on models that offer both print methods.
void WritePrintWidth(const ZplSetup& s, int32_t printerPageWidth) {
    Format(s.stream, "PW");
    s.stream << R::PrintWidth.Clamp(printerPageWidth);
    // With one print method there is nothing to choose, and kPrintMethodPrinter leaves the choice
    // to the printer, so ^MT is left out in both cases. Past this test, whatever is not direct
    // thermal is written as T.
    if (s.model.SupportsDirectThermal() && s.model.SupportsThermalTransfer() &&
        s.record.PrintMethod != extconfig::kPrintMethodPrinter) {
        Format(s.stream, "MT");
        s.stream << (s.record.PrintMethod == extconfig::kPrintDirectThermal ? "D" : "T");
    }
    s.stream << endl;
}

// Sensing of Argox models with the ESC KI8 command: ^MN, the media feed and the sensor.
void WriteArgoxKI8Sensing(const ZplSetup& s, int32_t labelLength) {
    // kMediaNonContinuousNoMark has no entry on purpose of the lookup below: Pick then returns
    // nullptr and no ESC command follows the media feed.
    static const Letter kKI8[] = {{extconfig::kMediaGap, "KI81"},
                                  {extconfig::kMediaMark, "KI80"},
                                  {extconfig::kMediaEdgeNotch, "KI81"},
                                  {extconfig::kMediaCenterNotch, "KI82"},
                                  {extconfig::kMediaMultiColumn, "KI80"}};
    const int16_t type = s.record.MediaType;
    // Continuous media has no gap or mark to find, so the label length is sent and the feed is 0.
    // The other branch tests a range and so relies on the numeric order of the media constants; a
    // type outside both branches writes nothing.
    if (type == extconfig::kMediaContinuous) {
        Format(s.stream, "MNN");
        WriteLabelLength(s.stream, labelLength);
        s.stream.WriteArgoxMediaFeed(0);
    } else if (type >= extconfig::kMediaNonContinuousNoMark &&
               type <= extconfig::kMediaMultiColumn) {
        // Multi-column media is sensed like marked media. It gives ^MNM, the media feed with the
        // gap height, then ESC KI80, which is the same command the table holds for kMediaMark.
        const bool mark = type == extconfig::kMediaMark || type == extconfig::kMediaMultiColumn;
        Format(s.stream, mark ? "MNM" : "MNY");
        s.stream << endl;
        s.stream.WriteArgoxMediaFeed(s.record.GapHeight);
        if (const char* ki = Pick(kKI8, type, nullptr)) {
            WriteArgoxEscape(s.stream, ki);
            s.stream << endl;
        }
    }
}

// ^MN and its letter; a type the table does not name leaves the bare ^MN.
void WriteMediaSensingLetter(const ZplSetup& s, int32_t labelLength) {
    static const Letter kArgoxSensing[] = {{extconfig::kMediaNonContinuousNoMark, "Y"},
                                           {extconfig::kMediaGap, "Y"},
                                           {extconfig::kMediaMark, "Y"}};
    // Keep this table the same length as kArgoxSensing. The conditional expression below picks one
    // of the two arrays, and Pick can deduce the size only while both have the same array type.
    static const Letter kSensing[] = {{extconfig::kMediaNonContinuousNoMark, "Y"},
                                      {extconfig::kMediaGap, "W"},
                                      {extconfig::kMediaMark, "M"}};
    Format(s.stream, "MN");
    if (s.record.MediaType == extconfig::kMediaContinuous) {
        // The N stays on the open line and ^LL follows it there. Continuous media gets its length
        // whatever LengthWithSensing says, since no sensed edge marks the end of a label.
        s.stream << "N";
        WriteLabelLength(s.stream, labelLength);
        s.stream.WriteArgoxMediaFeed(0);
    } else if (const char* letter =
                   Pick(s.Argox() ? kArgoxSensing : kSensing, s.record.MediaType, nullptr)) {
        s.stream << letter << endl;
        if (s.dialect.LengthWithSensing)
            WriteLabelLength(s.stream, labelLength);
        s.stream.WriteArgoxMediaFeed(s.record.GapHeight);
    }
}

void WriteMediaSensing(const ZplSetup& s, int32_t labelLength) {
    // No ^MN is written when the record leaves the media type to the printer, so the printer's own
    // sensing stays in force. The length is still sent for dialects that want it with the sensing.
    if (s.record.MediaType == extconfig::kMediaPrinter) {
        if (s.dialect.LengthWithSensing)
            WriteLabelLength(s.stream, labelLength);
    } else if (s.model.SupportsArgoxMediaKI8()) {
        WriteArgoxKI8Sensing(s, labelLength);
    } else {
        WriteMediaSensingLetter(s, labelLength);
    }
}

void WriteLabelTop(const ZplSetup& s) {
    if (!(s.record.Flags & extconfig::kFlagSetTopAdjustment))
        return;
    Format(s.stream, "LT");
    // The record holds microns and the command takes dots, so the conversion comes before the
    // clamp. At 203 dots per inch, 1000 microns come to about 8 dots.
    s.stream << R::LabelTop.Clamp(
                    MicronsToDots(s.record.TopAdjustmentValue, s.stream.GetDotsPerInch()))
             << endl;
}

// ~TA within the model's range (Argox peel and cut modes: ESC KI;).
void WriteRestPosition(const ZplSetup& s) {
    const extconfig& r = s.record;
    if (!(r.Flags & extconfig::kFlagSetRestPosition) ||
        !RestPositionApplies(s.model, s.dialect, r.FeedMode))
        return;
    const int32_t rest = MicronsToDots(r.RestPositionAdjustmentValue, s.stream.GetDotsPerInch());
    if (s.Argox() && (r.FeedMode == extconfig::kFeedPeel || Cuts(r.FeedMode))) {
        WriteArgoxEscape(s.stream, "KI;");
        s.stream << rest;
    } else {
        s.stream.WriteControlCommand("TA");
        // A model with a maximum of 99 gets the plain number, while one with a maximum of 100 or
        // more gets it through WriteSignedNumber with three digits.
        if (s.model.GetTearOffMax() < kSignedTearOffFrom)
            s.stream << R::TearOff.Clamp(rest);
        else
            s.stream.WriteSignedNumber(R::TearOff.Clamp(rest), kTearOffDigits, false);
    }
    s.stream << endl;
}

// Argox cutter commands ahead of ^MM: the guillotine's ESC KIL, then ~JSA or ~JSN.
void WriteArgoxCutter(const ZplSetup& s) {
    const int16_t feedMode = s.record.FeedMode;
    // Modes without a cut need only ~JSN. Its line stays open, as it does after ~JSA, so the ^MM
    // written by WriteMediaHandling follows directly.
    if (!Cuts(feedMode)) {
        s.stream.WriteControlCommand("JSN");
        return;
    }
    if (s.model.ArgoxSupportsGuillotineCutter()) {
        WriteArgoxEscape(s.stream, "KIL");
        // Only the rotary cutter takes a second value, 1 for a partial cut and 0 for a full one.
        // For a partial cut the output is ESC KIL1,1 on its own line, then ~JSA and ^MM.
        if (s.model.ArgoxGetSelectedCutterType() == kRotaryCutter)
            s.stream << (feedMode == extconfig::kFeedPartialCut ? "1,1" : "1,0");
        else
            s.stream << "0";
        s.stream << endl;
    }
    s.stream.WriteControlCommand("JSA");
}

// ^MM by the feed mode; a kiosk's cut takes the presenter's ^KV on the same line.
void WriteMediaHandling(const ZplSetup& s) {
    const int16_t feedMode = s.record.FeedMode;
    // Leaving here keeps the printer's own mode: neither the cutter commands nor ^MM are sent.
    if (feedMode == extconfig::kFeedPrinter)
        return;
    if (s.Argox() && feedMode != extconfig::kFeedRewind)
        WriteArgoxCutter(s);
    static const Letter kHandling[] = {{extconfig::kFeedPeel, "P"},
                                       {extconfig::kFeedRewind, "R"},
                                       {extconfig::kFeedApplicator, "A"}};
    Format(s.stream, "MM");
    if (feedMode == extconfig::kFeedTear) {
        s.stream << (s.dialect.Kiosk ? "K" : "T");
    } else if (Cuts(feedMode)) {
        if (s.dialect.Kiosk) {
            s.stream << "K";
            WriteKioskPresenterSetup(s.record, s.stream);
        } else {
            s.stream << "C";
        }
        // Set for kiosk and plain cutters alike, so the stream carries the fact that this job
        // cuts. Nothing in this setup block clears it again.
        s.stream.m_cutterMode = true;
    } else {
        s.stream << Pick(kHandling, feedMode, "");
    }
    s.stream << endl;
}

// ~SD or ^MD, then the double heat of models that have it.
void WriteDarkness(const ZplSetup& s) {
    const extconfig& r = s.record;
    // This return also skips the double heat command at the end, so that setting reaches the
    // printer only together with the job's own darkness.
    if (!(r.Flags & extconfig::kFlagOwnDarkness))
        return;
    if (r.Flags & extconfig::kFlagDarknessAbsolute) {
        s.stream.WriteControlCommand("SD");
        s.stream.WriteSignedNumber(r.DarknessLevelAbsolute, kAbsoluteDarknessDigits, false);
        // The relative adjustment is set to 0 so that it does not shift the absolute level just
        // sent by ~SD.
        Format(s.stream, "MD0");
    } else {
        Format(s.stream, "MD");
        s.stream << r.DarknessLevelRelative;
    }
    s.stream << endl;
    if (s.model.SupportsDoubleHeat()) {
        s.stream.WriteControlCommand("!G");
        // The mask keeps the field in place within Flags and the shift brings it down to a small
        // number: a masked value of 64 is written as 1.
        s.stream << ((r.Flags & extconfig::kFlagDoubleHeatMask) >> kDoubleHeatShift) << endl;
    }
}

// ^PR with the slew and backfeed speeds the model takes.
void WriteSpeeds(const ZplSetup& s) {
    const extconfig& r = s.record;
    if (!(r.Flags & extconfig::kFlagOwnSpeeds))
        return;
    // The print speed is always present once ^PR is written; the slew and backfeed speeds follow
    // it, separated by commas, only where the model supports them.
    Format(s.stream, "PR");
    s.stream << GetPrintSpeedCode(r.SpeedPrint, s.model).ToUtf8();
    if (s.model.SupportsSlewSpeed())
        s.stream << "," << GetPrintSpeedCode(r.SpeedSlew, s.model).ToUtf8();
    if (s.model.SupportsBackfeedSpeed())
        s.stream << "," << GetPrintSpeedCode(r.SpeedBackfeed, s.model).ToUtf8();
    s.stream << endl;
}

// ^ML (only when the user asked for missing-label detection and the model takes it), ^JZ.
void WriteErrorHandling(const ZplSetup& s, int32_t labelLength, bool detectMissingLabel,
                        bool reprintAfterError) {
    // The limit is one dot longer than the label, so 1200 gives 1201 if the range allows it. The
    // sum is made in 64 bits because adding 1 to the largest int32_t would overflow before Clamp
    // could limit it.
    if (detectMissingLabel && s.model.SupportsMLCommand()) {
        Format(s.stream, "ML");
        s.stream << R::LabelLength.Clamp(static_cast<int64_t>(labelLength) + 1) << endl;
    }
    Format(s.stream, "JZ");
    s.stream << (reprintAfterError ? "Y" : "N") << endl;
}

}  // namespace

// Says whether a rest position makes sense for the feed mode; WriteRestPosition writes nothing
// when this is false. The first two dialect kinds accept it without asking the model.
bool RestPositionApplies(const extmodel& model, const JobDialect& dialect, int32_t feedMode) {
    if (dialect.Speaks(JobDialect::kCPLZ) || dialect.EscLabel())
        return true;
    if (dialect.Speaks(JobDialect::kArgoxPPLZ)) {
        // Each mode needs its own hardware here. Unlike the general rule further down,
        // kFeedPrinter falls to the default and gives false.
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
    // kFeedPrinter counts as both tear and cut, since the mode set at the printer is not known
    // here. A model with a cutter but no tear-off therefore still qualifies in that mode.
    const bool tear = feedMode == extconfig::kFeedTear || feedMode == extconfig::kFeedPrinter;
    const bool cut = feedMode == extconfig::kFeedCut || feedMode == extconfig::kFeedPrinter;
    return (tear && model.SupportsTearOff()) || (cut && model.HasCutter());
}

// Writes the whole block in a fixed order, each step deciding for itself whether it has anything
// to send. Settings that do not come from the record are read from the model's registry first and
// handed to the last step.
void WriteZPLSetup(const extconfig& record, extstream& stream, const extmodel& model,
                   const JobDialect& dialect, int32_t printerPageWidth, int32_t labelLength) {
    const ZplSettings settings(model.GetRegistry());
    const bool reprintAfterError = settings.ReprintAfterError();
    const bool detectMissingLabel = settings.DetectMissingLabel();
    const ZplSetup s{record, stream, model, dialect};
    // Sizes and offsets within what their commands take, whatever the record holds.
    WritePreamble(s);
    WritePrintWidth(s, printerPageWidth);
    WriteMediaSensing(s, labelLength);
    WriteLabelTop(s);
    WriteRestPosition(s);
    // Passing false selects the control form ~JS. The command goes out on its own line before ^MM
    // sets the feed mode.
    WriteBackfeedCommand(record, stream, model, false);
    WriteMediaHandling(s);
    WriteDarkness(s);
    WriteSpeeds(s);
    WriteErrorHandling(s, labelLength, detectMissingLabel, reprintAfterError);
}

void WriteBackfeedCommand(const extconfig& record, extstream& stream, const extmodel& model,
                          bool afterCut) {
    // Tear and rewind modes get no backfeed command, even on models that support it.
    if (!model.SupportsJSCommand() || record.FeedMode == extconfig::kFeedTear ||
        record.FeedMode == extconfig::kFeedRewind)
        return;
    if (afterCut)
        stream.WriteFormatCommand("JS");
    else
        stream.WriteControlCommand("JS");
    static const Letter kBackfeed[] = {{extconfig::kBackfeedBefore, "B"},
                                       {extconfig::kBackfeedAfter, "A"},
                                       {extconfig::kBackfeedNone, "O"}};
    // A percentage is written as the number itself, so 30 gives ~JS30 in setup. The other choices
    // become a letter, with N for a value the table does not hold.
    if (record.BackFeed == extconfig::kBackfeedPercentage)
        stream << record.BackfeedPercentage;
    else
        stream << Pick(kBackfeed, record.BackFeed, "N");
    stream << endl;
}

// Each path writes five values after ^KV, so a new case must fill all five positions. The line is
// left open; WriteMediaHandling ends it after the call.
void WriteKioskPresenterSetup(const extconfig& record, extstream& stream) {
    Format(stream, "KV");
    if (record.FeedMode == extconfig::kFeedPartialCut) {
        stream << record.UncutAmount << "," << record.CutMargin << ",0,0,0";
        return;
    }
    stream << "0," << record.CutMargin << ",";
    switch (record.CurrentPage) {
    case 2:
        stream << "0," << record.RetractTimeout << "," << record.LoopLength;
        break;
    case 0: {
        // Supplies the third and fourth values. With CutMargin 9, NewPage 2 and LoopLength 400 the
        // command reads ^KV0,9,2,0,400.
        static const Letter kNewPage[] = {{2, "2,0"}, {1, "1,0"}};
        stream << Pick(kNewPage, record.NewPage, "0,0") << "," << record.LoopLength;
        break;
    }
    default:
        stream << "0,0," << record.LoopLength;
        // Page 1 shares its values with the other unlisted pages and differs only in the extra
        // ^CP0.
        if (record.CurrentPage == 1)
            Format(stream, "CP0");
        break;
    }
}

void WriteKioskQuantity(const extconfig& record, extstream& stream, const OString& quantity,
                        int32_t pauses, const OString& replicates, bool pauseOverride) {
    // Quantities below 2, zero included, use ^CN1 and ^PN0 instead of ^PQ. A quantity of 5 with no
    // pauses, 1 replicate and no override gives ^PQ5,0,1,N.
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
    // Comes last so that, for a single label, this ^PN with the record's length follows the ^PN0
    // above. The line stays open after it, whereas without the override the function ends on a
    // finished line.
    if (pauseOverride) {
        WriteArgoxEscape(stream, "PL");
        stream << record.WallCompensation;
        Format(stream, "PN");
        stream << record.PresentLength;
    }
}
