// PrinterStore: the names of a printer's settings section and saved record, and the record's
// reading and writing.
#include "PrinterStore.h"

#include <windows.h>

#include <cstdint>

const wchar_t* const PrinterStore::kSettings = L"Settings:";
const wchar_t* const PrinterStore::kSavedRecordName = L"Driver Configuration";

OString PrinterStore::SettingKey(const OString& path) {
    return OString(kSettings) + path;
}

bool PrinterStore::IsSavedRecord(const OString& path) {
    return path.EqualsNoCase(kSavedRecordName);
}

PrinterStore::SavedRecord PrinterStore::ReadSavedRecord(const ORegistry& registry,
                                                        size_t recordSize) {
    SavedRecord saved;
    if (!registry.GetRaw(SettingKey(kSavedRecordName), saved.Type, saved.Bytes))
        return saved;
    saved.State =
        saved.Type == REG_BINARY && saved.Bytes.size() == recordSize ? WholeRecord : OtherValue;
    return saved;
}

bool PrinterStore::WriteSavedRecord(ORegistry& registry, const void* record, size_t size) {
    return size <= UINT32_MAX &&
           registry.SetBinary(SettingKey(kSavedRecordName), record, static_cast<uint32_t>(size));
}
