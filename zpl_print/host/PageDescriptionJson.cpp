// JSON page descriptions of the print host (RapidJSON DOM; every member is type-checked).
#include "PageDescriptionJson.h"

#include "PbmImage.h"
#include "PngPicture.h"

#include "CommandRanges.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace {

using Value = rapidjson::Value;

// Parsed without recursion; a description never needs more nesting than this, and anything
// deeper is refused before a document is built.
const unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
const unsigned kMaxDepth = 64;
const size_t kMaxTextBytes = 16u << 20;
const rapidjson::SizeType kMaxListItems = 100000;
// No label is larger than this many dots in either direction; an origin may lie off the
// label by as much (an object cut by the label's edge).
const int32_t kMaxDots = 32000;

struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Join(const std::string& where, const char* name) {
    return where.empty() ? std::string(name) : where + "." + name;
}

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw DescriptionError(where + ": " + what);
}

// The members asked of each object while it is read, in the order asked (names are the
// readers' literals). Every other member of it is one the host does not know. An object's
// entries go when its members are checked, so the list holds only the objects being read:
// a member is one look-up and no allocation, whatever the size of the description.
using AskedMembers = std::vector<std::pair<const Value*, const char*>>;
AskedMembers* g_asked = nullptr;
std::map<std::string, ImageFile>* g_imageFiles = nullptr;  // of the description being read

const Value* Member(const Value& object, const char* name) {
    if (g_asked)
        g_asked->emplace_back(&object, name);
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool WasAsked(const Value& object, const char* name, size_t length) {
    for (const auto& entry : *g_asked)
        if (entry.first == &object && entry.second[0] == name[0] &&
            std::strlen(entry.second) == length && std::memcmp(entry.second, name, length) == 0)
            return true;
    return false;
}

// Refuses a member of the object that its reader never asked for (a misspelt one, or one
// of another kind), naming the members known there.
void RefuseUnknownMembers(const Value& object, const std::string& where) {
    if (!g_asked || !object.IsObject())
        return;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (WasAsked(object, it->name.GetString(), it->name.GetStringLength()))
            continue;
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        std::set<std::string> known;
        for (const auto& entry : *g_asked)
            if (entry.first == &object)
                known.insert(entry.second);
        std::string list;
        for (const std::string& k : known)
            list += (list.empty() ? "" : ", ") + k;
        Fail(Join(where, name.substr(0, 64).c_str()), "unknown member (known here: " + list + ")");
    }
    g_asked->erase(std::remove_if(g_asked->begin(), g_asked->end(),
                                  [&object](const AskedMembers::value_type& entry) {
                                      return entry.first == &object;
                                  }),
                   g_asked->end());
}

// A whole number too large for 32 bits (5000000000) is an integer out of range, not some
// other kind of value.
bool WideInteger(const Value& v) {
    return !v.IsInt() && (v.IsInt64() || v.IsUint64());
}

int32_t Int(const Value& object, const char* name, const std::string& where, int32_t fallback) {
    const Value* v = Member(object, name);
    if (!v)
        return fallback;
    if (WideInteger(*v))
        Fail(Join(where, name),
             "expected " + std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX));
    if (!v->IsInt())
        Fail(Join(where, name), "expected an integer");
    return v->GetInt();
}

bool Bool(const Value& object, const char* name, const std::string& where, bool fallback) {
    const Value* v = Member(object, name);
    if (!v)
        return fallback;
    if (!v->IsBool())
        Fail(Join(where, name), "expected true or false");
    return v->GetBool();
}

std::string String(const Value& object, const char* name, const std::string& where,
                   const std::string& fallback) {
    const Value* v = Member(object, name);
    if (!v)
        return fallback;
    if (!v->IsString())
        Fail(Join(where, name), "expected a text");
    if (v->GetStringLength() > kMaxTextBytes)
        Fail(Join(where, name), "longer than " + std::to_string(kMaxTextBytes) + " bytes");
    return std::string(v->GetString(), v->GetStringLength());
}

int32_t Ranged(const Value& object, const char* name, const std::string& where, int32_t fallback,
               int32_t low, int32_t high) {
    const Value* v = Member(object, name);
    const int32_t value = v && WideInteger(*v) ? INT32_MIN : Int(object, name, where, fallback);
    if (v && (WideInteger(*v) || value < low || value > high))
        Fail(Join(where, name), "expected " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

// What a numeric member takes: the range of the command field it reaches, or the host's own
// for numbers that only place or size something. Scopes are object kinds ("page", "text",
// "barcode", ...) or "barcode:" and a symbology, which comes before "barcode".
struct MemberRangeEntry {
    const char* Scope;
    const char* Name;
    CommandRange Range;
    int32_t Scale;  // 100: the member is a number, its range in hundredths
};
constexpr CommandRange Own(const char* what, int64_t low, int64_t high) {
    return CommandRange{"", what, low, high};
}
const CommandRange kPosition = Own("position in dots", -kMaxDots, kMaxDots);
const CommandRange kDots = Own("size in dots", 0, kMaxDots);
namespace R = CommandRanges;
const MemberRangeEntry kMemberRanges[] = {
    {"page", "copies", R::Quantity, 1},
    {"page", "serialCount", R::Quantity, 1},
    {"page", "variableLength", R::LabelLength, 1},
    {"page", "graphicCaching", Own("caching value", 0, 65535), 1},
    {"page", "userOffsetX", kPosition, 1},
    {"page", "userOffsetY", kPosition, 1},
    {"text", "x", kPosition, 1},
    {"text", "y", kPosition, 1},
    {"text", "height", Own("font height in dots", 1, kMaxDots), 1},
    {"text", "width", Own("font width in dots", 1, kMaxDots), 1},
    {"text", "points", Own("font size in points", 0, kMaxDots), 1},
    {"text", "fontHeight", kDots, 1},
    {"text", "ascent", kDots, 1},
    {"text", "descent", kDots, 1},
    {"text", "textWidth", kDots, 1},
    {"text", "xMagnification", Own("font magnification", 1, 10), 1},
    {"text", "yMagnification", Own("font magnification", 1, 10), 1},
    {"text", "increment", R::SerialIncrement, 1},
    {"line", "x1", kPosition, 1},
    {"line", "y1", kPosition, 1},
    {"line", "x2", kPosition, 1},
    {"line", "y2", kPosition, 1},
    {"line", "thickness", R::BoxSize, 1},
    {"box", "x", kPosition, 1},
    {"box", "y", kPosition, 1},
    {"box", "width", kDots, 1},
    {"box", "height", kDots, 1},
    {"box", "thickness", R::BoxSize, 1},
    {"box", "rounding", Own("corner radius in dots", 0, kMaxDots), 1},
    {"image", "x", kPosition, 1},
    {"image", "y", kPosition, 1},
    {"image", "width", Own("bitmap width in dots", 1, kMaxDots), 1},
    {"image", "height", Own("bitmap height in dots", 1, kMaxDots), 1},
    {"picture", "x", kPosition, 1},
    {"picture", "y", kPosition, 1},
    {"rfid", "bytesToRead", R::RfidBytes, 1},
    {"rfid", "startingBlock", R::RfidBlock, 1},
    {"rfid", "lockStartingSection", Own("lock section", 0, 9999), 1},
    {"rfid", "lockSectionNumber", Own("lock sections", 0, 9999), 1},
    {"barcode", "x", kPosition, 1},
    {"barcode", "y", kPosition, 1},
    {"barcode", "height", R::BarcodeHeight, 1},
    {"barcode", "module", R::ModuleWidth, 1},
    {"barcode", "ratio", R::RatioHundredths, 100},
    {"barcode", "increment", R::SerialIncrement, 1},
    {"barcode:code11", "code11CheckDigits", R::Code11CheckDigits, 1},
    {"barcode:pdf417", "rowHeightFactor", Own("row height over the module width", 1, 3200), 1},
    {"barcode:pdf417", "security", R::PDF417Security, 1},
    {"barcode:pdf417", "columns", R::PDF417Columns, 1},
    {"barcode:pdf417", "rows", R::PDF417Rows, 1},
    {"barcode:micropdf417", "rowHeightFactor", Own("row height over the module width", 1, 999), 1},
    {"barcode:micropdf417", "columns", R::MicroPDF417Columns, 1},
    {"barcode:micropdf417", "rows", R::MicroPDF417Rows, 1},
    {"barcode:datamatrix", "module", R::DataMatrixModule, 1},
    {"barcode:datamatrix", "columns", R::DataMatrixSize, 1},
    {"barcode:datamatrix", "rows", R::DataMatrixSize, 1},
    {"barcode:datamatrix", "formatId", R::DataMatrixFormat, 1},
    {"barcode:code49", "rowHeightFactor", R::Code49RowHeight, 1},
    {"barcode:maxicode", "maxicodeMode", R::MaxiCodeMode, 1},
    {"barcode:qrcode", "model", R::QRModel, 1},
    {"barcode:qrcode", "magnification", R::QRMagnification, 1},
    {"barcode:qrcode-alternate", "model", R::QRModel, 1},
    {"barcode:qrcode-alternate", "magnification", R::QRMagnification, 1},
    {"barcode:aztec", "magnification", R::AztecMagnification, 1},
    {"barcode:aztec", "aztecErrorCorrection", R::AztecErrorCorrection, 1},
    {"barcode:aztec", "aztecLayers", R::AztecFullLayers, 1},
    {"barcode:databar", "module", R::DataBarMagnification, 1},
    {"barcode:databar", "height", R::DataBarHeight, 1},
    {"barcode:databar", "dataBarType", Own("symbol type", 1, 21), 1},
    {"barcode:databar", "segments", R::DataBarSegments, 1},
    {"barcode:databar", "dataBarRowHeight", kDots, 1},
    {"barcode:databar", "stackedRowsSpace", kDots, 1},
    {"barcode:databar", "narrowBar", Own("narrow bar in dots", 1, kMaxDots), 1},
    {"barcode:databar-composite", "module", R::DataBarMagnification, 1},
    {"barcode:databar-composite", "compositeType", Own("symbol type", 0, 21), 1},
    {"barcode:databar-composite", "compositeRowSegments", R::DataBarSegments, 1},
    {"barcode:databar-composite", "compositeRowHeight", kDots, 1},
    {"barcode:databar-composite", "primaryHeight", R::DataBarHeight, 1},
    {"barcode:databar-composite", "primaryLength", Own("characters", 0, 99999999), 1},
    {"barcode:databar-composite", "secondaryLength", Own("characters", 0, 99999999), 1},
    {"barcode:databar-composite", "separatorHeight", kDots, 1},
    {"barcode:databar-composite", "narrowBar", Own("narrow bar in dots", 1, kMaxDots), 1},
};

// The scope's own entry, else its kind's ("barcode:qrcode", then "barcode"). The entries of
// a name are looked up once per name as the readers spell it (a literal): one description
// asks for the same few names many thousand times.
const MemberRangeEntry& RangeOf(const std::string& scope, const char* name) {
    static std::unordered_map<const char*, std::vector<const MemberRangeEntry*>> byName;
    auto named = byName.find(name);
    if (named == byName.end()) {
        std::vector<const MemberRangeEntry*> entries;
        for (const MemberRangeEntry& entry : kMemberRanges)
            if (std::strcmp(entry.Name, name) == 0)
                entries.push_back(&entry);
        named = byName.emplace(name, std::move(entries)).first;
    }
    const size_t colon = scope.find(':');
    const size_t lengths[] = {scope.size(), colon == std::string::npos ? scope.size() : colon};
    for (const size_t length : lengths)
        for (const MemberRangeEntry* entry : named->second)
            if (std::strlen(entry->Scope) == length &&
                std::memcmp(entry->Scope, scope.data(), length) == 0)
                return *entry;
    throw std::logic_error("no range for " + scope + "." + name);
}

std::string RangeText(const MemberRangeEntry& entry) {
    auto number = [&](int64_t n) {
        if (entry.Scale == 1)
            return std::to_string(n);
        const int64_t cents = n % entry.Scale;
        return std::to_string(n / entry.Scale) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
    };
    std::string text = "expected " + number(entry.Range.Low) + " to " + number(entry.Range.High);
    const std::string what = *entry.Range.Command
                                 ? std::string(entry.Range.Command) + " " + entry.Range.Field
                                 : std::string(entry.Range.Field);
    return text + " (" + what + ")";
}

// The one check of a numeric member against what it reaches: a given value outside it is
// refused with the range and its command; a member left out takes the fallback.
int32_t Ranged(const Value& object, const std::string& scope, const char* name,
               const std::string& where, int32_t fallback) {
    const MemberRangeEntry& entry = RangeOf(scope, name);
    const Value* v = Member(object, name);
    if (!v)
        return fallback;
    int64_t value = 0;
    if (entry.Scale == 1) {
        if (WideInteger(*v))
            Fail(Join(where, name), RangeText(entry));
        if (!v->IsInt())
            Fail(Join(where, name), "expected an integer");
        value = v->GetInt();
    } else {
        if (!v->IsNumber())
            Fail(Join(where, name), "expected a number");
        const double scaled = v->GetDouble() * entry.Scale;
        if (!(scaled >= entry.Range.Low - 0.5 && scaled <= entry.Range.High + 0.5))
            Fail(Join(where, name), RangeText(entry));
        value = static_cast<int64_t>(scaled + 0.5);
    }
    if (!entry.Range.Holds(value))
        Fail(Join(where, name), RangeText(entry));
    return static_cast<int32_t>(value);
}

// A list of at most kMaxListItems entries.
const Value& List(const Value& v, const std::string& where, const char* what) {
    if (!v.IsArray())
        Fail(where, std::string("expected a list") + what);
    if (v.Size() > kMaxListItems)
        Fail(where, "more than " + std::to_string(kMaxListItems) + " entries");
    return v;
}

std::string RequiredString(const Value& object, const char* name, const std::string& where) {
    if (!Member(object, name))
        Fail(Join(where, name), "missing");
    return String(object, name, where, std::string());
}

void Values(const Value& object, const char* name,
            std::vector<std::pair<std::string, SettingValue>>& out) {
    const Value* v = Member(object, name);
    if (!v)
        return;
    if (!v->IsObject())
        Fail(std::string(name), "expected an object");
    for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const std::string at = std::string(name) + "." + key;
        SettingValue value;
        if (it->value.IsBool()) {
            value.kind = SettingValue::Bool;
            value.boolValue = it->value.GetBool();
        } else if (WideInteger(it->value)) {
            Fail(at, "expected " + std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX));
        } else if (it->value.IsInt()) {
            value.kind = SettingValue::Int;
            value.intValue = it->value.GetInt();
        } else if (it->value.IsString()) {
            value.kind = SettingValue::String;
            value.stringValue.assign(it->value.GetString(), it->value.GetStringLength());
        } else {
            Fail(at, "expected true, false, an integer or a text");
        }
        out.emplace_back(key, value);
    }
}

uint32_t Color(const Value& object, const char* name, const std::string& where, uint32_t fallback) {
    const int32_t value = Int(object, name, where, static_cast<int32_t>(fallback));
    if (value < 0 || value > 0xFFFFFF)
        Fail(Join(where, name), "expected a colour from 0 to 16777215");
    return static_cast<uint32_t>(value);
}

ClockData ReadClock(const Value& v, const std::string& where) {
    if (!v.IsObject())
        Fail(where, "expected an object");
    ClockData clock;
    clock.Format = RequiredString(v, "format", where);
    clock.Language = String(v, "language", where, "enu");
    clock.Years = Int(v, "years", where, 0);
    clock.Months = Int(v, "months", where, 0);
    clock.Days = Int(v, "days", where, 0);
    clock.Hours = Int(v, "hours", where, 0);
    clock.Minutes = Int(v, "minutes", where, 0);
    clock.Seconds = Int(v, "seconds", where, 0);
    RefuseUnknownMembers(v, where);
    return clock;
}

size_t CodePoints(const std::string& utf8) {
    size_t count = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// Barcode data is bytes in the printer's code page: characters up to U+00FF, one byte each.
std::string Bytes(const std::string& utf8, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c & 0xE0) == 0xC0 && c <= 0xC3 && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            Fail(where, "expected characters from U+0000 to U+00FF (one byte each)");
        }
    }
    return out;
}

// Text in a Windows code page, as the framework hands it over; a character the code page
// lacks is refused.
std::string InCodePage(const std::string& utf8, uint32_t codePage, const std::string& where) {
    if (utf8.empty())
        return utf8;
    const int size = static_cast<int>(utf8.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(count > 0 ? count : 0), L'\0');
    if (count <= 0 || !MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], count))
        Fail(where, "not convertible to code page " + std::to_string(codePage));
    BOOL lossy = FALSE;
    const int bytes = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), count,
                                          nullptr, 0, nullptr, &lossy);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes <= 0 || lossy ||
        !WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), count, &out[0], bytes,
                             nullptr, &lossy) ||
        lossy)
        Fail(where, "holds characters that code page " + std::to_string(codePage) + " lacks");
    return out;
}

// The pieces of a text or of barcode data: {"text"} or a clock part, each maybe "external"
// (its value comes from outside when printed); barcode pieces become bytes.
std::vector<TextSubString> ReadParts(const Value& parts, const std::string& where, bool bytes) {
    List(parts, Join(where, "parts"), "");
    std::vector<TextSubString> pieces;
    for (rapidjson::SizeType i = 0; i < parts.Size(); ++i) {
        const std::string at = where + ".parts[" + std::to_string(i) + "]";
        const Value& part = parts[i];
        if (!part.IsObject())
            Fail(at, "expected an object");
        TextSubString piece;
        if (const Value* clock = Member(part, "clock")) {
            piece.IsClock = true;
            piece.Clock = ReadClock(*clock, at + ".clock");
            piece.Text = String(part, "text", at, piece.Clock.Format);
        } else {
            piece.Text = RequiredString(part, "text", at);
        }
        if (bytes)
            piece.Text = Bytes(piece.Text, at + ".text");
        piece.External = Bool(part, "external", at, false);
        RefuseUnknownMembers(part, at);
        pieces.push_back(piece);
    }
    return pieces;
}

// The text as the framework hands it over: the font it chose and the metrics it measured.
// Metrics not given follow a printer font's cell: ascent three quarters of the height, the
// rest descent, and each character three fifths of the width.
void ReadText(const Value& v, const std::string& where, TextData& t) {
    t.X = Ranged(v, "text", "x", where, 0);
    t.Y = Ranged(v, "text", "y", where, 0);
    t.Rotation = Int(v, "rotation", where, 0);
    const Value* parts = Member(v, "parts");
    if (parts) {
        if (Member(v, "text"))
            Fail(Join(where, "text"), "give either text or parts");
        t.SubStrings = ReadParts(*parts, where, false);
    } else {
        t.SetText(RequiredString(v, "text", where));
    }
    const std::string font = String(v, "font", where, "0");
    const int32_t height = Ranged(v, "text", "height", where, 30);
    const int32_t width = Ranged(v, "text", "width", where, height);
    t.FontSelect = String(v, "fontSelect", where,
                          font + "," + std::to_string(height) + "," + std::to_string(width));
    t.CodePageSelect = String(v, "codePageSelect", where, std::string());
    t.FilePath = String(v, "fontFile", where, std::string());
    t.FontFile = !t.FilePath.empty();
    t.Scalable = Bool(v, "scalable", where, false);
    t.PointSize = Ranged(v, "text", "points", where, 0) * 256;
    t.CellHeight = height;
    t.CellWidth = width;
    t.FontHeight = Ranged(v, "text", "fontHeight", where, height);
    t.Ascent = Ranged(v, "text", "ascent", where, (height * 3 + 2) / 4);
    t.Descent = Ranged(v, "text", "descent", where, height - t.Ascent);
    // Counted wide: a long text at a large width would pass the integers.
    t.TextWidth =
        Ranged(v, "text", "textWidth", where,
               static_cast<int32_t>(std::min<int64_t>(
                   static_cast<int64_t>(CodePoints(t.Text())) * width * 3 / 5, kMaxDots)));
    t.BestXMagnification = Ranged(v, "text", "xMagnification", where, 1);
    t.BestYMagnification = Ranged(v, "text", "yMagnification", where, 1);
    t.Reverse = Bool(v, "reverse", where, false);
    t.Vertical = Bool(v, "vertical", where, false);
    t.BaselineDrop = Bool(v, "baselineDrop", where, false);
    t.Options = static_cast<uint32_t>(Int(v, "options", where, 0));
    // A text with its code page given is handed over in that code page; otherwise as the
    // characters it holds (UTF-8), which the host puts in an encoding the printer takes.
    t.WindowsCodePage =
        static_cast<uint32_t>(Ranged(v, "windowsCodePage", where, CP_UTF8, 1, 65535));
    if (Member(v, "windowsCodePage")) {
        if (parts) {
            for (size_t i = 0; i < t.SubStrings.size(); ++i)
                if (!t.SubStrings[i].IsClock)
                    t.SubStrings[i].Text =
                        InCodePage(t.SubStrings[i].Text, t.WindowsCodePage,
                                   where + ".parts[" + std::to_string(i) + "].text");
        } else {
            t.SetText(InCodePage(t.Text(), t.WindowsCodePage, Join(where, "text")));
        }
    }
    t.Color = Color(v, "color", where, 0);
    t.Background = Color(v, "background", where, 0xFFFFFF);
    t.Prompted = Bool(v, "prompted", where, false);
    t.Numbered = Bool(v, "numbered", where, false);
    t.Serialized = Bool(v, "serialized", where, false);
    t.Increment = Ranged(v, "text", "increment", where, 1);
}

// The framework's symbologies by name; numbers are taken as they are.
struct SymbologyName {
    const char* Name;
    int32_t Number;
    bool TwoDimensional;
};
const SymbologyName kSymbologies[] = {
    {"code39", Symbology::Code39, false},
    {"code39-full-ascii", Symbology::Code39FullAscii, false},
    {"code93", Symbology::Code93, false},
    {"code128", Symbology::Code128, false},
    {"codabar", Symbology::Codabar, false},
    {"interleaved2of5", Symbology::Interleaved2of5, false},
    {"msi", Symbology::MSI, false},
    {"upca", Symbology::UPCA, false},
    {"upce", Symbology::UPCE, false},
    {"ean13", Symbology::EAN13, false},
    {"ean8", Symbology::EAN8, false},
    {"upcean-extension2", Symbology::UPCEANExtension2, false},
    {"upcean-extension5", Symbology::UPCEANExtension5, false},
    {"postnet", Symbology::Postnet, false},
    {"australia4state", Symbology::Australia4State, false},
    {"code11", Symbology::Code11, false},
    {"planet", Symbology::Planet, false},
    {"industrial2of5", Symbology::Industrial2of5, false},
    {"pdf417", Symbology::PDF417, true},
    {"datamatrix", Symbology::DataMatrix, true},
    {"maxicode", Symbology::MaxiCode, true},
    {"qrcode", Symbology::QRCode, true},
    {"qrcode-alternate", Symbology::QRCodeAlternate, true},
    {"code49", Symbology::Code49, true},
    {"micropdf417", Symbology::MicroPDF417, true},
    {"aztec", Symbology::Aztec, true},
    {"databar", Symbology::DataBar, true},
    {"databar-composite", Symbology::DataBarComposite, true},
};

const SymbologyName& ReadSymbology(const Value& v, const std::string& where) {
    const Value* s = Member(v, "symbology");
    const std::string at = Join(where, "symbology");
    if (!s)
        Fail(at, "missing");
    for (const SymbologyName& entry : kSymbologies)
        if ((s->IsInt() && s->GetInt() == entry.Number) ||
            (s->IsString() && entry.Name == std::string(s->GetString(), s->GetStringLength())))
            return entry;
    std::string names;
    for (const SymbologyName& entry : kSymbologies)
        names += std::string(names.empty() ? "" : ", ") + entry.Name;
    Fail(at, "unknown symbology (known: " + names + ", or their numbers)");
}

char Letter(const Value& v, const char* name, const std::string& where, char fallback) {
    const std::string text = String(v, name, where, std::string(1, fallback));
    if (text.size() != 1)
        Fail(Join(where, name), "expected one letter");
    return text[0];
}

// A barcode object: the symbology by number or name, the data as "data" or "parts" (each
// {"text", "external"} or a clock part as for texts), and its options. Defaults follow what
// a designer starts with: height 100, module 2, ratio 3.0, an interpretation line below.
void ReadBarcode(const Value& v, const std::string& where, bool only2D, PageObject& object) {
    const SymbologyName& symbology = ReadSymbology(v, where);
    if (only2D && !symbology.TwoDimensional)
        Fail(Join(where, "symbology"), std::string(symbology.Name) + " is not two-dimensional");
    const std::string scope = std::string("barcode:") + symbology.Name;
    BarcodeObject common;
    common.X = Ranged(v, scope, "x", where, 0);
    common.Y = Ranged(v, scope, "y", where, 0);
    common.Rotation = Int(v, "rotation", where, 0);
    common.Symbology = symbology.Number;
    common.Height = Ranged(v, scope, "height", where, 100);
    common.ModuleWidth = Ranged(v, scope, "module", where, 2);
    if (const Value* parts = Member(v, "parts")) {
        if (Member(v, "data"))
            Fail(Join(where, "data"), "give either data or parts");
        common.SubStrings = ReadParts(*parts, where, true);
    } else {
        common.SetData(Bytes(RequiredString(v, "data", where), Join(where, "data")));
    }
    common.Options = static_cast<uint32_t>(Int(v, "options", where, 0));
    common.Prompted = Bool(v, "prompted", where, false);
    common.Numbered = Bool(v, "numbered", where, false);
    common.Serialized = Bool(v, "serialized", where, false);
    common.Increment = Ranged(v, scope, "increment", where, 1);

    if (!symbology.TwoDimensional) {
        object.kind = PageObject::Barcode1D;
        static_cast<BarcodeObject&>(object.barcode1D) = common;
        BarcodeOptions1D& o = object.barcode1D.Barcode;
        o.Ratio = Ranged(v, scope, "ratio", where, 300);
        o.Interpretation = Bool(v, "interpretation", where, true);
        o.Above = Bool(v, "above", where, false);
        o.CheckDigit = Bool(v, "checkDigit", where, false);
        o.PrintCheckDigit = Bool(v, "printCheckDigit", where, false);
        o.Truncate = Bool(v, "truncate", where, false);
        o.Code128Mode = Int(v, "code128Mode", where, Code128AsGiven);
        if (o.Code128Mode < Code128AsGiven || o.Code128Mode > Code128StartC)
            Fail(Join(where, "code128Mode"), "expected 0 to 5");
        const char start = Letter(v, "code128Start", where, '-');
        if (start != '-' && (start < 'A' || start > 'C'))
            Fail(Join(where, "code128Start"), "expected A, B or C");
        o.Code128StartingByte = start == '-' ? 0 : static_cast<uint8_t>(231 + (start - 'A'));
        o.Code128UccEan = Bool(v, "uccEan", where, false);
        o.FormatMode = Bool(v, "formatMode", where, false);
        if (symbology.Number == Symbology::Code11)
            o.Code11CheckDigits = Ranged(v, scope, "code11CheckDigits", where, 1);
        o.CodabarStart = Letter(v, "codabarStart", where, 'A');
        o.CodabarStop = Letter(v, "codabarStop", where, 'A');
        return;
    }
    object.kind = PageObject::Barcode2D;
    static_cast<BarcodeObject&>(object.barcode2D) = common;
    BarcodeOptions2D& o = object.barcode2D.Barcode;
    // Each symbology reads only the options its command takes; any other is unknown there.
    const int32_t number = symbology.Number;
    const bool pdf = number == Symbology::PDF417, micro = number == Symbology::MicroPDF417;
    const bool qr = number == Symbology::QRCode || number == Symbology::QRCodeAlternate;
    const bool composite = number == Symbology::DataBarComposite;
    const bool dataBar = number == Symbology::DataBar || composite;
    if (pdf || micro || number == Symbology::Code49)
        o.RowHeightFactor = Ranged(v, scope, "rowHeightFactor", where, 3);
    if (pdf) {
        o.SecurityLevel = Ranged(v, scope, "security", where, 0xFFFF);
        o.Truncate = Bool(v, "truncate", where, false);
    }
    if (pdf || micro || number == Symbology::DataMatrix) {
        o.Columns = Ranged(v, scope, "columns", where, 0);
        o.Rows = Ranged(v, scope, "rows", where, 0);
    }
    if (number == Symbology::DataMatrix) {
        o.Quality = Int(v, "quality", where, 200);
        if (std::find(std::begin(R::kDataMatrixQualities), std::end(R::kDataMatrixQualities),
                      o.Quality) == std::end(R::kDataMatrixQualities))
            Fail(Join(where, "quality"), "expected 0, 50, 80, 100, 140 or 200 (^BX quality)");
        o.FormatId = Ranged(v, scope, "formatId", where, 6);
        o.Rectangle = Bool(v, "rectangle", where, false);
    }
    if (number == Symbology::MaxiCode)
        o.MaxiCodeMode = Ranged(v, scope, "maxicodeMode", where, 2);
    if (qr) {
        o.Model = Ranged(v, scope, "model", where, 2);
        o.ErrorCorrection = Letter(v, "errorCorrection", where, 'Q');
        if (!std::strchr(R::kQRErrorCorrection, o.ErrorCorrection) || o.ErrorCorrection == 0)
            Fail(Join(where, "errorCorrection"), "expected H, Q, M or L (^BQ error correction)");
        o.ManualInput = Bool(v, "manual", where, false);
    }
    if (qr || number == Symbology::Aztec)
        o.Magnification = Ranged(v, scope, "magnification", where, 5);
    if (number == Symbology::Aztec) {
        o.AztecErrorCorrection = Ranged(v, scope, "aztecErrorCorrection", where, 0);
        const std::string aztec = String(v, "aztecSymbol", where, "any");
        const char* const aztecKinds[] = {"any", "compact", "full", "rune"};
        o.AztecSymbol = -1;
        for (int32_t i = 0; i < 4; ++i)
            if (aztec == aztecKinds[i])
                o.AztecSymbol = i;
        if (o.AztecSymbol < 0)
            Fail(Join(where, "aztecSymbol"), "expected any, compact, full or rune");
        // A sized symbol has at least one layer; a compact one at most four.
        const bool sized = o.AztecSymbol == BarcodeOptions2D::AztecCompact ||
                           o.AztecSymbol == BarcodeOptions2D::AztecFullRange;
        o.AztecLayers = Ranged(v, scope, "aztecLayers", where, sized ? 1 : 0);
        if (o.AztecSymbol == BarcodeOptions2D::AztecCompact &&
            !R::AztecCompactLayers.Holds(o.AztecLayers))
            Fail(Join(where, "aztecLayers"), "expected 1 to 4 (^B0 compact symbol layers)");
    }
    if (number == Symbology::Code49) {
        o.Interpretation = Bool(v, "interpretation", where, true);
        o.Above = Bool(v, "above", where, false);
    }
    if (number == Symbology::DataBar) {
        o.DataBarType = Ranged(v, scope, "dataBarType", where, 1);
        o.Segments = Ranged(v, scope, "segments", where, 22);
        if (o.Segments % 2 != 0)
            Fail(Join(where, "segments"), "expected an even number (^BR segment width)");
        o.RowHeight = Ranged(v, scope, "dataBarRowHeight", where, 0);
        o.StackedRowsSpaceHeight = Ranged(v, scope, "stackedRowsSpace", where, 0);
    }
    if (dataBar)
        o.NarrowBar = Ranged(v, scope, "narrowBar", where, 1);
    if (composite) {
        o.CompositeType = Ranged(v, scope, "compositeType", where, 0);
        o.CompositeRowSegments = Ranged(v, scope, "compositeRowSegments", where, 22);
        if (o.CompositeRowSegments % 2 != 0)
            Fail(Join(where, "compositeRowSegments"),
                 "expected an even number (^BR segment width)");
        o.CompositeRowHeight = Ranged(v, scope, "compositeRowHeight", where, 0);
        o.CompositePrimaryHeight = Ranged(v, scope, "primaryHeight", where, 25);
        o.CompositePrimaryLength = Ranged(v, scope, "primaryLength", where, 0);
        o.CompositeSecondaryLength = Ranged(v, scope, "secondaryLength", where, 0);
        o.CompositeSeparatorHeight = Ranged(v, scope, "separatorHeight", where, 0);
    }
}

// The buffer a page's file is read into, kept from file to file: memory the process has had
// before is reused, where fresh memory for every page's file costs more than decoding it.
std::string& FileBytes() {
    thread_local std::string bytes;
    return bytes;
}

void ReadPicture(const Value& v, const std::string& where, const DescriptionFileReader& readFile,
                 Path_Image& picture) {
    const std::string file = RequiredString(v, "file", where);
    std::string& bytes = FileBytes();
    std::string error;
    FileStamp stamp;
    if (!readFile)
        Fail(Join(where, "file"), "files cannot be read here");
    if (!readFile(file, bytes, stamp, error))
        Fail(Join(where, "file"), error);
    DecodedPicture decoded;
    if (!DecodePng(bytes, decoded, error))
        Fail(Join(where, "file"), file + ": " + error);
    picture =
        Path_Image(decoded.Width, decoded.Height, Path_Image::kBitsRGB24, std::move(decoded.Rgb),
                   Ranged(v, "picture", "x", where, 0), Ranged(v, "picture", "y", where, 0));
}

// The bitmap at another size: its dots kept where both sizes have them, white elsewhere.
void Resize(SBITMAP& b, int32_t width, int32_t height) {
    if (width == b.Width && height == b.Height)
        return;
    const size_t from = static_cast<size_t>(b.BytesPerRow());
    const size_t to = static_cast<size_t>(width > 0 ? (width + 7) / 8 : 0);
    std::vector<uint8_t> bits(to * static_cast<size_t>(std::max(height, 0)), 0);
    const int32_t rows = std::min(height, b.Height);
    const int32_t columns = std::min(width, b.Width);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            if (b.Bits[y * from + x / 8] & (0x80 >> (x % 8)))
                bits[y * to + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.Bits.swap(bits);
    b.Width = width;
    b.Height = height;
}

void ReadImage(const Value& v, const std::string& where, const DescriptionFileReader& readFile,
               SBITMAP& b) {
    const Value* rows = Member(v, "rows");
    const std::string file = String(v, "file", where, std::string());
    FileStamp stamp;
    if (!file.empty()) {
        if (rows)
            Fail(Join(where, "rows"), "give either file or rows");
        std::string& bytes = FileBytes();
        std::string error;
        if (!readFile)
            Fail(Join(where, "file"), "files cannot be read here");
        if (!readFile(file, bytes, stamp, error))
            Fail(Join(where, "file"), error);
        if (!ParsePbm(bytes, b, error))
            Fail(Join(where, "file"), file + ": " + error);
    } else if (rows) {
        List(*rows, where + ".rows", " of texts");
        size_t widest = 0;
        for (rapidjson::SizeType i = 0; i < rows->Size(); ++i)
            if ((*rows)[i].IsString())
                widest = std::max<size_t>(widest, (*rows)[i].GetStringLength());
        b.Width = static_cast<int32_t>(widest);
        b.Height = static_cast<int32_t>(rows->Size());
        for (rapidjson::SizeType i = 0; i < rows->Size(); ++i) {
            const std::string at = where + ".rows[" + std::to_string(i) + "]";
            if (!(*rows)[i].IsString())
                Fail(at, "expected a text of \"0\" and \"1\"");
            const std::string row((*rows)[i].GetString(), (*rows)[i].GetStringLength());
            std::vector<uint8_t> bytes((widest + 7) / 8, 0);
            for (size_t x = 0; x < row.size(); ++x) {
                if (row[x] != '0' && row[x] != '1')
                    Fail(at, "expected a text of \"0\" and \"1\"");
                if (row[x] == '1')
                    bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
            b.Bits.insert(b.Bits.end(), bytes.begin(), bytes.end());
        }
    }
    b.X = Ranged(v, "image", "x", where, 0);
    b.Y = Ranged(v, "image", "y", where, 0);
    // A size given beside the dots cuts or pads every row and the row count with white.
    Resize(b, Ranged(v, "image", "width", where, b.Width),
           Ranged(v, "image", "height", where, b.Height));
    if (!file.empty() && g_imageFiles) {
        (*g_imageFiles)[where] = ImageFile{file, b.Width, b.Height, stamp};
        std::vector<uint8_t>().swap(b.Bits);  // read again with its page
    }
}

// A number given by one of its names, or as the number itself.
struct NamedNumber {
    const char* name;
    int32_t value;
};
template <size_t N>
int32_t Named(const Value& object, const char* name, const std::string& where, int32_t fallback,
              const NamedNumber (&names)[N]) {
    const Value* v = Member(object, name);
    if (!v)
        return fallback;
    if (v->IsInt())
        return v->GetInt();
    std::string known;
    if (v->IsString())
        for (const NamedNumber& entry : names) {
            if (v->GetString() == std::string(entry.name))
                return entry.value;
        }
    for (const NamedNumber& entry : names)
        known += (known.empty() ? "" : ", ") + std::string(entry.name);
    Fail(Join(where, name), "expected a number or one of " + known);
}

void ReadRfid(const Value& v, const std::string& where, RFIDData& r) {
    static const NamedNumber kActions[] = {{"write", RFIDData::ActionWrite},
                                           {"read", RFIDData::ActionRead}};
    static const NamedNumber kSegments[] = {{"epc", RFIDData::SegmentEPC},
                                            {"tid", RFIDData::SegmentTID},
                                            {"user", RFIDData::SegmentUser},
                                            {"protocolControl", RFIDData::SegmentProtocolControl},
                                            {"afi", RFIDData::SegmentProtocolControl},
                                            {"dsfid", RFIDData::SegmentDSFID}};
    static const NamedNumber kFormats[] = {{"ascii", RFIDData::FormatASCII},
                                           {"hex", RFIDData::FormatHex}};
    const int32_t permanent = RFIDSettings::AccessPermanent;
    static const NamedNumber kAccess[] = {
        {"none", RFIDSettings::AccessNone},
        {"lock", RFIDSettings::AccessLock},
        {"unlock", RFIDSettings::AccessUnlock},
        {"lockUnlock", RFIDSettings::AccessLockAndUnlock},
        {"permanentLock", RFIDSettings::AccessLock + permanent},
        {"permanentUnlock", RFIDSettings::AccessUnlock + permanent},
        {"permanentLockUnlock", RFIDSettings::AccessLockAndUnlock + permanent}};
    static const char* const kBanks[RFIDSettings::BankCount] = {"epc", "user", "tid",
                                                                "accessPassword", "killPassword"};
    r.Action = Named(v, "action", where, RFIDData::ActionWrite, kActions);
    r.Data = Bytes(RequiredString(v, "data", where), Join(where, "data"));
    r.BytesToRead = Ranged(v, "rfid", "bytesToRead", where, 0);
    r.Segment = Named(v, "segment", where, RFIDData::SegmentEPC, kSegments);
    r.StartingBlock = Ranged(v, "rfid", "startingBlock", where, 0);
    r.TagType = Int(v, "tagType", where, 0);
    r.TagFormat = Named(v, "tagFormat", where, RFIDData::FormatHex, kFormats);
    r.EPCGen2 = Bool(v, "epcGen2", where, false);
    r.ISO15693 = Bool(v, "iso15693", where, false);
    r.WriteProtect = Bool(v, "writeProtect", where, false);
    RFIDSettings& s = r.Settings;
    if (const Value* access = Member(v, "access")) {
        const std::string at = Join(where, "access");
        if (!access->IsObject())
            Fail(at, "expected an object of banks");
        for (auto it = access->MemberBegin(); it != access->MemberEnd(); ++it) {
            const std::string bank(it->name.GetString(), it->name.GetStringLength());
            const auto found = std::find(std::begin(kBanks), std::end(kBanks), bank);
            if (found == std::end(kBanks))
                Fail(Join(at, bank.c_str()),
                     "unknown bank (known: epc, user, tid, accessPassword, killPassword)");
            s.EPCGen2_SetAccess(static_cast<int32_t>(found - std::begin(kBanks)),
                                static_cast<uint32_t>(Named(*access, *found, at, 0, kAccess)));
        }
        RefuseUnknownMembers(*access, at);  // every bank was asked: the check lets them go
    }
    s.EPCGen2_SetLockPassword(String(v, "lockPassword", where, std::string()));
    s.EPCGen2_SetUnlockPassword(String(v, "unlockPassword", where, std::string()));
    s.EPCGen2_SetKillPassword(String(v, "killPassword", where, std::string()));
    s.EPCGen2_SetChangeKillPassword(Bool(v, "changeKillPassword", where, false));
    s.EPCGen2_SetPermalockMode(Ranged(v, "permalockMode", where, RFIDSettings::PermalockBank,
                                      RFIDSettings::PermalockBank,
                                      RFIDSettings::PermalockSections));
    s.EPCGen2_SetLockStartingSection(Ranged(v, "rfid", "lockStartingSection", where, 0));
    s.EPCGen2_SetLockSectionNumber(Ranged(v, "rfid", "lockSectionNumber", where, 0));
    s.EPCGen2_SetWriteProtocolControl(Bool(v, "writeProtocolControl", where, false));
    s.EPCGen2_SetWriteProtocolControlAction(Int(v, "protocolControlAction", where, 0));
    s.ISO15693_SetEAS(Int(v, "eas", where, 0));
}

PageObject ReadObject(const Value& v, const std::string& where,
                      const DescriptionFileReader& readFile) {
    if (!v.IsObject())
        Fail(where, "expected an object");
    PageObject object;
    object.where = where;
    const std::string kind = RequiredString(v, "kind", where);
    if (kind == "text") {
        object.kind = PageObject::Text;
        ReadText(v, where, object.text);
    } else if (kind == "barcode" || kind == "barcode2d") {
        ReadBarcode(v, where, kind == "barcode2d", object);
    } else if (kind == "line") {
        object.kind = PageObject::Line;
        UTLineData& l = object.line;
        l.X1 = Ranged(v, "line", "x1", where, 0);
        l.Y1 = Ranged(v, "line", "y1", where, 0);
        l.X2 = Ranged(v, "line", "x2", where, 0);
        l.Y2 = Ranged(v, "line", "y2", where, 0);
        l.Thickness = Ranged(v, "line", "thickness", where, 1);
    } else if (kind == "box") {
        object.kind = PageObject::Box;
        UTBoxData& b = object.box;
        b.X = Ranged(v, "box", "x", where, 0);
        b.Y = Ranged(v, "box", "y", where, 0);
        b.Width = Ranged(v, "box", "width", where, 0);
        b.Height = Ranged(v, "box", "height", where, 0);
        b.Thickness = Ranged(v, "box", "thickness", where, 1);
        b.Rounding = Ranged(v, "box", "rounding", where, 0);
    } else if (kind == "image") {
        object.kind = PageObject::Image;
        ReadImage(v, where, readFile, object.image);
    } else if (kind == "picture") {
        object.kind = PageObject::Picture;
        ReadPicture(v, where, readFile, object.picture);
    } else if (kind == "rfid") {
        object.kind = PageObject::RFID;
        ReadRfid(v, where, object.rfid);
    } else {
        Fail(where + ".kind", "unknown object kind \"" + kind +
                                  "\" (known: text, barcode, barcode2d, line, box, image, "
                                  "picture, rfid)");
    }
    RefuseUnknownMembers(v, where);
    return object;
}

// A description without "pages" is its one page; its members are checked with the top's.
const char kTopPage[] = "page";

PageDescription ReadPage(const Value& v, const std::string& where,
                         const DescriptionFileReader& readFile) {
    if (!v.IsObject())
        Fail(where, "expected an object");
    PageDescription page;
    page.where = where;
    page.Type = Int(v, "type", where, 0);
    page.Copies = Ranged(v, "page", "copies", where, 1);
    page.SerialCount = Ranged(v, "page", "serialCount", where, 1);
    page.Serialized = Bool(v, "serialized", where, false);
    page.VariableLength = Member(v, "variableLength") != nullptr;
    page.VariableLengthDots = Ranged(v, "page", "variableLength", where, 0);
    page.TemplateFile = Bool(v, "templateFile", where, false);
    page.TemplateStored = Bool(v, "templateStored", where, false);
    page.GraphicCaching = Ranged(v, "page", "graphicCaching", where, 1);
    page.UserOffsetX = Ranged(v, "page", "userOffsetX", where, 0);
    page.UserOffsetY = Ranged(v, "page", "userOffsetY", where, 0);
    if (const Value* objects = Member(v, "objects")) {
        List(*objects, where + ".objects", "");
        page.Objects.reserve(objects->Size());
        for (rapidjson::SizeType i = 0; i < objects->Size(); ++i)
            page.Objects.push_back(
                ReadObject((*objects)[i], where + ".objects[" + std::to_string(i) + "]", readFile));
    }
    if (where != kTopPage)
        RefuseUnknownMembers(v, where);
    return page;
}

void LineAndColumn(const std::string& text, size_t offset, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else
            ++column;
    }
}

// Counts the nesting of objects and lists and stops the reader past kMaxDepth.
struct DepthCheck : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthCheck> {
    unsigned Depth = 0;
    bool TooDeep = false;
    bool Default() { return true; }
    bool Open() {
        TooDeep = ++Depth > kMaxDepth;
        return !TooDeep;
    }
    bool Close() {
        --Depth;
        return true;
    }
    bool StartObject() { return Open(); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }
};

}  // namespace

std::vector<DescriptionMemberRange> DescriptionMemberRanges() {
    std::vector<DescriptionMemberRange> all;
    for (const MemberRangeEntry& entry : kMemberRanges) {
        DescriptionMemberRange r;
        r.Scope = entry.Scope;
        r.Name = entry.Name;
        r.Command = entry.Range.Command;
        r.Field = entry.Range.Field;
        r.Low = entry.Range.Low;
        r.High = entry.Range.High;
        r.Scale = entry.Scale;
        all.push_back(r);
    }
    return all;
}

bool ReadImageFile(const ImageFile& image, const DescriptionFileReader& readFile, SBITMAP& bitmap,
                   std::string& error) {
    std::string bytes;
    FileStamp stamp;
    if (!readFile || !readFile(image.File, bytes, stamp, error))
        return false;
    if (stamp != image.Stamp) {
        error = image.File + ": the file changed since the description was read (" +
                (stamp.Size != image.Stamp.Size ? "its size"
                 : stamp.Index != image.Stamp.Index || stamp.Volume != image.Stamp.Volume
                     ? "another file"
                     : "its time") +
                ")";
        return false;
    }
    const int32_t x = bitmap.X, y = bitmap.Y;
    if (!ParsePbm(bytes, bitmap, error)) {
        error = image.File + ": " + error;
        return false;
    }
    bitmap.X = x;
    bitmap.Y = y;
    Resize(bitmap, image.Width, image.Height);
    return true;
}

bool ParsePageDescription(const std::string& text, HostDescription& out, std::string& error,
                          const DescriptionFileReader& readFile) {
    size_t line, column;
    DepthCheck depth;
    rapidjson::Reader reader;
    rapidjson::MemoryStream bytes(text.data(), text.size());
    if (!reader.Parse<kParseFlags>(bytes, depth) && depth.TooDeep) {
        LineAndColumn(text, reader.GetErrorOffset(), line, column);
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) +
                ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    rapidjson::Document doc;
    doc.Parse<kParseFlags>(text.c_str(), text.size());
    if (doc.HasParseError()) {
        LineAndColumn(text, doc.GetErrorOffset(), line, column);
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) +
                ": not valid JSON (" + rapidjson::GetParseError_En(doc.GetParseError()) + ")";
        return false;
    }
    AskedMembers asked;
    g_asked = &asked;
    std::map<std::string, ImageFile> imageFiles;
    g_imageFiles = &imageFiles;
    try {
        if (!doc.IsObject())
            Fail("the description", "expected an object");
        HostDescription d;
        d.Model = RequiredString(doc, "model", "");
        d.Printer = String(doc, "printer", "", std::string());
        d.StoreSettings = Bool(doc, "storeSettings", "", false);
        Values(doc, "settings", d.Settings);
        Values(doc, "record", d.Record);
        d.Job.Encoding = OString::FromUtf8(String(doc, "encoding", "", std::string()));
        d.Job.PrintSystem = OString::FromUtf8(String(doc, "printSystem", "", std::string()));
        d.Job.TemplateName = OString::FromUtf8(String(doc, "templateName", "", std::string()));
        d.Job.PromptedTemplate = Bool(doc, "promptedTemplate", "", false);
        d.Job.ColorMode = Int(doc, "colorMode", "", prtdev::kColorModeMonochrome);
        if (const Value* pages = Member(doc, "pages")) {
            List(*pages, "pages", "");
            d.Job.Pages.reserve(pages->Size());
            for (rapidjson::SizeType i = 0; i < pages->Size(); ++i)
                d.Job.Pages.push_back(
                    ReadPage((*pages)[i], "pages[" + std::to_string(i) + "]", readFile));
            // A job without a page would be a job header and nothing a printer prints.
            if (d.Job.Pages.empty())
                Fail("pages", "a job needs at least one page");
        } else {
            d.Job.Pages.push_back(ReadPage(doc, kTopPage, readFile));
        }
        RefuseUnknownMembers(doc, "");
        g_asked = nullptr;
        g_imageFiles = nullptr;
        d.ImageFiles = std::move(imageFiles);
        out = std::move(d);
        return true;
    } catch (const DescriptionError& e) {
        g_asked = nullptr;
        g_imageFiles = nullptr;
        error = e.what();
        return false;
    }
}
