// The dialect table: what each language changes of the native ZPL forms.
#include "JobDialect.h"

#include "extmodel.h"

namespace {

// Apply changes only the fields in which its language differs; the others keep the native defaults
// or what an earlier row set.
struct DialectRow {
    JobDialect::Language Language;
    bool (extmodel::*Speaks)() const;
    void (*Apply)(JobDialect& dialect);
};

// A row without changes still matters: its Languages bit makes NativeZpl() false.
void NoChange(JobDialect&) {}

// Applied in this order to every language the model speaks.
const DialectRow kDialects[] = {
    {JobDialect::kArgoxPPLZ, &extmodel::IsArgoxPPLZ,
     [](JobDialect& d) {
         d.BackfeedAfterCutterOff = false;
         d.SetupPreamble = false;
     }},
    {JobDialect::kCPLZ, &extmodel::IsCPLZLanguage, NoChange},
    {JobDialect::kGZPL, &extmodel::IsGZPLLanguage, NoChange},
    {JobDialect::kKorrandZPL, &extmodel::IsKorrandZPLLanguage,
     [](JobDialect& d) {
         d.EmptyFormatAfterFontDownload = true;
         d.SetupPreamble = false;
     }},
    {JobDialect::kESCLabel, &extmodel::IsESCLabelLanguage,
     [](JobDialect& d) {
         d.StoreTemplateImage = "C(SN";
         d.PrintOverTemplateImage = "C(L";
         d.DeleteTemplateImage = "C(D";
         d.CutterModeOff = "S(CMP,M,T";
         d.CutterModeOn = "S(CMP,M,C";
         d.BeepSetting = true;
     }},
    {JobDialect::kHPRTZPL, &extmodel::IsHPRTZPLLanguage, NoChange},
    {JobDialect::kGprinterZPL, &extmodel::IsGprinterZPLLanguage,
     [](JobDialect& d) {
         d.SaveSettingsAtJobEnd = true;
         d.LengthWithSensing = true;
     }},
};

}  // namespace

JobDialect ReadJobDialect(const extmodel& model) {
    JobDialect dialect;
    // Rows do not exclude each other: a model speaking kArgoxPPLZ and kESCLabel ends with 0x01 |
    // 0x10 = 0x11 and both sets of changes. Where two rows set the same field, the later one wins.
    for (const DialectRow& row : kDialects) {
        if (!(model.*row.Speaks)())
            continue;
        dialect.Languages |= row.Language;
        row.Apply(dialect);
    }
    // A kiosk's presenter modes take the place of every language's cutter modes.
    dialect.Kiosk = model.IsKioskPrinter();
    if (dialect.Kiosk) {
        dialect.CutterModeOff = "MMR";
        dialect.CutterModeOn = "MMK";
    }
    // The series is asked only of ESC/Label models; others keep kNoSeries.
    if (dialect.EscLabel())
        dialect.ColorWorks = model.IsCWC6xxxModel()   ? JobDialect::kCWC6
                             : model.IsCWC4xxxModel() ? JobDialect::kCWC4
                                                      : JobDialect::kNoSeries;
    // Has to follow the loop, since NativeZpl() is true until a row sets a bit.
    dialect.LanguageSwitch = dialect.NativeZpl() && model.NeedsLanguageInitialize();
    return dialect;
}

TextEncoding ReadTextEncoding(const JobDialect& dialect, const extmodel& model,
                              int32_t firmwareVersion) {
    TextEncoding encoding;
    // The firmware version counts for native ZPL only: version 14 is enough there and 13 is not,
    // while a model speaking another language needs SupportsCI28Command() whatever its version. An
    // ESC/Label printer can therefore have Utf8 set with TakesCI28 false.
    encoding.TakesCI28 =
        (dialect.NativeZpl() && firmwareVersion >= TextEncoding::kCI28FirmwareVersion) ||
        model.SupportsCI28Command();
    // The module writes an ESC/Label printer's Unicode text as UTF-8 whatever it is asked.
    encoding.Utf8 = encoding.TakesCI28 || dialect.EscLabel();
    return encoding;
}
