// The ZPL command stream: prefixes from the printer's settings, framing, prefixed commands
// and field-data escaping, all written through prtstream's virtual output path.
#include "extstream.h"

#include "PrinterModel.h"
#include "ExtModelView.h"
#include "ZplSettings.h"

#include <windows.h>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// A stored prefix of 0 would put NUL bytes in front of every command: it stands for the
// default character.
char PrefixFrom(const ORegistry& registry, const wchar_t* key, char current, char fallback) {
    uint8_t value = registry.GetByte(key, static_cast<uint8_t>(current));
    return value ? static_cast<char>(value) : fallback;
}

// The stream's model as an extmodel; a stream without a model answers as a plain ZPL model.
class StreamModel {
public:
    explicit StreamModel(const PrinterModel* model) : m_view(model ? *model : m_none) {}
    const extmodel* operator->() const { return m_view.operator->(); }

private:
    const extmodel m_none;
    ExtModelView m_view;
};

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

    m_jobFlag1 = m_jobFlag2 = 0;
    m_jobCounter1 = m_jobCounter2 = 0;
    LoadCommandPrefixes(registry);
    m_b7BitData = settings.Require7BitData();
    m_firmwareVersion = settings.FirmwareVersion(StreamModel(model)->GetDefaultFirmwareVersion());

    m_jobIndex = -1;
    m_jobValue = 0;
    m_templateParameters = nullptr;
    m_jobFlag3 = 0;
    m_jobValue16 = 0;
    m_jobFlag4 = 0;
    m_pctPrintSystem = pctPrintSystem;
    m_rfidTidLogName.Empty();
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
