// Reads a label page description (JSON) for the print host: the model, "Settings:" values
// of the printer, overrides of the driver record, and the job's pages with their objects (a
// "pages" list holds at least one; without it the description is its one page).
// Every error names the place in the description ("pages[0].objects[2].x") or, for text
// that is not JSON, its line and column.
//
// A text object carries "text" or "parts" (each {"text"} or {"clock": {"format", "language",
// "years" ... "seconds"}, "text"}), the font ("font" with "height" and "width", or
// "fontSelect"; "fontFile" with "scalable" and "points"), "codePageSelect", the metrics the
// framework would measure ("ascent", "descent", "fontHeight", "textWidth", "xMagnification",
// "yMagnification"), "rotation", "reverse", "vertical", "baselineDrop", "options", "color",
// "background", "windowsCodePage", and "prompted", "numbered", "serialized", "increment".
// A text without "codePageSelect" and "windowsCodePage" is characters: the host puts it in an
// encoding the printer takes (HostTextEncoding.h).
//
// A barcode object ("barcode", or "barcode2d" for two-dimensional symbologies only) carries
// "symbology" by number or name, "data" or "parts" (a part may be "external"), "x", "y",
// "rotation", "height", "module", and the options of its symbology: linear "ratio",
// "interpretation", "above", "checkDigit", "printCheckDigit", "truncate", "code128Mode",
// "code128Start", "uccEan", "formatMode", "code11CheckDigits", "codabarStart", "codabarStop";
// two-dimensional "rowHeightFactor", "security", "columns", "rows", "quality", "formatId",
// "rectangle", "maxicodeMode", "model", "magnification", "errorCorrection", "manual", the
// Aztec, DataBar and composite values (PageDescriptionJson.cpp lists them).
//
// An image object carries "x", "y" and either "file", a PBM image (P4 or P1) named relative
// to the description, or "rows", texts of "0" and "1" (with "width" and "height" when they
// differ from the rows'). A page's "graphicCaching" is the device's caching value for its
// bitmaps (0: sent at once). The record's "GraphicsEncoding" chooses the encoding.
//
// An RFID object ("rfid") carries "data" (bytes; for a read, the name other fields print the
// value by), "action" ("write" or "read"), "segment" ("epc", "tid", "user", "protocolControl"
// or "afi", "dsfid", or the number), "startingBlock", "bytesToRead", "tagType", "tagFormat"
// ("hex" or "ascii"), "epcGen2", "iso15693", "writeProtect", "access" (per bank "epc",
// "user", "tid", "accessPassword", "killPassword": "lock", "unlock", "lockUnlock", each also
// "permanent..."; or the framework's number), "lockPassword", "unlockPassword",
// "killPassword", "changeKillPassword", "permalockMode", "lockStartingSection",
// "lockSectionNumber", "writeProtocolControl", "protocolControlAction" and "eas". A page may
// hold several.
//
// A picture object ("picture") carries "x", "y" and "file", a colour image (PNG) named
// relative to the description. The job's "colorMode" is the device's colour mode (2 prints
// colour; 1, the default, grey); a page's "userOffsetX" and "userOffsetY" are the stock's
// user-defined offset in dots.
#pragma once

#include "PageRunner.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct SettingValue {
    enum Kind { Bool, Int, String } kind = Int;
    bool boolValue = false;
    int32_t intValue = 0;
    std::string stringValue;
};

// Which file a reader read, and in what state: a file written, resized or replaced since is
// another.
struct FileStamp {
    uint64_t Size = 0, WriteTime = 0, Volume = 0, Index = 0;
    bool operator==(const FileStamp& o) const {
        return Size == o.Size && WriteTime == o.WriteTime && Volume == o.Volume && Index == o.Index;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// An image object's bitmap from a file: read again when its page is drawn, so that a job
// holds the bitmaps of one page at a time (the parser reads it once to check it). Each read
// must find the file as the parser checked it, so that one job prints one version of it.
struct ImageFile {
    std::string File;               // as named in the description
    int32_t Width = 0, Height = 0;  // the size the object asks for
    FileStamp Stamp;                // the file as the parser read it
};

struct HostDescription {
    std::string Model;
    std::string Printer;  // empty: the host makes a scratch printer when settings are given
    // Settings go to a scratch copy of the named printer's for this job only, unless this is
    // set ("storeSettings": true), when they are stored in the printer's own.
    bool StoreSettings = false;
    std::vector<std::pair<std::string, SettingValue>> Settings;  // "Settings:" + name
    std::vector<std::pair<std::string, SettingValue>> Record;    // record field -> value
    JobDescription Job;
    // The image objects whose bitmaps are left out of Job, by the object's place ("where").
    std::map<std::string, ImageFile> ImageFiles;
};

// A numeric member the host checks and what it takes: the scope is "page", an object kind,
// or "barcode:" and a symbology's name; Command is empty for the host's own limits; Scale 100
// means the member is a number whose range is given in hundredths.
struct DescriptionMemberRange {
    std::string Scope, Name, Command, Field;
    int64_t Low = 0, High = 0;
    int32_t Scale = 1;
};
std::vector<DescriptionMemberRange> DescriptionMemberRanges();

// Reads a file that the description names (relative to it), with the stamp of what it read;
// false with a message.
using DescriptionFileReader = std::function<bool(const std::string& name, std::string& bytes,
                                                 FileStamp& stamp, std::string& error)>;

// The bitmap of an image file as an image object takes it (its dots cut or padded to the
// object's size); false with a message, also when the file is no longer as the description's
// parser read it.
bool ReadImageFile(const ImageFile& image, const DescriptionFileReader& readFile, SBITMAP& bitmap,
                   std::string& error);

// False with a message when the text is not a valid description. Without a reader, a
// description that names a file is refused.
bool ParsePageDescription(const std::string& text, HostDescription& out, std::string& error,
                          const DescriptionFileReader& readFile = DescriptionFileReader());
