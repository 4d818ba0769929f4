// The ZPL command stream of both plug-ins, over the framework's prtstream: the three command
// prefixes the user may have changed on the printer, ^XA/^XZ framing (or STX/ETX), prefixed
// commands, field ends, the escaping of field data, and the per-job state the print module
// keeps on its stream. One stream is used by one thread at a time (its owner's), as the
// framework's prtstream is.
#pragma once

#include "OString.h"
#include "ORegistry.h"
#include "prtstream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TemplateParameters;  // the print framework's job template parameters

// One RFID read-back request of a job (kept by the stream for the print module).
struct ReadRFIDField {
    static constexpr int32_t kSegmentTid = 512;  // the tag's TID memory
    OString Data;
    int32_t Number = 0;
    int32_t Segment = 0;
    int32_t Bytes = 0;
};

class extstream : public prtstream {
public:
    static constexpr char kDefaultControlPrefix = '~';
    static constexpr char kDefaultFormatPrefix = '^';
    static constexpr char kDefaultFieldHexPrefix = '\\';
    static constexpr uint8_t kStartOfFormat = 0x02;  // STX: a format without ZPL framing
    static constexpr uint8_t kEndOfFormat = 0x03;    // ETX
    static constexpr uint8_t kEndOfField = 0x0F;     // a field end without ZPL framing
    static constexpr uint8_t kEscape = 0x1B;         // Argox commands inside ZPL
    static constexpr size_t kUclFileSize = 820;
    static constexpr size_t kUclEntries = 32;
    static constexpr size_t kUclEntryBytes = 8;  // two 32-bit values per spot colour

    extstream();
    ~extstream() override;

    // Per-job settings from the registry of the stream's model (none: defaults). The print
    // module passes its print-system flag; the configuration module's form stores 0.
    void LoadSettings();
    void LoadSettings(uint8_t pctPrintSystem);
    // The three prefixes, each defaulting to the stream's current character.
    void LoadCommandPrefixes(const ORegistry& registry);

    // Format framing: prefix "XA"/"XZ" and an end of line, or one STX/ETX byte.
    bool BeginFormat();
    bool EndFormat();
    // Field end: prefix "FS" and an end of line, or one 0x0F byte.
    void EndField();
    // Prefix then text, no end of line.
    void WriteFormatCommand(const char* text);
    void WriteControlCommand(const char* text);
    // Calibrate and feed: begin, [~JSA on Argox PPLZ], ^MMK (kiosk) or ^MMC, ^PH, end.
    void WriteFeedSequence();
    // ^HW and the path, ",c" added for ESC/Label printers; no end of line.
    void WriteDirectoryRequest(const char* path);
    // "-" and the magnitude, or "+" when asked; exactly width digits (at least one; the
    // lowest digits of a longer number).
    void WriteSignedNumber(int32_t value, int width, bool plus);
    // Label length and gap (tenths of a millimetre) for models that take the Argox media
    // feed; nothing on the others.
    void WriteArgoxMediaFeed(int32_t gapMicrons);
    // The spot-colour file "UCLFILE1.UCL" (kUclFileSize bytes) from the model's spot-colour
    // table of that name; false, and nothing built, for an empty name or table. Reads at
    // most kUclEntries entries of 8 bytes; a part entry at the end is dropped.
    bool ReadUCLFile(const wchar_t* tableName, std::vector<uint8_t>& file);

    // Empty when a name of a file, format or font on the printer may be written into a
    // command; otherwise why not: empty, or holding a wildcard, a command prefix (this
    // stream's or the default ones), a comma, a control byte or a byte outside ASCII. Such a
    // name would delete or overwrite other files, or end the command early.
    std::string CheckObjectName(const std::string& name) const;

    // Field data escaping (bytes in the printer's code page). A double-byte character is
    // escaped whole when either byte needs it: the printer reads a lead byte and the byte
    // after it as one character, so a trail byte such as "^" must never arrive as itself.
    bool NeedsHexEscape(const std::string& data) const;
    void WriteEscaped(const std::string& data);
    void WriteHexData(const std::string& data);

    // --- settings ---------------------------------------------------------------------
    char GetControlPrefix() const { return m_controlPrefix; }
    char GetFormatPrefix() const { return m_formatPrefix; }
    char GetFieldHexPrefix() const { return m_fieldHexPrefix; }
    bool IsZPLFraming() const { return m_bZPLFraming; }
    // For printers that take formats in STX/ETX frames; nothing in the driver clears it.
    void SetZPLFraming(bool on) { m_bZPLFraming = on; }
    bool Is7BitDataRequired() const { return m_b7BitData; }
    int32_t GetFirmwareVersion() const { return m_firmwareVersion; }
    uint8_t GetPCTPrintSystem() const { return m_pctPrintSystem; }
    // Code page of the field data, for double-byte characters (CP_ACP unless set).
    void SetCodePage(uint32_t codePage) { m_codePage = codePage; }
    uint32_t GetCodePage() const { return m_codePage; }
    // Resolution and page height of the job's pages (the print device sets them at every
    // page setup): "in dots" is MicronsToDots (Dots.h).
    void SetPageGeometry(int32_t dotsPerInch, int32_t pageHeightDots);
    int32_t GetDotsPerInch() const { return m_dotsPerInch; }
    int32_t Dots(int32_t microns) const;
    // The bytes of the character at data[at]: 2 for a lead byte of the code page with a byte
    // after it, otherwise 1.
    size_t CharacterBytes(const std::string& data, size_t at) const;
    // Each character as it is, or as field-hex escapes (all of its bytes) when needsEscape
    // answers true for a byte of it.
    template <class ByteTest>
    void WriteCharacters(const std::string& data, ByteTest needsEscape) {
        for (size_t i = 0; i < data.size();) {
            const size_t n = CharacterBytes(data, i);
            bool escape = false;
            for (size_t k = 0; k < n; ++k)
                escape = escape || needsEscape(static_cast<uint8_t>(data[i + k]));
            for (size_t k = 0; k < n; ++k, ++i) {
                if (escape)
                    WriteHexEscape(static_cast<uint8_t>(data[i]));
                else
                    WriteBYTE(static_cast<uint8_t>(data[i]));
            }
        }
    }

    // --- per-job state kept for the print module ------------------------------------------
    // Cleared by LoadSettings: the template parameters, the cutter-mode and UCL flags.
    const TemplateParameters* m_templateParameters = nullptr;
    bool m_cutterMode = false;     // the printer is in cutter (or presenter) mode
    bool m_uclDownloaded = false;  // "UCLFILE1.UCL" is on the printer, for EndDoc to delete
    // Kept across LoadSettings.
    OStringArray m_textList;
    int32_t m_horizontalOffset = 0;  // subtracted from every field origin's x
    std::unique_ptr<std::map<uint32_t, int32_t>> m_nameMap;  // CRC-32 of a name -> field number
    std::vector<std::unique_ptr<ReadRFIDField>> m_readRFIDFields;
    OString m_rfidTidLogName;  // emptied by LoadSettings

    // Appends a read-back request of the job.
    void AddReadRFIDField(const OString& data, int32_t number, int32_t segment, int32_t bytes);
    // True when the job logs the TID of its tags: a log name is known, or a TID read-back is
    // requested and one of the printer's logging configurations names a TID log (the first
    // that does gives the log name).
    bool IsRFIDTIDLogging();
    const OString& GetRFIDTIDLogName() const { return m_rfidTidLogName; }

private:
    void WritePrefixed(char prefix, const char* text);
    void WriteHexEscape(uint8_t byte);
    bool IsCommandByte(uint8_t byte) const;

    uint8_t m_pctPrintSystem = 0;
    bool m_bZPLFraming = true;
    bool m_b7BitData = false;
    char m_controlPrefix = kDefaultControlPrefix;
    char m_formatPrefix = kDefaultFormatPrefix;
    char m_fieldHexPrefix = kDefaultFieldHexPrefix;
    int32_t m_firmwareVersion = 0;
    uint32_t m_codePage = 0;  // CP_ACP
    int32_t m_dotsPerInch = 203;
    int32_t m_pageHeightDots = 0;
};
