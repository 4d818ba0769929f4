// ORegistry / PrinterRegistry: per-printer settings in the Windows registry, named by key
// texts "section:path/value" (path parts separated by "/", the last part names the value).
//
// Sections and where they live (<base> = SOFTWARE\Pellmar\Printers unless a base is given):
//   "Settings:"      HKEY_LOCAL_MACHINE\<base>\<printer name>\Settings   (machine-wide: the
//                    print module runs in the spooler, where the user's own hive is not loaded)
//   "UserSettings:"  HKEY_CURRENT_USER\<base>\<printer name>\UserSettings
//   "LOCAL_MACHINE:" HKEY_LOCAL_MACHINE\<path>   (read-mostly system keys)
//   "CURRENT_USER:"  HKEY_CURRENT_USER\<path>
// "Settings:RFID/Tag Type" is value "Tag Type" of ...\Settings\RFID. Key-level operations
// (EnumKeys, DeletePattern, KeyExists) take every path part as a sub-key.
//
// Value kinds: bool, byte, int, long and DWORD are REG_DWORD (a REG_SZ holding a decimal
// number is read too; a byte outside 0..255 reads as the default); texts are REG_SZ; raw bytes
// REG_BINARY. A registry without a store (default constructed, or "Settings:"/"UserSettings:"
// without a printer name, or with one CheckPrinterName refuses) answers every read with its default and every write with false.
// Copies are cheap and independent: keys are opened per call.
#pragma once

#include "OString.h"

#include <string>

class PELLMAR_CORE_API ORegistry {
public:
    static const wchar_t* const kDefaultBase;  // L"SOFTWARE\\Pellmar\\Printers"

    // The one rule for printer names, kept by every store under a printer's name (its settings,
    // its saved record, the print module's table of stored formats): a registry key's name, so
    // at most kMaxPrinterNameChars characters, none of them "\\" or a control character ("/"
    // is an ordinary character there). A name this refuses has no store.
    enum : size_t { kMaxPrinterNameChars = 255 };
    enum NameFault { NameKept, NameEmpty, NameTooLong, NameBackslash, NameControl };
    static NameFault CheckPrinterName(const OString& printerName);

    ORegistry() = default;  // no store
    explicit ORegistry(const OString& printerName, const OString& basePath = OString());
    virtual ~ORegistry() = default;

    bool HasStore() const { return m_hasStore; }
    const OString& GetPrinterName() const { return m_printerName; }

    bool GetBool(const OString& key, bool defaultValue) const;
    uint8_t GetByte(const OString& key, uint8_t defaultValue) const;
    int32_t GetInt(const OString& key, int32_t defaultValue) const;
    long GetLong(const OString& key, long defaultValue) const;
    uint32_t GetDWORD(const OString& key, uint32_t defaultValue) const;
    OString GetString(const OString& key, const OString& defaultValue) const;

    bool SetBool(const OString& key, bool value);
    bool SetByte(const OString& key, uint8_t value);
    bool SetInt(const OString& key, int32_t value);
    bool SetLong(const OString& key, long value);
    bool SetDWORD(const OString& key, uint32_t value);
    bool SetString(const OString& key, const OString& value);

    // Byte size of a value (0 when absent).
    uint32_t GetSize(const OString& key) const;
    // Copies at most size bytes of the value into buffer; answers the bytes copied (0 when
    // absent). A larger stored value is cut, never overflows the buffer.
    uint32_t GetBinary(const OString& key, void* buffer, uint32_t size) const;
    bool SetBinary(const OString& key, const void* data, uint32_t size);
    // A value as stored: its registry type (REG_DWORD, REG_SZ, ...) and bytes; false when
    // absent. SetRaw stores bytes under a type as given.
    bool GetRaw(const OString& key, uint32_t& type, std::string& bytes) const;
    bool SetRaw(const OString& key, uint32_t type, const void* data, uint32_t size);

    // What a listing of a key found: its names; no such key (nor a store for it); or a key
    // that is there but could not be read (access denied, say), which tells nothing of what
    // it holds.
    enum ListResult { Listed, NoSuchKey, NotReadable };
    // Names of the sub-keys of the key, in the registry's order; out cleared first, and empty
    // unless Listed.
    ListResult ListKeys(const OString& key, OStringArray& out) const;
    // Names of the values of the key, likewise.
    ListResult ListValues(const OString& key, OStringArray& out) const;
    // The same lists; false unless Listed.
    bool EnumKeys(const OString& key, OStringArray& out) const;
    bool EnumValues(const OString& key, OStringArray& out) const;
    // Deletes the key with everything below it; when no such key exists but a value of that
    // name does, deletes the value. False when nothing was there or deletion failed.
    bool DeletePattern(const OString& key);
    bool DeleteValue(const OString& key);
    bool KeyExists(const OString& key) const;
    bool ValueExists(const OString& key) const;

private:
    OString m_printerName;
    OString m_base;
    bool m_hasStore = false;
};

// The registry of one installed printer.
class PELLMAR_CORE_API PrinterRegistry : public ORegistry {
public:
    PrinterRegistry() = default;
    explicit PrinterRegistry(const OString& printerName, const OString& basePath = OString())
        : ORegistry(printerName, basePath) {}
};
