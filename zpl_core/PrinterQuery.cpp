// PrinterQuery: the host queries of one mask in one batch, and their reply parsers.
#include "PrinterQuery.h"

#include "ExtModelView.h"
#include "extmodel.h"
#include "extstream.h"

#include "FrameworkStrings.h"
#include "ULocale.h"
#include "prtpage.h"

#include <climits>
#include <map>
#include <set>
#include <string_view>

namespace {
const char kSTX = 0x02;
const char kETX = 0x03;
const char kInkModelKey[] = "^S(IMM,I";
const size_t kInkModelLetters = 9;  // offset of the two letters from the key's start
const char kInkModelQuery[] = "~H(IMM,I";
const char kDirectoryAll[] = "*:*.*";

// ~HS string 1 field 1: the communication settings.
const uint32_t kBaudLowBits = 0x07;
const uint32_t kBaudHighBit = 0x100;
const uint32_t kDataBits8 = 0x08;
const uint32_t kStopBits1 = 0x10;
const uint32_t kParityOn = 0x20;
const uint32_t kParityEven = 0x40;
const uint32_t kHandshakeDTR = 0x80;
const wchar_t* const kBaudLow[] = {L"110",  L"300",  L"600",  L"1200",
                                   L"2400", L"4800", L"9600", L"19200"};
const wchar_t* const kBaudHigh[] = {L"28800", L"38400", L"57600", L"14400", L"115200"};
// ~HS string 2 field 1: the function settings.
const uint32_t kMediaContinuous = 0x80;
const uint32_t kSensorProfile = 0x40;
const uint32_t kCommunicationDiagnostics = 0x20;
const uint32_t kThermalTransfer = 0x01;
// ~HS string 2 field 6: print mode code -> text.
const uint32_t kPrintModeTexts[] = {IDS_MODE_REWIND, IDS_MODE_PEEL_OFF, IDS_MODE_TEAR_OFF,
                                    IDS_MODE_CUTTER, IDS_MODE_APPLICATOR};

// ^HH: the value stands in the first columns of each line, the name after it.
const int kConfigurationValueColumns = 22;

OString Latin1(std::string_view bytes) {
    return OString::FromLatin1(bytes.data(), bytes.size());
}

// The reply without its frame: a leading STX, and the ETX with the line ends actually there.
std::string_view Unframed(std::string_view reply) {
    if (!reply.empty() && reply.front() == kSTX)
        reply.remove_prefix(1);
    while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n'))
        reply.remove_suffix(1);
    if (!reply.empty() && reply.back() == kETX)
        reply.remove_suffix(1);
    return reply;
}

// A field as a number: the digits it holds (blanks and a sign around allowed), else 0.
long long Number(const OString& field) {
    return field.ToInt64();
}

// a - b, held at the 64-bit limits instead of wrapping.
long long SaturatedDifference(long long a, long long b) {
    long long d = 0;
    if (__builtin_sub_overflow(a, b, &d))
        return b < 0 ? LLONG_MAX : LLONG_MIN;
    return d;
}

// Trims blanks and dots at both ends.
OString TrimBlanksAndDots(const OString& text) {
    int begin = 0, end = text.GetLength();
    auto trimmed = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'.'; };
    while (begin < end && trimmed(text[begin]))
        ++begin;
    while (end > begin && trimmed(text[end - 1]))
        --end;
    return text.Mid(begin, end - begin);
}

// The name of a directory entry without its drive ("R:LOGO.GRF;12;" -> "LOGO.GRF").
OString EntryNameWithoutDrive(const OString& entry) {
    int semicolon = entry.Find(L';');
    OString name = semicolon < 0 ? entry : entry.Left(semicolon);
    int colon = name.Find(L':');
    return colon < 0 ? name : name.Mid(colon + 1);
}

bool OnRomDrive(const OString& entry) {
    return entry.GetLength() > 1 && (entry[0] == L'Z' || entry[0] == L'z') && entry[1] == L':';
}

// One listing line as an entry text; false when the line is no file entry.
bool ParseEntry(const OString& part, OString& entry) {
    if (part.GetLength() <= 4 || part.Find(L':', 1) < 0 || part.Find(L'.', 1) < 0)
        return false;
    OString line = part.Mid(2);
    int dot = line.Find(L'.');
    if (dot < 0)
        return false;
    int blank = line.Find(L' ', dot);
    OString name = blank < 0 ? line : line.Left(blank);
    OString rest = blank < 0 ? OString() : line.Mid(blank + 1);
    int digits = 0;
    while (digits < rest.GetLength() && rest[digits] == L' ')
        ++digits;
    int start = digits;
    while (digits < rest.GetLength() && rest[digits] >= L'0' && rest[digits] <= L'9')
        ++digits;
    OString size = rest.Mid(start, digits - start);
    int sizeEnd = rest.Find(L' ', digits);
    OString attributes = sizeEnd < 0 ? OString() : rest.Mid(sizeEnd).Trimmed();
    name.Replace(L" ", L"");
    entry = name + L";" + OString::FromInt(size.ToInt64()) + L";" + attributes;
    return true;
}
}  // namespace

// CW-C4xxx, CW-C6xxx, the others.
const char* const kEscLabelMediaQueries[kEscLabelMediaQuerySets] = {
    "~H(CLM,D~H(CLM,F~H(CLM,P~H(CLM,S~H(CMN,S~H(CMV,S~H(CMV,I~H(CMV,O~H(CMV,C~H(CMV,A~H(CLE,T"
    "~H(CLE,M~H(CLP,O~H(CLP,T~H(CMF,P~H(CMF,H~H(CWR,P",
    "~H(CLM,D~H(CLM,P~H(CLM,S~H(CMV,S~H(CMV,I~H(CMV,O~H(CMV,C~H(CMV,A~H(CLE,T~H(CLE,M~H(CMF,P"
    "~H(CMF,H~H(CWR,P",
    "~H(CLM,D~H(CLM,P~H(CLM,S~H(CMV,S~H(CMV,I~H(CMV,O~H(CMV,C~H(CLE,T~H(CLE,M~H(CSL,N~H(CPC,B"
    "~H(CMF,P~H(CMF,H~H(CWR,P",
};

size_t CollapseControlCharacters(char* buffer, size_t length) {
    size_t out = 0;
    bool inRun = false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (c < 0x20) {
            if (!inRun)
                buffer[out++] = ';';
            inRun = true;
        } else {
            buffer[out++] = static_cast<char>(c);
            inRun = false;
        }
    }
    for (size_t i = out; i < length; ++i)
        buffer[i] = 0;
    return out;
}

void ParseDirectoryEntries(const char* data, size_t length, OStringArray& entries) {
    std::string text(data, length);
    text.resize(CollapseControlCharacters(&text[0], text.size()));
    OStringArray parts;
    // Every part after the header that looks like a file is one, so the single file of a
    // three-part listing (header, file, free space) counts too.
    Latin1(text).Split(L";", parts);
    // Where each name (without its drive) stands in the list, and which are ROM entries.
    std::map<std::wstring, int> first;
    std::set<std::wstring> onRom;
    for (int k = 0; k < entries.GetCount(); ++k) {
        const std::wstring name = EntryNameWithoutDrive(entries[k]).str();
        first.emplace(name, k);
        if (OnRomDrive(entries[k]))
            onRom.insert(name);
    }
    for (int i = 1; i < parts.GetCount(); ++i) {
        OString entry;
        if (!ParseEntry(parts[i], entry))
            continue;
        const std::wstring name = EntryNameWithoutDrive(entry).str();
        auto at = first.find(name);
        if (OnRomDrive(entry)) {
            if (at == first.end())
                first.emplace(name, entries.Add(entry));
            else
                entries.SetAt(at->second, entry);
            onRom.insert(name);
        } else if (!onRom.count(name)) {
            int index = entries.Add(entry);
            if (at == first.end())
                first.emplace(name, index);
        }
    }
}

PrinterQuery::PrinterQuery(prtpage* page, extstream* stream, const ULocale* locale)
    : m_page(page), m_stream(stream), m_locale(locale) {}

PrinterQuery::~PrinterQuery() = default;

OString PrinterQuery::Text(uint32_t id) const {
    if (m_page)
        return m_page->GetString(id);
    return m_locale ? m_locale->GetString(id) : ULocale().GetString(id);
}

bool PrinterQuery::IsKorrandZPL() const {
    return StreamModel(m_stream ? m_stream->GetModel() : nullptr)->IsKorrandZPLLanguage();
}

bool PrinterQuery::IsInkjet() const {
    return StreamModel(m_stream ? m_stream->GetModel() : nullptr)->IsInkjetPrinter();
}

bool PrinterQuery::Execute(uint32_t mask) {
    if (!mask || !m_stream)
        return false;
    StreamModel model(m_stream->GetModel());
    const bool escLabel = model->IsESCLabelLanguage();
    const OString title = Text(IDS_QUERY_PRINTER_INFORMATION);
    int handle = m_stream->QueryStart(title);
    bool requests = false;
    auto request = [&](uint32_t id) {
        m_stream->QueryRequest(Text(id), OString());
        requests = true;
    };
    if (mask & HostIdentification) {
        request(IDS_QUERY_PRINTER_INFORMATION);
        m_stream->WriteControlCommand("HI");
    }
    if (mask & HostStatus) {
        request(IDS_QUERY_HOST_STATUS);
        m_stream->WriteControlCommand("HS");
    }
    if (mask & HostMemory) {
        request(IDS_QUERY_MEMORY_STATUS);
        m_stream->WriteControlCommand("HM");
    }
    if (mask & (Directory | FontFiles)) {
        // Both bits read the same listing: it is asked for once.
        request(IDS_QUERY_DIRECTORY);
        m_stream->WriteFormatCommand("XA");
        m_stream->WriteDirectoryRequest(kDirectoryAll);
        m_stream->WriteFormatCommand("XZ");
    }
    if (mask & ConfigurationListing) {
        request(IDS_QUERY_CONFIGURATION_LISTING);
        m_stream->WriteFormatCommand("XA");
        m_stream->WriteFormatCommand("HH");
        m_stream->WriteFormatCommand("XZ");
    }
    if ((mask & MediaConfiguration) && escLabel) {
        request(IDS_QUERY_MEDIA_CONFIGURATION);
        *m_stream << (model->IsCWC4xxxModel()   ? kEscLabelMediaQueries[0]
                      : model->IsCWC6xxxModel() ? kEscLabelMediaQueries[1]
                                                : kEscLabelMediaQueries[2]);
    }
    if ((mask & InkModel) && escLabel) {
        request(IDS_QUERY_INK_MODEL);
        *m_stream << kInkModelQuery;
    }
    m_stream->QueryEnd();
    if (!requests)
        return true;  // nothing this printer can be asked
    if (!m_stream->QueryExecute(title, handle, m_page ? m_page->GetWindow() : nullptr, true))
        return false;

    // Every request asked must have its reply: a printer that stayed silent, or answered cut,
    // too long or out of shape, fails the query instead of leaving its fields empty. What
    // did come is parsed all the same.
    std::string reply;
    bool whole = true;
    auto fetch = [&](uint32_t id) {
        const bool got = m_stream->QueryResponseString(Text(id), reply);
        whole = whole && got;
        return got;
    };
    if ((mask & HostIdentification) && fetch(IDS_QUERY_PRINTER_INFORMATION))
        ParseHostIdentification(reply.data(), reply.size());
    if ((mask & HostStatus) && fetch(IDS_QUERY_HOST_STATUS))
        ParseHostStatus(reply.data(), reply.size());
    if ((mask & HostMemory) && fetch(IDS_QUERY_MEMORY_STATUS))
        ParseHostMemory(reply.data(), reply.size());
    if ((mask & (Directory | FontFiles)) && fetch(IDS_QUERY_DIRECTORY)) {
        ParseDirectoryListing(reply.data(), reply.size());
        if (mask & FontFiles)
            FilterFontFiles();
    }
    if ((mask & ConfigurationListing) && fetch(IDS_QUERY_CONFIGURATION_LISTING))
        ParseHostConfiguration(reply.data(), reply.size());
    if ((mask & MediaConfiguration) && escLabel && fetch(IDS_QUERY_MEDIA_CONFIGURATION))
        m_raw = reply;
    if ((mask & InkModel) && escLabel) {
        if (fetch(IDS_QUERY_INK_MODEL))
            ParseInkModel(reply.data(), reply.size());
        else
            ParseInkModel(nullptr, 0);
    }
    return whole;
}

void PrinterQuery::ParseHostIdentification(const char* data, size_t length) {
    OStringArray f;
    Latin1(Unframed(std::string_view(data, length))).Split(L",", f);
    if (f.GetCount() <= 3)
        return;
    m_fields.SetString(L"Model", f[0]);
    m_fields.SetString(L"Firmware-Version", f[1]);
    m_fields.SetString(L"Dots-Per-Millimeter",
                       IsKorrandZPL() ? OString::FromInt(Number(f[2])) : f[2]);
    m_fields.SetString(L"Host-Memory", f[3]);
    if (f.GetCount() >= 5 && !f[4].IsEmpty())
        m_options.Add(f[4]);
}

void PrinterQuery::ParseHostStatus(const char* data, size_t length) {
    std::string text(data, length);
    text.resize(CollapseControlCharacters(&text[0], text.size()));
    OStringArray strings;
    Latin1(text).Split(L";", strings);
    if (strings.GetCount() <= 2)
        return;
    OStringArray s1, s2, s3;
    strings[0].Split(L",", s1);
    strings[1].Split(L",", s2);
    strings[2].Split(L",", s3);
    if (s1.GetCount() >= 12)
        ParseStatusString1(s1);
    if (s2.GetCount() >= 11)
        ParseStatusString2(s2);
    if (s3.GetCount() >= 2) {
        m_fields.SetString(L"Password", s3[0]);
        SetText(L"Static-Ram-Installed", s3[1] == L"1" ? IDS_INSTALLED : IDS_NOT_INSTALLED);
    }
}

void PrinterQuery::ParseStatusString1(const OStringArray& f) {
    const uint32_t settings = static_cast<uint32_t>(Number(f[0]));
    const uint32_t low = settings & kBaudLowBits;
    if (!(settings & kBaudHighBit))
        m_fields.SetString(L"Baud", kBaudLow[low]);
    else if (low < sizeof(kBaudHigh) / sizeof(kBaudHigh[0]))
        m_fields.SetString(L"Baud", kBaudHigh[low]);
    m_fields.SetString(L"HandShake", (settings & kHandshakeDTR) ? L"DTR" : L"Xon/Xoff");
    m_fields.SetString(L"StopBits", (settings & kStopBits1) ? L"1" : L"2");
    m_fields.SetString(L"DataBits", (settings & kDataBits8) ? L"8" : L"7");
    SetText(L"Parity", !(settings & kParityOn)     ? IDS_PARITY_NONE
                       : !(settings & kParityEven) ? IDS_PARITY_ODD
                                                   : IDS_PARITY_EVEN);
    SetText(L"Paper-Out", f[1] == L"1" ? IDS_YES : IDS_NO);
    SetText(L"Pause", f[2] == L"1" ? IDS_YES : IDS_NO);
    m_fields.SetString(L"Label-Length", OString::FromInt(Number(f[3])));
    m_fields.SetString(L"Number-Of-Formats", OString::FromInt(Number(f[4])));
    if (f[5] == L"1")
        m_fields.SetString(L"Receive-Buffer-Full", L"Full");
    uint32_t temperature = IDS_HEAD_TEMPERATURE_NORMAL;
    if (f[10] == L"1")
        temperature = IDS_HEAD_TEMPERATURE_UNDER;
    if (f[11] == L"1")
        temperature = IDS_HEAD_TEMPERATURE_OVER;
    SetText(L"PrintHead-Temperature", temperature);
}

void PrinterQuery::ParseStatusString2(const OStringArray& f) {
    const uint32_t settings = static_cast<uint32_t>(Number(f[0]));
    SetText(L"Media-Type",
            (settings & kMediaContinuous) ? IDS_MEDIA_CONTINUOUS : IDS_MEDIA_NON_CONTINUOUS);
    SetText(L"Sensor-Profile", (settings & kSensorProfile) ? IDS_ON : IDS_OFF);
    SetText(L"Communication-Diagnostics",
            (settings & kCommunicationDiagnostics) ? IDS_ON : IDS_OFF);
    SetText(L"Transfer-Mode", IsInkjet()                      ? IDS_INKJET
                              : (settings & kThermalTransfer) ? IDS_THERMAL_TRANSFER
                                                              : IDS_DIRECT_THERMAL);
    SetText(L"Head-Up", f[2] == L"1" ? IDS_YES : IDS_NO);
    SetText(L"Ribbon-Out", f[3] == L"1" ? IDS_YES : IDS_NO);
    SetText(L"Print-Method", f[4] == L"1" ? IDS_THERMAL_TRANSFER : IDS_DIRECT_THERMAL);
    const OString& mode = f[5];
    if (mode.GetLength() == 1 && mode[0] >= L'0' && mode[0] <= L'4')
        SetText(L"Print-Mode", kPrintModeTexts[mode[0] - L'0']);
    m_fields.SetString(L"Width-Mode", f[6]);
    SetText(L"Label-Waiting", f[7] == L"1" ? IDS_YES : IDS_NO);
    m_fields.SetString(L"Labels-Remaining", f[8]);
    m_fields.SetString(L"Images", OString::FromInt(Number(f[10])));
}

void PrinterQuery::ParseHostMemory(const char* data, size_t length) {
    OStringArray f;
    Latin1(Unframed(std::string_view(data, length))).Split(L",", f);
    if (f.GetCount() <= 2)
        return;
    m_fields.SetString(L"PhysicalMemory-Size", f[0]);
    m_fields.SetString(L"PhysicalMemory-MaxAvaliable", f[1]);
    m_fields.SetString(L"PhysicalMemory-Used",
                       OString::FromInt(SaturatedDifference(Number(f[1]), Number(f[2]))));
}

void PrinterQuery::ParseDirectoryListing(const char* data, size_t length) {
    ParseDirectoryEntries(data, length, m_directory);
}

void PrinterQuery::FilterFontFiles() {
    m_fontFiles.RemoveAll();
    for (const OString& entry : m_directory) {
        int dot = entry.Find(L'.');
        int semicolon = entry.Find(L';');
        if (dot < 0 || semicolon < dot)
            continue;
        OString extension = entry.Mid(dot + 1, semicolon - dot - 1);
        if (extension == L"FNT" || extension == L"TTF")
            m_fontFiles.Add(entry);
    }
}

void PrinterQuery::ParseHostConfiguration(const char* data, size_t length) {
    OStringArray lines;
    Latin1(std::string_view(data, length)).Split(L"\r\n", lines);
    for (int i = 1; i < lines.GetCount(); ++i) {
        const OString& line = lines[i];
        if (line.GetLength() <= 4)
            continue;
        OString value = TrimBlanksAndDots(line.Left(kConfigurationValueColumns));
        OString name = TrimBlanksAndDots(line.Mid(kConfigurationValueColumns));
        if (!value.IsEmpty())
            m_configuration.Add(name + L"@" + value);
    }
}

void PrinterQuery::ParseInkModel(const char* data, size_t length) {
    m_inkModel = 0;
    m_inkModelKey = false;
    if (!data)
        return;
    std::string_view reply(data, length);
    size_t key = reply.find(kInkModelKey);
    if (key == std::string_view::npos || reply.size() < key + kInkModelLetters + 2)
        return;
    std::string_view letters = reply.substr(key + kInkModelLetters, 2);
    // A reply cut inside the pair ends in its frame byte, which is no letter.
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (!letter(letters[0]) || !letter(letters[1]))
        return;
    m_inkModelKey = true;
    m_inkModel = letters == "GL" ? 0 : 1;
}

Configuration::Configuration(extstream* stream, prtpage* page, const ULocale* locale)
    : m_stream(stream), m_page(page), m_locale(locale) {}

Configuration::~Configuration() = default;

void Configuration::QueryPrinterConfiguration() {
    PrinterQuery query(m_page, m_stream, m_locale);
    if (!query.Execute(PrinterQuery::MediaConfiguration))
        throw PrinterQueryException();
    m_reply = query.GetRawReply();
}

void Configuration::QueryInkModel() {
    PrinterQuery query(m_page, m_stream, m_locale);
    if (!query.Execute(PrinterQuery::InkModel))
        throw PrinterQueryException();
    m_inkModel = query.GetInkModel();
    m_inkModelKey = query.HasInkModelKey();
}
