// Font download of the print module: TrueType fonts as ~DU (ZPL) or ~DY (ESC/Label), bitmap
// fonts as ~DB with one character at a time, and deletes, each after ^ID of the same name.
// Font bytes are buffered and written as :Z64:, hexadecimal or raw. A font name is checked
// before it reaches a command: a wildcard, a command prefix, a comma or a control byte in it
// would delete or overwrite other files on the printer, so such a name is refused and
// nothing is written. One object per device, used on the device's thread.
#pragma once

#include "PellmarCoreApi.h"
#include "PrintData.h"

#include <cstdint>
#include <string>

class extmodel;
class extstream;
struct JobDialect;

struct FontDownloadOptions {
    bool EscLabel = false;
    bool Korrand = false;  // ends a download with ^XA^XZ
    bool Z64 = false;      // the model's graphics encodings allow :Z64:
};
FontDownloadOptions ReadFontDownloadOptions(const extmodel& model, const JobDialect& dialect);

class FontDownload {
public:
    explicit FontDownload(const FontDownloadOptions& options) : m_options(options) {}

    // False (nothing written, LastError set) for an unknown type or a refused name.
    bool DownloadFont(extstream& stream, const FontDownloadData& request);
    void DownloadFontData(const void* bytes, uint32_t count);
    bool DownloadFontCharacter(extstream& stream, const FontCharacterData& character);
    void WriteFontData(extstream& stream);

    // Empty when the name may be written; otherwise why it may not.
    static std::string CheckFontName(const extstream& stream, const std::string& name);
    const std::string& LastError() const { return m_lastError; }
    size_t BufferedBytes() const { return m_buffer.size(); }

private:
    void WriteDeletePrefix(extstream& stream, const std::string& name);

    FontDownloadOptions m_options;
    ByteBuffer m_buffer;
    std::string m_lastError;
};
