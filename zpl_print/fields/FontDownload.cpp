// Font download commands and the encodings of the font bytes.
#include "FontDownload.h"

#include "Base64.h"
#include "CRC.h"
#include "FieldWriters.h"
#include "JobDialect.h"
#include "LZ77.h"
#include "extmodel.h"
#include "extstream.h"

#include <cstdio>
#include <limits>

namespace {
const char kZ64Start[] = ":Z64:";
const char kBitmapOwner[] = "kt";
}  // namespace

FontDownloadOptions ReadFontDownloadOptions(const extmodel& model, const JobDialect& dialect) {
    FontDownloadOptions options;
    options.EscLabel = dialect.EscLabel();
    options.Korrand = dialect.EmptyFormatAfterFontDownload;
    options.Z64 = (model.GetGraphicsEncodings() & extmodel::EncodingZ64) != 0;
    return options;
}

std::string FontDownload::CheckFontName(const extstream& stream, const std::string& name) {
    return fieldwrite::CheckObjectName(stream, name);
}

void FontDownload::WriteDeletePrefix(extstream& stream, const std::string& name) {
    stream.WriteFormatCommand("XA");
    stream.WriteFormatCommand(("ID" + name).c_str());
    stream.WriteFormatCommand("XZ");
    stream << endl;
}

bool FontDownload::DownloadFont(extstream& stream, const FontDownloadData& request) {
    m_lastError.clear();
    const bool named = request.Type == FontDownloadData::TrueTypeHeader ||
                       request.Type == FontDownloadData::BitmapHeader ||
                       request.Type == FontDownloadData::Delete;
    if (named) {
        m_lastError = CheckFontName(stream, request.Name);
        if (!m_lastError.empty())
            return false;
        WriteDeletePrefix(stream, request.Name);
    }
    switch (request.Type) {
    case FontDownloadData::TrueTypeHeader:
        stream.WriteControlCommand(((m_options.EscLabel ? "DY" : "DU") + request.Name).c_str());
        stream << (m_options.EscLabel ? ",B,T," : ",") << request.TrueTypeSize
               << (m_options.EscLabel ? ",," : ",");
        m_buffer.clear();
        return true;
    case FontDownloadData::BitmapHeader:
        stream.WriteControlCommand(("DB" + request.Name).c_str());
        stream << ","
               << "N"
               << "," << request.Height << "," << request.Width << "," << request.Baseline << ","
               << request.SpaceWidth << "," << request.CharacterCount << "," << kBitmapOwner << ",";
        return true;
    case FontDownloadData::Delete:
        return true;
    case FontDownloadData::EndOfDownload:
        if (m_options.Korrand) {
            stream.WriteFormatCommand("XA");
            stream.WriteFormatCommand("XZ");
        }
        return true;
    case FontDownloadData::WriteData:
        WriteFontData(stream);
        return true;
    default:
        m_lastError = "Unknown font download request " + std::to_string(request.Type);
        return false;
    }
}

void FontDownload::DownloadFontData(const void* bytes, uint32_t count) {
    if (count == 0 || bytes == nullptr)
        return;
    if (m_buffer.size() + count > std::numeric_limits<uint32_t>::max())
        return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    m_buffer.insert(m_buffer.end(), p, p + count);
}

bool FontDownload::DownloadFontCharacter(extstream& stream, const FontCharacterData& character) {
    char code[8];
    std::snprintf(code, sizeof(code), "#00%02X.", character.Code);
    stream << code << character.Height << "." << character.Width << "."
           << "0.0." << character.Width << ".";
    m_buffer = character.Bitmap;
    WriteFontData(stream);
    return true;
}

void FontDownload::WriteFontData(extstream& stream) {
    if (m_options.EscLabel) {
        if (!m_buffer.empty())
            stream.write_raw(m_buffer.data(), m_buffer.size());
    } else if (m_options.Z64) {
        ByteBuffer packed = m_buffer;
        std::string text;
        if (LZ77::Encode(packed) && packed.size() >= LZ77::kHeaderSize)
            text = Base64::Encode(packed.data() + LZ77::kHeaderSize,
                                  packed.size() - LZ77::kHeaderSize);
        char crc[8];
        std::snprintf(crc, sizeof(crc), "%04X", CRC16(text.data(), text.size(), 0));
        stream << kZ64Start << text << ":" << crc;
    } else if (!m_buffer.empty()) {
        stream.write_hex(m_buffer.data(), m_buffer.size());
    }
    stream << endl;
    m_buffer.clear();
}
