// Job header and page trailer of the print module.
#include "ExtJobWriters.h"

#include "CommandRanges.h"
#include "Dots.h"
#include "JobDialect.h"
#include "PrinterSetup.h"
#include "ZplSettings.h"
#include "extconfig.h"
#include "extmodel.h"

#include <algorithm>
#include <vector>

namespace ExtStreamWriters {
namespace {

void Cmd(extstream& stream, const char* text) {
    stream.WriteFormatCommand(text);
}

}  // namespace

void WriteJobHeader(extstream& stream, const extmodel& model, int32_t pageHeightDots) {
    if (!model.HasRFID())
        return;
    const ZplSettings settings(model.GetRegistry());
    stream.BeginFormat();
    Cmd(stream, "RS");
    const int32_t tagType = settings.RfidTagType();
    if (tagType == 64 || tagType == -1) {
        const OString text = model.GetPropertyString(L"RFID", L"~TagType.Default", OString());
        if (!text.IsEmpty())
            stream << static_cast<char>(text.GetAt(0));
    } else {
        stream << static_cast<char>(tagType);
    }
    const int32_t dpi = model.GetXResolution();
    auto dots = [&](long microns) { return MicronsToDots(static_cast<int32_t>(microns), dpi); };
    int32_t offsetWritten = 0;
    if (model.SupportsTransponderPosition()) {
        stream << ",";
        if (!settings.RfidDefaultTransponderOffset()) {
            offsetWritten = std::min(dots(settings.RfidTransponderOffset()), pageHeightDots);
            stream << offsetWritten;
        }
    }
    if (model.SupportsVoidPrintLength()) {
        stream << ",";
        if (!settings.RfidDefaultVoidPrintLength())
            stream << std::min(dots(settings.RfidVoidPrintLength()),
                               pageHeightDots - offsetWritten);
    }
    if (model.SupportsInvalidLabels())
        stream << ","
               << CommandRanges::RfidInvalidLabels.Clamp(settings.RfidMaximumInvalidLabels(3));
    if (model.SupportsFailureAction()) {
        const int32_t action = settings.RfidFailureAction();
        stream << "," << (action == 1 ? "P" : action == 2 ? "E" : "N");
    }
    std::vector<int32_t> speeds;
    model.GetPrintSpeeds(speeds);
    int32_t firstSpeed = 0;
    for (int32_t s : speeds)
        if (s != 0) {
            firstSpeed = s;
            break;
        }
    int32_t speed = settings.RfidVoidPrintSpeed(firstSpeed);
    if (speed == 0)
        speed = firstSpeed;
    stream << ",,," << GetPrintSpeedCode(speed, model) << endl;
    if (model.SupportsLabelRetries()) {
        Cmd(stream, "RR");
        stream << settings.RfidRetriesPerLabel(model.GetLabelRetriesDefault()) << endl;
    }
    stream.EndFormat();
}

void WritePageTrailer(extstream& stream, const extmodel& model, const JobDialect& dialect,
                      const extconfig& record, bool clockInUse, int32_t quantity, int32_t copies,
                      bool pageEmpty, bool templateFile, bool serial, bool maxQuantity) {
    // Each ^PQ number within what the printer takes, whatever the copies, serial count,
    // pause interval or model maxima asked for.
    namespace R = CommandRanges;
    quantity = R::Quantity.Clamp(quantity);
    copies = R::Replicates.Clamp(copies);
    const bool cuts =
        record.FeedMode == extconfig::kFeedCut || record.FeedMode == extconfig::kFeedPartialCut;
    bool overrideAnswer;
    if (cuts)
        overrideAnswer = (record.Flags & extconfig::kFlagPauseAfterCut) == 0;
    else
        overrideAnswer = !(record.NonCutPause == extconfig::kPauseEachLabel ||
                           record.NonCutPause == extconfig::kPauseInterval);
    int32_t pause = R::PauseCount.Clamp((overrideAnswer && !cuts) ? 0 : record.Interval);

    if (pageEmpty && !templateFile) {
        WriteZeroOrigin(stream);
        Cmd(stream, "AA,N,9,5");
        WriteFieldData(stream, model, " ", std::string(), kUnchanged);
        stream.EndField();
    }
    if (cuts) {
        if (record.CutPause == extconfig::kPauseEndOfJob)
            pause = quantity;
        pause = R::PauseCount.Clamp(pause);
        if (pause <= 0 && stream.m_cutterMode) {
            Cmd(stream, dialect.CutterModeOff);
            if (dialect.BackfeedAfterCutterOff)
                Cmd(stream, "JSB");
            stream << endl;
            stream.m_cutterMode = false;
        } else if (pause > 0 && !stream.m_cutterMode) {
            Cmd(stream, dialect.CutterModeOn);
            if (dialect.Kiosk)
                WriteKioskPresenterSetup(record, stream);
            else
                WriteBackfeedCommand(record, stream, model, true);
            stream << endl;
            stream.m_cutterMode = true;
        }
    }
    const int32_t replicates = (clockInUse && !serial) ? 1 : copies;
    OString quantityText;
    if (maxQuantity)
        quantityText = OString::FromInt(R::Quantity.Clamp(serial ? model.GetMaxSerializedQuantity()
                                                                 : model.GetMaxExtendedCopies()));
    else
        quantityText = stream.Tag_BatchCount(quantity);
    OString replicatesText;
    if (maxQuantity && !serial)
        replicatesText = OString::FromInt(
            R::Replicates.Clamp(clockInUse ? replicates : model.GetMaxExtendedCopies()));
    else
        replicatesText = stream.Tag_Copies(replicates);
    if (dialect.Kiosk && stream.m_cutterMode) {
        WriteKioskQuantity(record, stream, quantityText, pause, replicatesText, overrideAnswer);
        stream << endl;
        return;
    }
    if (dialect.BeepSetting) {
        Cmd(stream, "S(CUB,S,");
        stream << (((record.Flags & extconfig::kFlagBeepAfterJob) && quantity > 0) ? "L" : "N")
               << endl;
    }
    Cmd(stream, "PQ");
    stream << quantityText << "," << pause << "," << replicatesText
           << (overrideAnswer ? ",Y" : ",N") << endl;
}

}  // namespace ExtStreamWriters
