// JSON page descriptions of the print host (RapidJSON DOM; every member is type-checked).
#include "PageDescriptionJson.h"

#include "PbmImage.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <windows.h>

#include <algorithm>
#include <stdexcept>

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

const Value* Member(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

int32_t Int(const Value& object, const char* name, const std::string& where, int32_t fallback) {
    const Value* v = Member(object, name);
    if (!v)
        return fallback;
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
    const int32_t value = Int(object, name, where, fallback);
    if (value < low || value > high)
        Fail(Join(where, name), "expected " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

// A position on the label, in dots (it may lie off the label's edge).
int32_t Position(const Value& object, const char* name, const std::string& where) {
    return Ranged(object, name, where, 0, -kMaxDots, kMaxDots);
}

// A size in dots.
int32_t Size(const Value& object, const char* name, const std::string& where, int32_t fallback,
             int32_t low = 0) {
    return Ranged(object, name, where, fallback, low, kMaxDots);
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
        pieces.push_back(piece);
    }
    return pieces;
}

// The text as the framework hands it over: the font it chose and the metrics it measured.
// Metrics not given follow a printer font's cell: ascent three quarters of the height, the
// rest descent, and each character three fifths of the width.
void ReadText(const Value& v, const std::string& where, TextData& t) {
    t.X = Position(v, "x", where);
    t.Y = Position(v, "y", where);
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
    const int32_t height = Size(v, "height", where, 30, 1);
    const int32_t width = Size(v, "width", where, height, 1);
    t.FontSelect = String(v, "fontSelect", where,
                          font + "," + std::to_string(height) + "," + std::to_string(width));
    t.CodePageSelect = String(v, "codePageSelect", where, std::string());
    t.FilePath = String(v, "fontFile", where, std::string());
    t.FontFile = !t.FilePath.empty();
    t.Scalable = Bool(v, "scalable", where, false);
    t.PointSize = Int(v, "points", where, 0) * 256;
    t.CellHeight = height;
    t.CellWidth = width;
    t.FontHeight = Int(v, "fontHeight", where, height);
    t.Ascent = Int(v, "ascent", where, (height * 3 + 2) / 4);
    t.Descent = Int(v, "descent", where, height - t.Ascent);
    t.TextWidth =
        Int(v, "textWidth", where, static_cast<int32_t>(CodePoints(t.Text())) * width * 3 / 5);
    t.BestXMagnification = Int(v, "xMagnification", where, 1);
    t.BestYMagnification = Int(v, "yMagnification", where, 1);
    t.Reverse = Bool(v, "reverse", where, false);
    t.Vertical = Bool(v, "vertical", where, false);
    t.BaselineDrop = Bool(v, "baselineDrop", where, false);
    t.Options = static_cast<uint32_t>(Int(v, "options", where, 0));
    // A text with its code page given is handed over in that code page; otherwise as it is.
    t.WindowsCodePage = static_cast<uint32_t>(Ranged(v, "windowsCodePage", where, 1252, 1, 65535));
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
    t.Increment = Int(v, "increment", where, 1);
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

int32_t Hundredths(const Value& v, const char* name, const std::string& where, int32_t fallback) {
    const Value* n = Member(v, name);
    if (!n)
        return fallback;
    if (!n->IsNumber() || n->GetDouble() <= 0 || n->GetDouble() > 100)
        Fail(Join(where, name), "expected a number above 0");
    return static_cast<int32_t>(n->GetDouble() * 100 + 0.5);
}

// A barcode object: the symbology by number or name, the data as "data" or "parts" (each
// {"text", "external"} or a clock part as for texts), and its options. Defaults follow what
// a designer starts with: height 100, module 2, ratio 3.0, an interpretation line below.
void ReadBarcode(const Value& v, const std::string& where, bool only2D, PageObject& object) {
    const SymbologyName& symbology = ReadSymbology(v, where);
    if (only2D && !symbology.TwoDimensional)
        Fail(Join(where, "symbology"), std::string(symbology.Name) + " is not two-dimensional");
    BarcodeObject common;
    common.X = Position(v, "x", where);
    common.Y = Position(v, "y", where);
    common.Rotation = Int(v, "rotation", where, 0);
    common.Symbology = symbology.Number;
    common.Height = Size(v, "height", where, 100, 1);
    common.ModuleWidth = Size(v, "module", where, 2, 1);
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
    common.Increment = Int(v, "increment", where, 1);

    if (!symbology.TwoDimensional) {
        object.kind = PageObject::Barcode1D;
        static_cast<BarcodeObject&>(object.barcode1D) = common;
        BarcodeOptions1D& o = object.barcode1D.Barcode;
        o.Ratio = Hundredths(v, "ratio", where, 300);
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
        o.Code11CheckDigits = Int(v, "code11CheckDigits", where, 1);
        o.CodabarStart = Letter(v, "codabarStart", where, 'A');
        o.CodabarStop = Letter(v, "codabarStop", where, 'A');
        return;
    }
    object.kind = PageObject::Barcode2D;
    static_cast<BarcodeObject&>(object.barcode2D) = common;
    BarcodeOptions2D& o = object.barcode2D.Barcode;
    o.RowHeightFactor = Int(v, "rowHeightFactor", where, 3);
    o.SecurityLevel = Int(v, "security", where, 0xFFFF);
    o.Columns = Int(v, "columns", where, 0);
    o.Rows = Int(v, "rows", where, 0);
    o.Truncate = Bool(v, "truncate", where, false);
    o.Quality = Int(v, "quality", where, 200);
    o.FormatId = Int(v, "formatId", where, 6);
    o.Rectangle = Bool(v, "rectangle", where, false);
    o.MaxiCodeMode = Int(v, "maxicodeMode", where, 2);
    o.Model = Int(v, "model", where, 2);
    o.Magnification = Int(v, "magnification", where, 5);
    o.ErrorCorrection = Letter(v, "errorCorrection", where, 'Q');
    o.ManualInput = Bool(v, "manual", where, false);
    o.AztecErrorCorrection = Int(v, "aztecErrorCorrection", where, 0);
    o.AztecLayers = Int(v, "aztecLayers", where, 0);
    const std::string aztec = String(v, "aztecSymbol", where, "any");
    const char* const aztecKinds[] = {"any", "compact", "full", "rune"};
    o.AztecSymbol = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (aztec == aztecKinds[i])
            o.AztecSymbol = i;
    if (o.AztecSymbol < 0)
        Fail(Join(where, "aztecSymbol"), "expected any, compact, full or rune");
    o.Interpretation = Bool(v, "interpretation", where, true);
    o.Above = Bool(v, "above", where, false);
    o.DataBarType = Int(v, "dataBarType", where, 1);
    o.Segments = Int(v, "segments", where, 22);
    o.RowHeight = Int(v, "dataBarRowHeight", where, 0);
    o.StackedRowsSpaceHeight = Int(v, "stackedRowsSpace", where, 0);
    o.NarrowBar = Int(v, "narrowBar", where, 1);
    o.CompositeType = Int(v, "compositeType", where, 0);
    o.CompositeRowSegments = Int(v, "compositeRowSegments", where, 22);
    o.CompositeRowHeight = Int(v, "compositeRowHeight", where, 0);
    o.CompositePrimaryHeight = Int(v, "primaryHeight", where, 0);
    o.CompositePrimaryLength = Int(v, "primaryLength", where, 0);
    o.CompositeSecondaryLength = Int(v, "secondaryLength", where, 0);
    o.CompositeSeparatorHeight = Int(v, "separatorHeight", where, 0);
}

void ReadImage(const Value& v, const std::string& where, const DescriptionFileReader& readFile,
               SBITMAP& b) {
    const Value* rows = Member(v, "rows");
    const std::string file = String(v, "file", where, std::string());
    if (!file.empty()) {
        if (rows)
            Fail(Join(where, "rows"), "give either file or rows");
        std::string bytes, error;
        if (!readFile)
            Fail(Join(where, "file"), "files cannot be read here");
        if (!readFile(file, bytes, error))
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
    b.X = Position(v, "x", where);
    b.Y = Position(v, "y", where);
    b.Width = Size(v, "width", where, b.Width);
    b.Height = Size(v, "height", where, b.Height);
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
    r.BytesToRead = Size(v, "bytesToRead", where, 0);
    r.Segment = Named(v, "segment", where, RFIDData::SegmentEPC, kSegments);
    r.StartingBlock = Size(v, "startingBlock", where, 0);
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
            s.EPCGen2_SetAccess(
                static_cast<int32_t>(found - std::begin(kBanks)),
                static_cast<uint32_t>(Named(*access, bank.c_str(), at, 0, kAccess)));
        }
    }
    s.EPCGen2_SetLockPassword(String(v, "lockPassword", where, std::string()));
    s.EPCGen2_SetUnlockPassword(String(v, "unlockPassword", where, std::string()));
    s.EPCGen2_SetKillPassword(String(v, "killPassword", where, std::string()));
    s.EPCGen2_SetChangeKillPassword(Bool(v, "changeKillPassword", where, false));
    s.EPCGen2_SetPermalockMode(Ranged(v, "permalockMode", where, RFIDSettings::PermalockBank,
                                      RFIDSettings::PermalockBank,
                                      RFIDSettings::PermalockSections));
    s.EPCGen2_SetLockStartingSection(Size(v, "lockStartingSection", where, 0));
    s.EPCGen2_SetLockSectionNumber(Size(v, "lockSectionNumber", where, 0));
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
        l.X1 = Position(v, "x1", where);
        l.Y1 = Position(v, "y1", where);
        l.X2 = Position(v, "x2", where);
        l.Y2 = Position(v, "y2", where);
        l.Thickness = Size(v, "thickness", where, 1);
    } else if (kind == "box") {
        object.kind = PageObject::Box;
        UTBoxData& b = object.box;
        b.X = Position(v, "x", where);
        b.Y = Position(v, "y", where);
        b.Width = Size(v, "width", where, 0);
        b.Height = Size(v, "height", where, 0);
        b.Thickness = Size(v, "thickness", where, 1);
        b.Rounding = Int(v, "rounding", where, 0);
    } else if (kind == "image") {
        object.kind = PageObject::Image;
        ReadImage(v, where, readFile, object.image);
    } else if (kind == "rfid") {
        object.kind = PageObject::RFID;
        ReadRfid(v, where, object.rfid);
    } else {
        Fail(where + ".kind", "unknown object kind \"" + kind +
                                  "\" (known: text, barcode, barcode2d, line, box, image, rfid)");
    }
    return object;
}

PageDescription ReadPage(const Value& v, const std::string& where,
                         const DescriptionFileReader& readFile) {
    if (!v.IsObject())
        Fail(where, "expected an object");
    PageDescription page;
    page.where = where;
    page.Type = Int(v, "type", where, 0);
    page.Copies = Int(v, "copies", where, 1);
    if (page.Copies < 1)
        Fail(where + ".copies", "expected 1 or more");
    page.SerialCount = Int(v, "serialCount", where, 1);
    if (page.SerialCount < 1)
        Fail(where + ".serialCount", "expected 1 or more");
    page.Serialized = Bool(v, "serialized", where, false);
    page.VariableLength = Member(v, "variableLength") != nullptr;
    page.VariableLengthDots = Int(v, "variableLength", where, 0);
    page.TemplateFile = Bool(v, "templateFile", where, false);
    page.TemplateStored = Bool(v, "templateStored", where, false);
    page.GraphicCaching = Int(v, "graphicCaching", where, 1);
    if (const Value* objects = Member(v, "objects")) {
        List(*objects, where + ".objects", "");
        for (rapidjson::SizeType i = 0; i < objects->Size(); ++i)
            page.Objects.push_back(
                ReadObject((*objects)[i], where + ".objects[" + std::to_string(i) + "]", readFile));
    }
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
        if (const Value* pages = Member(doc, "pages")) {
            List(*pages, "pages", "");
            for (rapidjson::SizeType i = 0; i < pages->Size(); ++i)
                d.Job.Pages.push_back(
                    ReadPage((*pages)[i], "pages[" + std::to_string(i) + "]", readFile));
        } else {
            d.Job.Pages.push_back(ReadPage(doc, "page", readFile));
        }
        out = std::move(d);
        return true;
    } catch (const DescriptionError& e) {
        error = e.what();
        return false;
    }
}
