// Reads a label page description (JSON) for the print host: the model, "Settings:" values
// of the printer, overrides of the driver record, and the job's pages with their objects.
// Every error names the place in the description ("pages[0].objects[2].x") or, for text
// that is not JSON, its line and column.
//
// A text object carries "text" or "parts" (each {"text"} or {"clock": {"format", "language",
// "years" ... "seconds"}, "text"}), the font ("font" with "height" and "width", or
// "fontSelect"; "fontFile" with "scalable" and "points"), "codePageSelect", the metrics the
// framework would measure ("ascent", "descent", "fontHeight", "textWidth", "xMagnification",
// "yMagnification"), "rotation", "reverse", "vertical", "baselineDrop", "options", "color",
// "background", "windowsCodePage", and "prompted", "numbered", "serialized", "increment".
//
// A barcode object ("barcode", or "barcode2d" for two-dimensional symbologies only) carries
// "symbology" by number or name, "data" or "parts" (a part may be "external"), "x", "y",
// "rotation", "height", "module", and the options of its symbology: linear "ratio",
// "interpretation", "above", "checkDigit", "printCheckDigit", "truncate", "code128Mode",
// "code128Start", "uccEan", "formatMode", "code11CheckDigits", "codabarStart", "codabarStop";
// two-dimensional "rowHeightFactor", "security", "columns", "rows", "quality", "formatId",
// "rectangle", "maxicodeMode", "model", "magnification", "errorCorrection", "manual", the
// Aztec, DataBar and composite values (PageDescriptionJson.cpp lists them).
#pragma once

#include "PageRunner.h"

#include <string>
#include <utility>
#include <vector>

struct SettingValue {
    enum Kind { Bool, Int, String } kind = Int;
    bool boolValue = false;
    int32_t intValue = 0;
    std::string stringValue;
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
};

// False with a message when the text is not a valid description.
bool ParsePageDescription(const std::string& text, HostDescription& out, std::string& error);
