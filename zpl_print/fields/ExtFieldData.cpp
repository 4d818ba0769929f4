// Field numbers and the writing of a field's data.
#include "ExtFieldData.h"

#include "ExtStreamWriters.h"

#include <cstring>

namespace {
const char kClockLetters[] = "ABHIMSUYabdjmpwy";
const char kClockCharacters[] = "FC%,$,#";
}  // namespace

std::string TranslateClockFormat(const std::string& format, char clockChar) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t letter = i + 1;
        if (letter < format.size() && format[letter] == '#')
            ++letter;
        if (letter >= format.size())
            break;
        const char ch = format[letter];
        if (std::strchr(kClockLetters, ch)) {
            out += clockChar;
            out += ch;
        }
        i = letter;
    }
    return out;
}

ExtFieldSubString::~ExtFieldSubString() = default;
ExtFieldData::~ExtFieldData() = default;

void ExtFieldData::AddSubString(const std::string& text) {
    if (text.empty())
        return;
    std::unique_ptr<ExtFieldSubString> piece(new ExtFieldSubString());
    piece->m_text = text;
    piece->m_flags = m_flags;
    piece->m_increment = m_increment;
    m_subStrings.push_back(std::move(piece));
}

void ExtFieldData::WritePhase(extstream& stream, int phase) {
    switch (phase) {
    case PhasePromptedValues: {
        WriteSubStrings(stream, PhaseClockTexts);
        stream.WriteFormatCommand("FN");
        stream << m_fieldNumber;
        uint16_t flags = static_cast<uint16_t>(
            m_fieldDataFlags & (ExtStreamWriters::kUtf8ByCI28 | ExtStreamWriters::kF8));
        if (NewIsPCTData())
            flags = static_cast<uint16_t>(flags + 1);
        if (m_flags & FlagHexText)
            flags = static_cast<uint16_t>(flags + ExtStreamWriters::kHexText);
        if (m_hex)
            flags = static_cast<uint16_t>(flags + ExtStreamWriters::kHexEscapeAll);
        ExtStreamWriters::WriteFieldData(stream, m_device.Model(), NewGetPrintData(), m_prompt,
                                         flags);
        stream.EndField();
        break;
    }
    case PhaseNumbering:
        AssignFieldNumber();
        break;
    case PhaseWrite:
        WriteData(stream);
        break;
    default:
        break;
    }
}

void ExtFieldData::WriteSubStrings(extstream& stream, int phase) {
    if (phase == PhaseNumbering) {
        for (auto& piece : m_subStrings)
            piece->Init();
        return;
    }
    if (phase != PhaseWrite && phase != PhaseClockTexts)
        return;
    for (size_t i = 0; i < m_subStrings.size(); ++i) {
        ExtFieldSubString& piece = SubString(i);
        const ClockData* clock = piece.GetClock();
        if (!clock || piece.m_clockDone)
            continue;
        if (phase == PhaseWrite)
            stream.WriteFormatCommand(kClockCharacters);
        piece.m_text = TranslateClockFormat(clock->Format, piece.m_clockPlaceholder);
    }
}

void ExtFieldData::AssignFieldNumber() {
    for (auto& piece : m_subStrings)
        piece->Init();
    if (m_flags & FlagNumbered) {
        m_fieldNumber = m_device.NextFieldNumber();
    } else if (NewIsPCTData()) {
        m_fieldNumber = m_device.FieldNumberForName(NewGetPrintData());
    }
}

void ExtFieldData::WriteData(extstream& stream) {
    WriteSubStrings(stream, PhaseWrite);
    const std::string data = NewGetPrintData();
    for (const auto& entry : stream.m_readRFIDFields) {
        const std::string name = entry->Data.ToUtf8();
        if (!name.empty() && data.find(name) != std::string::npos) {
            stream.WriteFormatCommand("FN");
            stream << entry->Number;
            stream.EndField();
            return;
        }
    }
    uint16_t flags = m_fieldDataFlags;
    const bool prompted = NewIsPCTData();
    if (prompted)
        flags |= ExtStreamWriters::kUnchanged;
    if (m_flags & FlagWritesData) {
        if (m_hex)
            flags |= ExtStreamWriters::kHexEscapeAll;
        if (m_flags & FlagHexText)
            flags |= ExtStreamWriters::kHexText;
        if (prompted) {
            stream.WriteFormatCommand("FN");
            stream << m_fieldNumber;
            flags |= ExtStreamWriters::kPrompted;
        }
        ExtStreamWriters::WriteFieldData(stream, m_device.Model(), data, m_prompt, flags);
    } else if (m_hex) {
        flags |= ExtStreamWriters::kHexEscapeAll;
    }
    if (m_flags & FlagNumbered) {
        stream.WriteFormatCommand("FN");
        stream << m_fieldNumber;
    }
    if (m_flags & FlagSerialized)
        ExtStreamWriters::WriteSerialField(stream, data, m_prompt, m_increment, flags);
    stream.EndField();
}
