// SettingsFile: writing and checking the settings export file.
#include "SettingsFile.h"

#include <windows.h>

#include <cstring>
#include <set>

namespace {
// Converts driver settings between an in-memory SettingsFile and one flat byte string. Serialise
// writes a fixed header, then the raw driver record if the contents flag asks for it, then each
// value as a small entry header, its path and its data. Parse reads the same layout back and
// trusts no count or length before checking it against the bytes that remain. IsValidPath and
// IsValidData decide which names and payloads a parsed value may have.
const char kMagic[8] = {'P', 'M', 'S', 'E', 'T', 'T', 'N', 'G'};

// Copies the in-memory bytes as they stand, so T must be a plain struct without pointers, and its
// layout is the file format.
template <class T>
void Append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

bool IsValidData(uint32_t type, const std::string& data) {
    if (data.size() > SettingsFile::kMaxValueSize)
        return false;
    switch (type) {
    case REG_DWORD:
        return data.size() == sizeof(uint32_t);
    case REG_SZ: {
        // Refusing empty data here also keeps units - 1 below from wrapping around.
        if (data.size() < sizeof(wchar_t) || data.size() % sizeof(wchar_t))
            return false;
        const size_t units = data.size() / sizeof(wchar_t);
        std::wstring text(units, L'\0');
        std::memcpy(&text[0], data.data(), data.size());
        // The only terminator must be the last character: "ab" plus its zero is 3 units and the
        // first zero is at index 2, which passes. Text without a terminator, or with a zero in the
        // middle, fails.
        return text.find(L'\0') == units - 1;
    }
    case REG_BINARY:
        return true;
    default:
        return false;
    }
}
}  // namespace

bool SettingsFile::IsValidPath(const OString& path) {
    if (path.IsEmpty() || path.GetLength() > static_cast<int>(kMaxPathLength))
        return false;
    std::wstring part;
    // The added slash closes the last part, so the loop checks it like the others. It also makes
    // "a/" fail, because an empty part then follows the first slash.
    const std::wstring text = path.str() + L"/";
    for (wchar_t c : text) {
        if (c < 0x20 || c == 0x7F || c == L'\\' || c == L':')
            return false;
        if (c != L'/') {
            part += c;
            continue;
        }
        if (part.empty() || part == L"." || part == L"..")
            return false;
        part.clear();
    }
    return true;
}

std::string SettingsFile::Serialise() const {
    std::string out;
    SettingsFileHeader header = {};
    std::memcpy(header.Magic, kMagic, sizeof(kMagic));
    header.Version = kVersion;
    header.Contents = Contents;
    // Without the record flag the size must be 0, since Parse refuses any other size in that case.
    header.RecordSize = (Contents & SettingsFileRecord) ? static_cast<uint32_t>(Record.size()) : 0;
    header.ValueCount = static_cast<uint32_t>(Values.size());
    Append(out, header);
    if (Contents & SettingsFileRecord)
        out += Record;
    for (const Value& value : Values) {
        SettingsFileEntryHeader entry = {};
        // Counted in wide characters and without a terminator; Parse multiplies it by
        // sizeof(wchar_t) to get bytes.
        entry.PathLength = static_cast<uint16_t>(value.Path.GetLength());
        entry.Type = value.Type;
        entry.DataSize = static_cast<uint32_t>(value.Data.size());
        Append(out, entry);
        out.append(reinterpret_cast<const char*>(value.Path.c_str()),
                   value.Path.GetLength() * sizeof(wchar_t));
        out += value.Data;
    }
    return out;
}

// Returns true with the members filled, or false with why set and the members empty. The old
// content is dropped in both cases, so a caller can't mistake it for the file's.
bool SettingsFile::Parse(const std::string& bytes, uint32_t recordSize, OString& why) {
    Contents = 0;
    Record.clear();
    Values.clear();
    auto refuse = [&](const wchar_t* reason) {
        why = reason;
        Contents = 0;
        Record.clear();
        Values.clear();
        return false;
    };
    if (bytes.size() > kMaxFileSize)
        return refuse(L"the file is larger than a settings file can be");
    if (bytes.size() < sizeof(SettingsFileHeader))
        return refuse(L"the file is too short for a settings file");
    SettingsFileHeader header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (std::memcmp(header.Magic, kMagic, sizeof(kMagic)) != 0 || header.Version != kVersion)
        return refuse(L"the file is not a settings file of this version");
    if (header.Contents & ~static_cast<uint32_t>(SettingsFileRecord | SettingsFilePrinter))
        return refuse(L"the file holds contents of an unknown kind");
    const bool hasRecord = (header.Contents & SettingsFileRecord) != 0;
    if (hasRecord ? header.RecordSize != recordSize : header.RecordSize != 0)
        return refuse(L"the file's record is not of the driver's size");
    // Values are allowed only with the printer flag: a file flagged for the record alone must have
    // a count of 0.
    if (header.ValueCount > kMaxValues ||
        (!(header.Contents & SettingsFilePrinter) && header.ValueCount != 0))
        return refuse(L"the file holds too many values");
    size_t at = sizeof(header);
    // Subtracting from the size instead of adding to the offset can't overflow, because at never
    // passes the end.
    if (bytes.size() - at < header.RecordSize)
        return refuse(L"the file ends inside its record");
    std::string record = bytes.substr(at, header.RecordSize);
    at += header.RecordSize;
    std::vector<Value> values;
    std::set<std::wstring> seen;
    for (uint32_t i = 0; i < header.ValueCount; ++i) {
        SettingsFileEntryHeader entry;
        if (bytes.size() - at < sizeof(entry))
            return refuse(L"the file ends inside a value");
        std::memcpy(&entry, bytes.data() + at, sizeof(entry));
        at += sizeof(entry);
        const size_t pathBytes = entry.PathLength * sizeof(wchar_t);
        // The limits are tested before the sum of both lengths, so that sum stays small when it is
        // compared with the bytes left.
        if (entry.Reserved != 0 || entry.PathLength > kMaxPathLength ||
            entry.DataSize > kMaxValueSize || bytes.size() - at < pathBytes + entry.DataSize)
            return refuse(L"the file ends inside a value or a value is too large");
        std::wstring path(entry.PathLength, L'\0');
        if (pathBytes)
            std::memcpy(&path[0], bytes.data() + at, pathBytes);
        at += pathBytes;
        Value value{OString(path), entry.Type, bytes.substr(at, entry.DataSize)};
        at += entry.DataSize;
        if (!IsValidPath(value.Path))
            return refuse(L"a value of the file has a name that no setting can have");
        if (!IsValidData(value.Type, value.Data))
            return refuse(L"a value of the file is of a kind or size no setting has");
        // Upper case makes names that differ only in case count as the same value.
        if (!seen.insert(value.Path.Upper().str()).second)
            return refuse(L"the file names a value twice");
        values.push_back(std::move(value));
    }
    if (at != bytes.size())
        return refuse(L"the file goes on after its last value");
    // The members are set only after the last check, so a file that breaks off at its final value
    // leaves nothing behind.
    Contents = header.Contents;
    Record = std::move(record);
    Values = std::move(values);
    return true;
}
