// What the box, line and text fields need besides their own geometry: the model's answers
// that change their commands (asked once per job, not per field) and the per-job state that
// fields share on a page road (current ^CI code page, clock commands already written, clock
// offsets, font aliases). The device owns both for a job; fields run on the device's thread.
#pragma once

#include "prtdev.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class extmodel;
class extstream;
struct JobDialect;

// Model and printer answers for the fields of one job.
struct FieldOptions {
    bool EscLabel = false;             // the model speaks ESC/Label
    int32_t ColorMode = 0;             // the device's colour mode (prtdev)
    bool FontByName = false;           // the model selects fonts by name with ^A@
    bool TakesCI28 = false;            // Unicode text may use ^CI28
    bool ClockUpdateInterval = false;  // the model takes ^SL1 (clock updated per second)
    uint32_t TimeMode = 1;             // printer setting: 0, 1 or 2
    uint32_t UpdateTimeInterval = 1;   // printer setting for mode 2
    int32_t Dpi = 203;                 // the stream's resolution
    int32_t PageType = 0;              // the page's prtdev::page_type
    // Full path of an optional font ("#" fonts); absent: the name is used as it is.
    std::function<std::string(const std::string&)> OptionalFontPath;

    bool Monochrome() const { return ColorMode != prtdev::kColorModeColor; }
};

// Whether a field with real-time-clock data that the framework marked to be left out of a
// stored template image is on a page that stores one (it then writes nothing).
bool LeavesClockOutOfTemplateImage(bool clockData, bool markedLeftOut, const FieldOptions& options);

// Reads the options from the job's dialect, the model, its printer settings, the stream's
// firmware version and the device's colour mode.
FieldOptions ReadFieldOptions(const extmodel& model, const extstream& stream,
                              const JobDialect& dialect, int32_t colorMode = 0);

// Per-job state shared by the fields; Reset at job start.
//
// Most of it is what the printer was told once and keeps (the ^CI code page, the last ^BY,
// the ^CW font aliases, the ^SL clock mode and the ^SO offsets), so that later fields need
// not say it again. A stored format is not run when it is stored, and a recalled one runs
// what it holds: ForgetPrinterMemory around each stored or recalled format makes the format
// carry its own and the fields after it write theirs again.
class FieldJobState {
public:
    static constexpr int32_t kNoCodePage = -1;
    static constexpr const char* kFontLetters = "IJKLMNOPQRSTUVWXYZ123456789ABCDEF0";
    static constexpr size_t kFontLetterCount = 34;

    void Reset();
    void ForgetPrinterMemory();

    // The ^CW alias of a font; writes ^CW (and an end of line) when the alias is new or reused.
    char AssignFontLetter(extstream& stream, const std::string& fontName);
    // The clock character of an offset text: "$", then "#"; 0 when both are taken. A new text
    // writes ^SO2 or ^SO3 and the text, without an end of line.
    char WriteClockOffsets(extstream& stream, const std::string& offsetText);

    int32_t CurrentCodePage = kNoCodePage;
    bool ClockSettingsWritten = false;
    bool ClockInUse = false;  // the page trailer prints 1 replicate
    // The last ^BY of the job: module width and ratio in tenths (0: none, or forgotten).
    int32_t LastBarcodeModuleWidth = 0;
    int32_t LastBarcodeRatioTenths = 0;

private:
    std::vector<std::pair<std::string, char>> m_fontAliases;
    size_t m_nextAliasSlot = 0;
    std::vector<std::pair<std::string, char>> m_clockOffsets;
};
