// prtconfig: the framework's part of a driver configuration record: bytes 0..1059 of the
// record that the framework copies and stores byte for byte. A plain record (no virtual
// table, no pointers); drivers place their own settings directly after it (a driver record
// should hold a prtconfig as its first member rather than derive from it, so that offsetof
// stays defined for the whole record).
//
// Lengths are microns. The two words at 1024 and 1036 are written by the driver's reset.
#pragma once

#include "PellmarCoreApi.h"

#include <cstddef>

class PrinterModel;
class prtstream;

struct PELLMAR_CORE_API prtconfig {
    enum : uint32_t { kSize = 1060 };
    enum : uint32_t { kVersion = 1 };
    // Insertion points of the user's own commands (print_user).
    enum : int { kUserJobStart = 0, kUserJobEnd = 1, kUserFormatFields = 2, kUserPageEnd = 3 };
    enum : int { kUserCommandPoints = 4 };
    enum : int { kUserCommandChars = 120 };  // UTF-16 units, zero-terminated
    enum : int32_t { kOptionMirrored = 2 };  // Options bit: print the label mirrored
    enum : int32_t { kOptionReversed = 4 };  // Options bit: print the label reversed

    uint32_t Size;          // 0: kSize
    uint32_t Version;       // 4: kVersion
    int32_t PaperWidth;     // 8
    int32_t PaperLength;    // 12
    int16_t Orientation;    // 16: 0 portrait, 1 landscape
    int16_t Copies;         // 18: 1 .. model's GetMaxCopies (at most 32767)
    int32_t ResolutionX;    // 20: dots per inch
    int32_t ResolutionY;    // 24
    int32_t Options;        // 28: bit set (kOptionMirrored, kOptionReversed, ...)
    int32_t OffsetX;        // 32
    int32_t OffsetY;        // 36
    uint8_t Reserved0[24];  // 40
    char16_t UserCommands[kUserCommandPoints][kUserCommandChars];  // 64
    uint32_t DriverWord;    // 1024: set by the driver's reset
    int32_t Reserved1[2];   // 1028
    uint16_t DitherMethod;  // 1036: set by the driver's reset (e.g. 5 for colour models)
    uint16_t Reserved2;     // 1038
    uint8_t Reserved3[20];  // 1040

    // Defaults for the model: sizes from the model's paper limits, its resolution, 1 copy,
    // no user commands; DriverWord and the dither word 0.
    void Reset(const PrinterModel& model);
    // Puts every field into its allowed range for the model and terminates the texts.
    void Validate(const PrinterModel& model);

    // Moves a value outside [min, max] onto the nearer bound (bounds given the wrong way
    // round are swapped first).
    static void validate_range(int32_t& value, int32_t min, int32_t max);
    static void validate_range(int16_t& value, int32_t min, int32_t max);
    static void validate_range(uint16_t& value, int32_t min, int32_t max);

    // Writes the user's own command text for an insertion point (0..3) to the stream
    // (as UTF-8); nothing for an empty text or another point.
    void print_user(prtstream& stream, int point) const;
    void SetUserCommand(int point, const wchar_t* text);  // cut to kUserCommandChars - 1
};

static_assert(sizeof(prtconfig) == prtconfig::kSize, "framework record part is 1060 bytes");
static_assert(offsetof(prtconfig, Orientation) == 16, "framework record layout");
static_assert(offsetof(prtconfig, Options) == 28, "framework record layout");
static_assert(offsetof(prtconfig, UserCommands) == 64, "framework record layout");
static_assert(offsetof(prtconfig, DriverWord) == 1024, "framework record layout");
static_assert(offsetof(prtconfig, DitherMethod) == 1036, "framework record layout");
