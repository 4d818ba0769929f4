// What the printer dialects change in a print job's commands: the forms of the setup block,
// the template image, the media modes of the page trailer and the job end. Read from the
// model once per job (the print device at BeginJob); the writers take their commands from
// it and ask the model nothing about its language. A dialect the writers meet later adds a
// row to the table in JobDialect.cpp and the fields it changes here.
#pragma once

#include <cstdint>

class extmodel;

struct JobDialect {
    // The languages besides native ZPL that a model may speak (several may be set).
    enum Language : uint32_t {
        kArgoxPPLZ = 0x01,
        kCPLZ = 0x02,
        kGZPL = 0x04,
        kKorrandZPL = 0x08,
        kESCLabel = 0x10,
        kHPRTZPL = 0x20,
        kGprinterZPL = 0x40,
    };
    uint32_t Languages = 0;
    bool Kiosk = false;  // Features "~Mode.Kiosk": presenter media modes
    // ColorWorks series of an ESC/Label model (their setup differs from the plain models).
    enum Series { kNoSeries, kCWC4, kCWC6 };
    Series ColorWorks = kNoSeries;

    bool Speaks(Language language) const { return (Languages & language) != 0; }
    bool NativeZpl() const { return Languages == 0; }
    bool EscLabel() const { return Speaks(kESCLabel); }

    // Page setup block (ESC/Label writes its media setup in place of ^LH).
    bool LanguageSwitch = false;     // "! U1 setvar" line first (native models that ask for it)
    bool SetupPreamble = true;       // ^SZ2^JMA
    bool LengthWithSensing = false;  // ^LL with the media sensing, and alone for media -1

    // The template image on the printer: store it, print a page over it, delete it (format
    // commands without their prefix).
    const char* StoreTemplateImage = "ISR:KT_TEMP.GRF,N";
    const char* PrintOverTemplateImage = "ILR:KT_TEMP.GRF";
    const char* DeleteTemplateImage = "IDR:KT_TEMP.GRF";

    // Page trailer: the cutter mode switched off and on, the backfeed after switching it
    // off, the beep setting before ^PQ.
    const char* CutterModeOff = "MMT";
    const char* CutterModeOn = "MMC";
    bool BackfeedAfterCutterOff = true;  // ^JSB
    bool BeepSetting = false;            // ^S(CUB,S,

    // Job end: the printer saves its settings (^JUS).
    bool SaveSettingsAtJobEnd = false;

    // Font download ends with an empty format (^XA^XZ).
    bool EmptyFormatAfterFontDownload = false;
};

// The dialect of the model's job.
JobDialect ReadJobDialect(const extmodel& model);

// How a model's printer takes the characters of a text, for the print module and for those
// who hand it text: UTF-8 (^CI28; ESC/Label printers under ^CI17 with ^F8), or else only its
// own character set, Zebra Code Page 850 (^CI13), which every printer of the dialects knows.
struct TextEncoding {
    static constexpr int32_t kOwnCharacterSet = 13;      // the ^CI of the printer's own
    static constexpr uint32_t kOwnCodePage = 850;        // its Windows code page
    static constexpr int32_t kCI28FirmwareVersion = 14;  // native ZPL firmware that takes ^CI28
    bool TakesCI28 = false;
    bool Utf8 = false;  // UTF-8 text ("17;8") prints as written
};
// firmwareVersion: the printer's ("Settings:Firmware Version", else the model's default).
TextEncoding ReadTextEncoding(const JobDialect& dialect, const extmodel& model,
                              int32_t firmwareVersion);
