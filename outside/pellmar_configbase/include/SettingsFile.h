// SettingsFile: the file that device access exports a printer's settings to and imports
// them from: a driver configuration record and the printer's "Settings:" values. All numbers
// little-endian:
//   header (24 bytes): magic "PMSETTNG", version 1, contents (SettingsFileRecord,
//                      SettingsFilePrinter), record size, value count
//   the record's bytes (record size of them; only with SettingsFileRecord)
//   value count entries: an entry header (12 bytes: path length in UTF-16 units, reserved 0,
//                      registry type, data size), the path in UTF-16, the data
// A path names a value below "Settings:" ("Control Instruction Prefix", "RFID/Tag Type").
// The file ends with the last entry. Parse refuses anything else: a short, long or oversized
// file, another magic or version, unknown contents bits, a record of a size other than the
// driver's, more than kMaxValues entries, a path that is empty, too long, has control
// characters, "\", ":", an empty, "." or ".." part, a type other than REG_DWORD (4 bytes),
// REG_SZ (even size, terminated, nothing after the terminator) or REG_BINARY, data over
// kMaxValueSize, or the same path twice.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum SettingsFileContents : uint32_t {
    SettingsFileRecord = 1,
    SettingsFilePrinter = 2,
};

#pragma pack(push, 4)
struct SettingsFileHeader {
    char Magic[8];
    uint32_t Version;
    uint32_t Contents;
    uint32_t RecordSize;
    uint32_t ValueCount;
};
struct SettingsFileEntryHeader {
    uint16_t PathLength;
    uint16_t Reserved;
    uint32_t Type;
    uint32_t DataSize;
};
#pragma pack(pop)
static_assert(sizeof(SettingsFileHeader) == 24, "settings file header layout");
static_assert(offsetof(SettingsFileHeader, Contents) == 12, "settings file header layout");
static_assert(offsetof(SettingsFileHeader, ValueCount) == 20, "settings file header layout");
static_assert(sizeof(SettingsFileEntryHeader) == 12, "settings file entry layout");
static_assert(offsetof(SettingsFileEntryHeader, DataSize) == 8, "settings file entry layout");

class PELLMAR_CONFIGBASE_API SettingsFile {
public:
    enum : uint32_t {
        kVersion = 1,
        kMaxFileSize = 1024 * 1024,
        kMaxValues = 4096,
        kMaxPathLength = 255,
        kMaxValueSize = 64 * 1024,
    };
    struct Value {
        OString Path;
        uint32_t Type;
        std::string Data;
    };

    uint32_t Contents = 0;
    std::string Record;  // with SettingsFileRecord
    std::vector<Value> Values;

    std::string Serialise() const;
    // Fills this from bytes; false (why says what is wrong, this left empty) for any file not
    // of the form above. recordSize: the driver's record size.
    bool Parse(const std::string& bytes, uint32_t recordSize, OString& why);

    // Whether a path may name a "Settings:" value (the rules above).
    static bool IsValidPath(const OString& path);
};
