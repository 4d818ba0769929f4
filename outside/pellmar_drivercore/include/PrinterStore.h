// PrinterStore: where the framework keeps what it holds of one printer, named once for every
// module that reads or writes it (the configuration base saves, the print module's host and
// the drivers read):
//   "Settings:"                      the printer's settings, each a value of its own below
//                                    this section of its registry (ORegistry.h), written as it
//                                    changes;
//   "Settings:Driver Configuration"  the configuration record saved for the printer: the
//                                    driver's record bytes as one REG_BINARY value.
// Plain functions over a registry copy; nothing is cached.
#pragma once

#include "ORegistry.h"

#include <cstddef>
#include <cstdint>
#include <string>

class PELLMAR_CORE_API PrinterStore {
public:
    static const wchar_t* const kSettings;         // L"Settings:"
    static const wchar_t* const kSavedRecordName;  // L"Driver Configuration", below kSettings

    // The key of the setting at path below the section ("RFID/Tag Type" gives
    // "Settings:RFID/Tag Type").
    static OString SettingKey(const OString& path);
    // Whether path (below the section, any case) names the saved record rather than a setting.
    static bool IsSavedRecord(const OString& path);

    // The saved record as read: none, one of the driver's record (REG_BINARY of its size), or
    // a value of another type or size, which is no record of this driver.
    enum Found { NoRecord, WholeRecord, OtherValue };
    struct SavedRecord {
        Found State = NoRecord;
        uint32_t Type = 0;  // the stored value's registry type (WholeRecord, OtherValue)
        std::string Bytes;  // its bytes
    };
    static SavedRecord ReadSavedRecord(const ORegistry& registry, size_t recordSize);
    // Stores the record's bytes as the printer's saved record; false when the registry did not
    // take them (no store, no access).
    static bool WriteSavedRecord(ORegistry& registry, const void* record, size_t size);
};
