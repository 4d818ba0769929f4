// Text field preparation and output, and the clock road of its sub-strings.
#include "field_text.h"

#include "ExtStreamWriters.h"
#include "FieldWriters.h"
#include "extstream.h"

#include "prtdev.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace fieldwrite;

namespace {

const int32_t kMagnificationMin = 1, kMagnificationMax = 10;
const int32_t kFontFileScalableSize = 100;
const int32_t kReverseMargin = 5;
const int32_t kEncodingUtf8 = 8, kEncodingUtf16 = 16;
const uint16_t kFlagsUtf8ByCI28 = ExtStreamWriters::kUtf8ByCI28;
const uint16_t kFlagsHexEscapes = ExtStreamWriters::kPreEscaped;
const uint16_t kFlagsF8 = ExtStreamWriters::kF8;
const char kFallbackFont = '0';
const char kEscLabelNativeFont[] = "\x1B"
                                   "KIJ0";

struct LanguageCode {
    const char* Code;
    const char* Parameter;
};
const LanguageCode kClockLanguages[] = {
    {"enu", ",1"}, {"esp", ",2"}, {"fra", ",3"}, {"deu", ",4"},  {"ita", ",5"},  {"nor", ",6"},
    {"ptg", ",7"}, {"sve", ",8"}, {"dan", ",9"}, {"nld", ",11"}, {"fin", ",12"},
};

std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(delimiter, start);
        parts.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

void AppendEscape(std::string& out, char prefix, uint8_t byte) {
    out += prefix;
    out += HexDigit(byte >> 4);
    out += HexDigit(byte);
}

// UTF-8 text as UTF-16 units, each unit as two field-hex escapes, high byte first.
std::string Utf16HexEscapes(const std::string& utf8, char prefix) {
    std::string out;
    if (utf8.empty())
        return out;
    int count =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(count, 0)), L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                            count);
    for (wchar_t unit : wide) {
        AppendEscape(out, prefix, static_cast<uint8_t>(unit >> 8));
        AppendEscape(out, prefix, static_cast<uint8_t>(unit));
    }
    return out;
}

// UTF-8 bytes with every byte the stream would escape written as a field-hex escape.
std::string EscapedBytes(const extstream& stream, const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
        std::string one(1, ch);
        if (stream.NeedsHexEscape(one))
            AppendEscape(out, stream.GetFieldHexPrefix(), static_cast<uint8_t>(ch));
        else
            out += ch;
    }
    return out;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return std::min(std::max(value, low), high);
}

}  // namespace

std::string ClockModeCommand(uint32_t mode, uint32_t interval, const std::string& format,
                             bool supportsUpdateInterval) {
    if (mode == 2)
        return "SL" + std::to_string(interval);
    if (format.find('S') != std::string::npos && supportsUpdateInterval)
        return "SL1";
    return mode == 0 ? "SLS" : "SLT";
}

std::string ClockLanguageParameter(const std::string& language) {
    for (const LanguageCode& entry : kClockLanguages)
        if (_stricmp(entry.Code, language.c_str()) == 0)
            return entry.Parameter;
    return std::string();
}

field_text::field_text(const TextData& text, FieldNumbering& fields, const extstream& stream,
                       const FieldOptions& options)
    : m_text(text), m_data(fields), m_escLabel(options.EscLabel) {
    const TextData& info = m_text;
    m_data.Set(text);
    const uint32_t bg = info.Background;
    m_background = ((bg & 0xFF) << 16) | (bg & 0xFF00) | ((bg >> 16) & 0xFF);

    // Magnification and point size.
    m_xMag = Clamp(info.BestXMagnification, kMagnificationMin, kMagnificationMax);
    m_yMag = Clamp(info.BestYMagnification, kMagnificationMin, kMagnificationMax);
    m_pointSize = (info.PointSize + 128) / 256;

    // Code page and encoding.
    if (!info.CodePageSelect.empty()) {
        std::vector<std::string> select = Split(info.CodePageSelect, ';');
        m_codePage = std::atoi(select[0].c_str());
        if (m_codePage == kCodePageUnicode && select.size() > 1) {
            int32_t encoding = std::atoi(select[1].c_str());
            if (m_escLabel)
                encoding = kEncodingUtf8;
            else if (encoding == kEncodingUtf8 && stream.Is7BitDataRequired())
                encoding = kEncodingUtf16;
            if (encoding == kEncodingUtf8 || encoding == kEncodingUtf16) {
                if (options.TakesCI28) {
                    m_codePage = kCodePageUtf8;
                    m_writerFlags = encoding == kEncodingUtf8 ? kFlagsUtf8ByCI28 : kFlagsHexEscapes;
                } else {
                    // ^F8 sends the UTF-8 bytes unchanged, which a 7-bit line cannot carry: there the
                    // text goes as UTF-16 escapes instead.
                    m_writerFlags = encoding == kEncodingUtf8 ? kFlagsF8 : kFlagsHexEscapes;
                }
            }
        }
    }

    // Font name and size.
    if (info.FontFile) {
        m_fontName = info.FilePath;
        m_height = info.Scalable ? kFontFileScalableSize : info.CellHeight;
        m_width = info.Scalable ? kFontFileScalableSize : info.CellWidth;
    } else {
        std::vector<std::string> select = Split(info.FontSelect, ',');
        m_fontName = select[0];
        if (!m_fontName.empty() && m_fontName[0] == '#') {
            m_hashFont = true;
            m_fontName.erase(0, 1);
            if (m_codePage != kCodePageEscLabelNative && options.OptionalFontPath)
                m_fontName = options.OptionalFontPath(m_fontName);
        } else if (!m_fontName.empty() && m_fontName[0] == '@') {
            m_byName = true;
            m_fontName.erase(0, 1);
        }
        m_height = select.size() > 1 ? std::atoi(select[1].c_str()) : info.CellHeight;
        m_width = select.size() > 2 ? std::atoi(select[2].c_str()) : info.CellWidth;
    }
    if (!info.Scalable && !info.FontFile) {
        // Wide, so that a height the framework hands over cannot wrap.
        m_height = ExtStreamWriters::ClampDots(static_cast<int64_t>(m_height) * m_yMag);
        m_width = ExtStreamWriters::ClampDots(static_cast<int64_t>(m_width) * m_xMag);
        m_pointSize = 0;
    }

    // Unicode data that the printer takes as field-hex escapes.
    if (m_writerFlags == kFlagsHexEscapes &&
        (m_codePage == kCodePageUnicode || m_codePage == kCodePageUtf8)) {
        for (auto& piece : m_data.m_subStrings) {
            if (piece->GetClock())
                continue;
            // ^CI28 reads the escapes as UTF-8 bytes; ^CI17 as UTF-16 units.
            piece->m_text = m_codePage == kCodePageUnicode
                                ? Utf16HexEscapes(piece->m_text, stream.GetFieldHexPrefix())
                                : EscapedBytes(stream, piece->m_text);
        }
    }

    // Origin on the baseline.
    if (info.Scalable) {
        int32_t oldHeight = m_height;
        m_height = MulDiv(m_pointSize, options.Dpi, 72);
        m_width = oldHeight ? MulDiv(m_height, m_width, oldHeight) : m_height;
    }
    const int32_t ascent = (info.FontFile && !info.Scalable) ? 0 : info.Ascent;
    int32_t drop = 0;
    const char rotation = RotationLetter(info.Rotation);
    if (info.BaselineDrop && !info.Scalable) {
        if (rotation == 'I' || m_codePage == kCodePageEscLabelNative)
            drop = info.Descent;
    }
    // In 64 bits: the framework's metrics may be any number; the writers clamp the result
    // to the printer's coordinates.
    const int64_t shift = static_cast<int64_t>(ascent) + drop;
    int64_t x = info.X, y = info.Y;
    switch (rotation) {
    case 'N':
        y += shift;
        break;
    case 'B':
        x += shift;
        break;
    case 'I':
        y -= shift;
        break;
    case 'R':
        x -= shift;
        break;
    }
    m_wideOriginX = x;
    m_wideOriginY = y;
    m_originX = ExtStreamWriters::OffLabelDots(x);
    m_originY = ExtStreamWriters::OffLabelDots(y);
}

std::optional<field_box> field_text::ReverseBox() const {
    if (!m_text.Reverse || m_escLabel)
        return std::nullopt;
    const bool plainFile = m_text.FontFile && !m_text.Scalable;
    const int32_t h = (m_text.Scalable ? m_text.FontHeight : m_height) + 2;
    const int32_t w = plainFile ? 0 : m_text.TextWidth;
    int32_t a = plainFile ? 0 : m_text.Ascent;
    int32_t d = m_text.Descent;
    int32_t marginIR = kReverseMargin;
    if (m_hashFont && !m_text.Scalable && m_codePage == kCodePageEscLabelNative) {
        a = d = m_text.FontHeight;
        marginIR = m_text.Descent;
    }
    BoxShape box;
    box.Filled = true;
    box.Thickness = h;
    const int64_t x = m_wideOriginX, y = m_wideOriginY;
    int64_t left, top;
    switch (RotationLetter(m_text.Rotation)) {
    case 'N':
        left = x;
        top = y - a - kReverseMargin;
        box.Width = w;
        box.Height = h;
        break;
    case 'B':
        left = x - a - kReverseMargin;
        top = y - w;
        box.Width = h;
        box.Height = w;
        break;
    case 'I':
        left = x - w;
        top = y - d + marginIR;
        box.Width = w;
        box.Height = h;
        break;
    default:
        left = x - d + marginIR;
        top = y;
        box.Width = h;
        box.Height = w;
        break;
    }
    box.X = ExtStreamWriters::OffLabelDots(left);
    box.Y = ExtStreamWriters::OffLabelDots(top);
    return field_box(box, false);
}

void field_text::ApplyDataFlags() {
    if (m_codePage == kCodePageUnicode || m_codePage == kCodePageUtf8) {
        m_data.m_fieldDataFlags = m_writerFlags;
        for (auto& piece : m_data.m_subStrings)
            piece->m_flags = m_writerFlags;
    }
    m_data.m_hex = m_codePage == kCodePageEscLabelNative ? 1 : 0;
}

void field_text::WriteClockSettings(extstream& stream, FieldJobState& job,
                                    const FieldOptions& options) {
    ::WriteClockSettings(m_data, stream, job, options);
}

void WriteClockSettings(ExtFieldData& data, extstream& stream, FieldJobState& job,
                        const FieldOptions& options) {
    const uint32_t mode = options.EscLabel ? 0 : options.TimeMode;
    for (size_t i = 0; i < data.m_subStrings.size(); ++i) {
        ExtFieldSubString& piece = data.SubString(i);
        const ClockData* clock = piece.GetClock();
        if (!clock)
            continue;
        if (!job.ClockSettingsWritten) {
            std::string command = ClockModeCommand(mode, options.UpdateTimeInterval, clock->Format,
                                                   options.ClockUpdateInterval) +
                                  ClockLanguageParameter(clock->Language);
            stream.WriteFormatCommand(command.c_str());
            job.ClockSettingsWritten = true;
        }
        if (clock->IsOffset()) {
            std::string offsets =
                std::to_string(clock->Months) + "," + std::to_string(clock->Days) + "," +
                std::to_string(clock->Years) + "," + std::to_string(clock->Hours) + "," +
                std::to_string(clock->Minutes) + "," + std::to_string(clock->Seconds);
            char ch = job.WriteClockOffsets(stream, offsets);
            if (ch)
                piece.m_clockPlaceholder = ch;
            else
                piece.m_clockDone = 1;
        }
        if (mode != 0)
            job.ClockInUse = true;
    }
}

void field_text::WriteFont(extstream& stream, FieldJobState& job,
                           const FieldOptions& options) const {
    const char rotation = RotationLetter(m_text.Rotation);
    const std::string size = std::string(1, rotation) + "," +
                             std::to_string(ExtStreamWriters::ClampDots(m_height, 1)) + "," +
                             std::to_string(ExtStreamWriters::ClampDots(m_width, 1));
    const bool downloaded =
        m_text.FontFile || (m_hashFont && m_codePage != kCodePageEscLabelNative);
    if (!CheckObjectName(stream, m_fontName).empty()) {
        // A name that would end the command or reach other files: the printer's font 0 instead.
        stream.WriteFormatCommand((std::string("A") + kFallbackFont + size).c_str());
    } else if ((downloaded && options.FontByName) || (!downloaded && m_byName)) {
        stream.WriteFormatCommand(("A@" + size + "," + m_fontName).c_str());
    } else if (downloaded) {
        char letter = job.AssignFontLetter(stream, m_fontName);
        stream.WriteFormatCommand((std::string("A") + letter + size).c_str());
    } else {
        stream.WriteFormatCommand(("A" + m_fontName + size).c_str());
    }
}

void field_text::Phase(int32_t phase, extstream& stream, FieldJobState& job,
                       const FieldOptions& options) {
    switch (phase) {
    case PhaseClockSettings:
        WriteClockSettings(stream, job, options);
        return;
    case PhaseClockTexts:
        // Recalled formats: the clock texts take their printer form, nothing is written.
        m_data.WriteSubStrings(stream, PhaseClockTexts);
        return;
    case PhaseNumbering:
        m_data.WritePhase(stream, PhaseNumbering);
        ApplyDataFlags();
        return;
    case PhaseWrite:
        break;
    default:
        m_data.WritePhase(stream, phase);
        return;
    }
    if (LeavesClockOutOfTemplateImage(m_data.NewIsRTCData(),
                                      m_text.Options & TextData::OptionClockLeftOutOfTemplate,
                                      options)) {
        m_skipped = true;
        return;
    }
    // Pages printed over a stored template image come without the numbering phase.
    ApplyDataFlags();
    WriteClockSettings(stream, job, options);
    ExtStreamWriters::WriteTextOrigin(stream, m_originX, m_originY);
    if (m_text.Vertical)
        stream.WriteFormatCommand("FPV");
    if (m_codePage != job.CurrentCodePage) {
        job.CurrentCodePage = m_codePage;
        if (m_codePage == kCodePageEscLabelNative)
            stream << kEscLabelNativeFont;
        else
            stream.WriteFormatCommand(("CI" + std::to_string(m_codePage)).c_str());
        stream << endl;
    }
    stream.SetCodePage(m_text.WindowsCodePage);
    WriteFont(stream, job, options);
    if (m_escLabel)
        WriteFieldColor(stream, m_text.Color, m_background, m_background == kWhite ? 0 : 255,
                        options.Monochrome());
    else if (m_text.Reverse)
        stream.WriteFormatCommand("FR");
    // ^FC, ^FD (or ^SN), ^FN and the end of the field.
    m_data.WritePhase(stream, PhaseWrite);
}
