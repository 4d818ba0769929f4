// Field data, serial data and origins of the print module.
#include "ExtStreamWriters.h"

#include "extmodel.h"

#include "PrintData.h"

#include <algorithm>
#include <cstdlib>

namespace ExtStreamWriters {
namespace {

void Cmd(extstream& stream, const char* text) {
    stream.WriteFormatCommand(text);
}

// ^FH and the field-hex prefix.
void FieldHex(extstream& stream) {
    Cmd(stream, "FH");
    stream << stream.GetFieldHexPrefix();
}

bool IsPrefixByte(const extstream& stream, char c) {
    return c == stream.GetFormatPrefix() || c == stream.GetControlPrefix();
}

bool IsHighOn7Bit(const extstream& stream, char c) {
    return stream.Is7BitDataRequired() && static_cast<unsigned char>(c) >= 0x80;
}

// Text meant unchanged, inside a field under ^FH: only bytes that would be read as a prefix
// or as an escape, or that a 7-bit line cannot carry, are escaped (withHexPrefix false keeps
// escapes the text already carries).
// A double-byte character is escaped whole when either of its bytes needs it.
void WriteUnderFH(extstream& stream, const std::string& text, bool withHexPrefix) {
    stream.WriteCharacters(text, [&](uint8_t byte) {
        const char c = static_cast<char>(byte);
        return IsPrefixByte(stream, c) || IsHighOn7Bit(stream, c) ||
               (withHexPrefix && c == stream.GetFieldHexPrefix());
    });
}

void WriteOrigin(extstream& stream, const char* command, int32_t x, int32_t y) {
    Cmd(stream, command);
    stream << ClampDots(static_cast<int64_t>(x) - stream.m_horizontalOffset) << ","
           << ClampDots(stream.TranslateVerticalPositionDots(y)) << endl;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

int32_t ClampDots(int64_t value, int32_t low) {
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value, low), kMaxDots));
}

int32_t OffLabelDots(int64_t value) {
    const int64_t kFar = int64_t(1) << 24;
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value, -kFar), kFar));
}

bool HoldsCommandPrefix(const extstream& stream, const std::string& text) {
    return std::any_of(text.begin(), text.end(), [&](char c) { return IsPrefixByte(stream, c); });
}

bool IsHexPairs(const std::string& text) {
    return !text.empty() && text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(), IsHexDigit);
}

bool IsPromptedPCT(const extstream& stream) {
    return stream.m_templateParameters && stream.m_templateParameters->Mode == 1;
}

void WriteFieldData(extstream& stream, const extmodel& model, const std::string& data,
                    const std::string& prompt, uint16_t flags) {
    const bool unchanged = (flags & kUnchanged) != 0;
    // Whatever the rule, a prompt (a barcode's invocation codes) stays in front of the data.
    if (flags & kF8) {
        Cmd(stream, "F8");
        auto highOn7Bit = [&](const std::string& text) {
            return std::any_of(text.begin(), text.end(),
                               [&](char c) { return IsHighOn7Bit(stream, c); });
        };
        if (HoldsCommandPrefix(stream, data) || HoldsCommandPrefix(stream, prompt) ||
            highOn7Bit(data) || highOn7Bit(prompt)) {
            FieldHex(stream);
            Cmd(stream, "FD");
            WriteUnderFH(stream, prompt, true);
            WriteUnderFH(stream, data, true);
        } else {
            Cmd(stream, "FD");
            stream << prompt << data;
        }
        return;
    }
    if (flags & kPreEscaped) {
        FieldHex(stream);
        Cmd(stream, "FD");
        WriteUnderFH(stream, prompt, true);  // the prompt carries no escapes of its own
        WriteUnderFH(stream, data, false);
        return;
    }
    if (flags & kHexEscapeAll) {
        FieldHex(stream);
        Cmd(stream, "FD");
        WriteUnderFH(stream, prompt, true);
        stream.WriteHexData(data);
        return;
    }
    if (stream.NeedsHexEscape(data) && !unchanged) {
        // The prompt (a barcode's invocation codes) stays in front: only the data is escaped.
        FieldHex(stream);
        Cmd(stream, "FD");
        WriteUnderFH(stream, prompt, true);
        stream.WriteEscaped(data);
        return;
    }
    if ((flags & kHexText) && !unchanged && !model.SupportsHexFormat()) {
        FieldHex(stream);
        Cmd(stream, "FD");
        WriteUnderFH(stream, prompt, true);
        if (IsHexPairs(data)) {
            for (size_t i = 0; i < data.size(); i += 2) {
                stream << stream.GetFieldHexPrefix();
                stream.write(data.data() + i, 2);
            }
        } else {
            stream.WriteEscaped(data);  // not hexadecimal: printed as the text it is
        }
        return;
    }
    const bool dangerous = HoldsCommandPrefix(stream, data) || HoldsCommandPrefix(stream, prompt);
    if (flags & kPrompted) {
        if (IsPromptedPCT(stream) && !dangerous && data.find('"') == std::string::npos &&
            prompt.find('"') == std::string::npos) {
            stream << prompt << '"' << data << '"';
            return;
        }
        FieldHex(stream);
        Cmd(stream, "FD");
        if (stream.GetPCTPrintSystem()) {
            if (!prompt.empty())
                stream.WriteEscaped(prompt);
            stream.WriteEscaped(data);
        } else {
            WriteUnderFH(stream, prompt, true);
            WriteUnderFH(stream, data, true);
        }
        return;
    }
    if (dangerous) {
        FieldHex(stream);
        Cmd(stream, "FD");
        WriteUnderFH(stream, prompt, true);
        WriteUnderFH(stream, data, true);
        return;
    }
    Cmd(stream, "FD");
    stream << prompt << data;
}

void WriteSerialField(extstream& stream, const std::string& data, const std::string& prompt,
                      int32_t increment, uint16_t flags) {
    const bool dangerous = HoldsCommandPrefix(stream, data) || HoldsCommandPrefix(stream, prompt);
    const bool unchanged = (flags & kUnchanged) != 0;
    if (!unchanged && (flags & kHexEscapeAll)) {
        FieldHex(stream);
        Cmd(stream, "SN");
        WriteUnderFH(stream, prompt, true);
        stream.WriteHexData(data);
    } else if (!unchanged && (flags & kF8)) {
        Cmd(stream, "F8");
        if (dangerous)
            FieldHex(stream);
        Cmd(stream, "SN");
        if (dangerous) {
            WriteUnderFH(stream, prompt, true);
            WriteUnderFH(stream, data, true);
        } else {
            stream << prompt << data;
        }
    } else if (!unchanged && (flags & kPreEscaped)) {
        FieldHex(stream);
        Cmd(stream, "SN");
        WriteUnderFH(stream, prompt, true);
        WriteUnderFH(stream, data, false);
    } else if (!unchanged && stream.NeedsHexEscape(data)) {
        FieldHex(stream);
        Cmd(stream, "SN");
        WriteUnderFH(stream, prompt, true);
        stream.WriteEscaped(data);
    } else if (dangerous) {
        FieldHex(stream);
        Cmd(stream, "SN");
        WriteUnderFH(stream, prompt, true);
        WriteUnderFH(stream, data, true);
    } else {
        Cmd(stream, "SN");
        stream << prompt << data;
    }
    stream << "," << increment << ",Y";
}

void WriteFieldOrigin(extstream& stream, int32_t x, int32_t y) {
    WriteOrigin(stream, "FO", x, y);
}
void WriteTextOrigin(extstream& stream, int32_t x, int32_t y) {
    WriteOrigin(stream, "FT", x, y);
}

void WriteZeroOrigin(extstream& stream) {
    Cmd(stream, "FO0,0");
    stream << endl;
}

void WriteReversePage(extstream& stream, bool on, int32_t width, int32_t height) {
    if (on) {
        Cmd(stream, "LRY");
        WriteZeroOrigin(stream);
        const int32_t w = ClampDots(width, 1), h = ClampDots(height, 1);
        Cmd(stream, "GB");
        stream << w << "," << h << "," << (std::max(w, h) + 1) / 2;
        stream.EndField();
    }
    Cmd(stream, "LRN");
}

void WriteSignedNumber(extstream& stream, int32_t value, int width, bool plus) {
    stream.WriteSignedNumber(value, width, plus);
}

}  // namespace ExtStreamWriters
