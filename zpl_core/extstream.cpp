// The ZPL command stream: prefixes from the printer's settings, framing, prefixed commands
// and field-data escaping, all written through prtstream's virtual output path.
#include "extstream.h"

#include "CRC.h"
#include "Dots.h"
#include "Log.h"
#include "PrinterModel.h"
#include "ExtModelView.h"
#include "ZplSettings.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
const int32_t kTenthsMmPerInch = 254;
const int32_t kMicronsPerTenthMm = 100;

// A stored prefix of 0 would put NUL bytes in front of every command: it stands for the
// default character.
char PrefixFrom(const ORegistry& registry, const wchar_t* key, char current, char fallback) {
    uint8_t value = registry.GetByte(key, static_cast<uint8_t>(current));
    return value ? static_cast<char>(value) : fallback;
}

}  // namespace

extstream::extstream() : m_nameMap(new std::map<uint32_t, int32_t>()) {}

extstream::~extstream() = default;

void extstream::LoadSettings() {
    LoadSettings(0);
}

void extstream::LoadSettings(uint8_t pctPrintSystem) {
    const PrinterModel* model = GetModel();
    const PrinterRegistry registry = model ? model->GetRegistry() : PrinterRegistry();
    const ZplSettings settings(registry);

    LoadCommandPrefixes(registry);
    m_b7BitData = settings.Require7BitData();
    m_firmwareVersion = settings.FirmwareVersion(StreamModel(model)->GetDefaultFirmwareVersion());

    m_templateParameters = nullptr;
    m_cutterMode = false;
    m_uclDownloaded = false;
    m_pctPrintSystem = pctPrintSystem;
    m_rfidTidLogName.Empty();
}

void extstream::AddReadRFIDField(const OString& data, int32_t number, int32_t segment,
                                 int32_t bytes) {
    std::unique_ptr<ReadRFIDField> entry(new ReadRFIDField());
    entry->Data = data;
    entry->Number = number;
    entry->Segment = segment;
    entry->Bytes = bytes;
    m_readRFIDFields.push_back(std::move(entry));
}

bool extstream::IsRFIDTIDLogging() {
    if (!m_rfidTidLogName.IsEmpty())
        return true;
    const bool readsTid =
        std::any_of(m_readRFIDFields.begin(), m_readRFIDFields.end(),
                    [](const auto& entry) { return entry->Segment == ReadRFIDField::kSegmentTid; });
    const PrinterModel* model = GetModel();
    if (!readsTid || !model)
        return false;
    const PrinterRegistry registry = model->GetRegistry();
    OStringArray keys;
    if (!ZplSettings(registry).LoggingConfigurations(keys))
        return false;
    for (int i = 0; i < keys.GetCount(); ++i) {
        OString id;
        if (Log(registry.GetPrinterName(), keys[i]).GetRFIDTIDLogID(id)) {
            m_rfidTidLogName = id;
            return true;
        }
    }
    return false;
}

void extstream::LoadCommandPrefixes(const ORegistry& registry) {
    m_formatPrefix =
        PrefixFrom(registry, ZplSettings::kFormatPrefix, m_formatPrefix, kDefaultFormatPrefix);
    m_controlPrefix =
        PrefixFrom(registry, ZplSettings::kControlPrefix, m_controlPrefix, kDefaultControlPrefix);
    m_fieldHexPrefix = PrefixFrom(registry, ZplSettings::kFieldHexPrefix, m_fieldHexPrefix,
                                  kDefaultFieldHexPrefix);
}

void extstream::WritePrefixed(char prefix, const char* text) {
    *this << prefix;
    if (text)
        *this << text;
}

bool extstream::BeginFormat() {
    if (m_bZPLFraming) {
        WritePrefixed(m_formatPrefix, "XA");
        *this << endl;
    } else {
        WriteBYTE(kStartOfFormat);
    }
    return true;
}

bool extstream::EndFormat() {
    if (m_bZPLFraming) {
        WritePrefixed(m_formatPrefix, "XZ");
        *this << endl;
    } else {
        WriteBYTE(kEndOfFormat);
    }
    return true;
}

void extstream::EndField() {
    if (m_bZPLFraming) {
        WritePrefixed(m_formatPrefix, "FS");
        *this << endl;
    } else {
        WriteBYTE(kEndOfField);
    }
}

void extstream::WriteFormatCommand(const char* text) {
    WritePrefixed(m_formatPrefix, text);
}

void extstream::WriteControlCommand(const char* text) {
    WritePrefixed(m_controlPrefix, text);
}

void extstream::WriteFeedSequence() {
    StreamModel model(GetModel());
    BeginFormat();
    if (model->IsArgoxPPLZ())
        WriteControlCommand("JSA");
    WriteFormatCommand(model->IsKioskPrinter() ? "MMK" : "MMC");
    WriteFormatCommand("PH");
    EndFormat();
}

void extstream::WriteDirectoryRequest(const char* path) {
    WriteFormatCommand("HW");
    if (path)
        *this << path;
    if (StreamModel(GetModel())->IsESCLabelLanguage())
        *this << ",c";
}

bool extstream::IsCommandByte(uint8_t byte) const {
    return byte == '\\' || byte == static_cast<uint8_t>(m_fieldHexPrefix) ||
           byte == static_cast<uint8_t>(m_controlPrefix) ||
           byte == static_cast<uint8_t>(m_formatPrefix) || (byte >= 1 && byte <= 30);
}

bool extstream::NeedsHexEscape(const std::string& data) const {
    for (unsigned char byte : data)
        if (IsCommandByte(byte) || (m_b7BitData && byte >= 128))
            return true;
    return false;
}

void extstream::WriteHexEscape(uint8_t byte) {
    const char escape[3] = {m_fieldHexPrefix, kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
    write(escape, sizeof(escape));
}

size_t extstream::CharacterBytes(const std::string& data, size_t at) const {
    return at + 1 < data.size() && IsDBCSLeadByteEx(m_codePage, static_cast<uint8_t>(data[at])) ? 2
                                                                                                : 1;
}

void extstream::WriteEscaped(const std::string& data) {
    WriteCharacters(
        data, [this](uint8_t byte) { return IsCommandByte(byte) || (m_b7BitData && byte >= 128); });
}

void extstream::WriteHexData(const std::string& data) {
    // On a 7-bit line every byte is an escape.
    WriteCharacters(data, [this](uint8_t byte) { return m_b7BitData || IsCommandByte(byte); });
}

void extstream::SetPageGeometry(int32_t dotsPerInch, int32_t pageHeightDots) {
    m_dotsPerInch = dotsPerInch > 0 ? dotsPerInch : 203;
    m_pageHeightDots = pageHeightDots;
}

int32_t extstream::Dots(int32_t microns) const {
    return MicronsToDots(microns, m_dotsPerInch);
}

void extstream::WriteSignedNumber(int32_t value, int width, bool plus) {
    if (value < 0)
        *this << '-';
    else if (plus)
        *this << '+';
    std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
    const size_t w = static_cast<size_t>(std::max(width, 1));
    if (digits.size() > w)
        digits = digits.substr(digits.size() - w);
    *this << std::string(w - digits.size(), '0') << digits;
}

void extstream::WriteArgoxMediaFeed(int32_t gapMicrons) {
    if (!StreamModel(GetModel())->SupportsArgoxMediaFeed())
        return;
    const char escape[2] = {static_cast<char>(kEscape), static_cast<char>(kEscape)};
    WriteBYTE(kEscape);
    *this << "Arg";
    write(escape, sizeof(escape));
    *this << "label " << MulDiv(m_pageHeightDots, kTenthsMmPerInch, m_dotsPerInch) << " "
          << MulDiv(gapMicrons, 1, kMicronsPerTenthMm) << "\r\n";
    write(escape, sizeof(escape));
    *this << "exit\r\n";
}

namespace {

void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool extstream::ReadUCLFile(const wchar_t* tableName, std::vector<uint8_t>& file) {
    if (tableName == nullptr || tableName[0] == L'\0' || GetModel() == nullptr)
        return false;
    uint8_t table[kUclEntries * kUclEntryBytes] = {};
    uint32_t size = 0;
    if (StreamModel(GetModel())->FindSpotColorTable(tableName, nullptr, &size, table) < 0)
        return false;
    const size_t entries = std::min<size_t>(size, sizeof(table)) / kUclEntryBytes;
    if (entries == 0)
        return false;
    // Header, 160 zero bytes, 32 entry slots of 20 bytes, then the CRC-32 of all before it.
    static const uint8_t kMagic[4] = {'U', 'C', 'L', '1'};
    const size_t kEntriesAt = 176, kSlotBytes = 20, kCrcAt = kUclFileSize - 4;
    file.assign(kUclFileSize, 0);
    std::memcpy(file.data(), kMagic, sizeof(kMagic));
    PutLittleEndian(file, 4, static_cast<uint32_t>(entries));
    PutLittleEndian(file, 8, 4);
    PutLittleEndian(file, 12, 1);
    for (size_t i = 0; i < entries; ++i)
        std::memcpy(&file[kEntriesAt + i * kSlotBytes], &table[i * kUclEntryBytes], kUclEntryBytes);
    PutLittleEndian(file, kCrcAt, CRC32(file.data(), kCrcAt, 0));
    return true;
}

std::string extstream::CheckObjectName(const std::string& name) const {
    static const char kWildcards[] = "*?";
    if (name.empty())
        return "The name is empty";
    const char prefixes[] = {m_formatPrefix,       m_controlPrefix,       m_fieldHexPrefix,
                             kDefaultFormatPrefix, kDefaultControlPrefix, kDefaultFieldHexPrefix};
    for (char ch : name) {
        const uint8_t byte = static_cast<uint8_t>(ch);
        if (byte < 0x20 || byte >= 0x7F)
            return "Name \"" + name + "\" holds a control or non-ASCII byte";
        for (const char* w = kWildcards; *w; ++w)
            if (ch == *w)
                return "Name \"" + name + "\" holds a wildcard";
        for (char prefix : prefixes)
            if (ch == prefix)
                return "Name \"" + name + "\" holds a command prefix";
        if (ch == ',')
            return "Name \"" + name + "\" holds a parameter separator";
    }
    return std::string();
}
