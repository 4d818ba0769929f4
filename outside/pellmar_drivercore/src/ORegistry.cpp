// ORegistry: key texts "section:path/value" mapped onto the Windows registry (the mapping is
// described in ORegistry.h). Keys are opened per call and closed again.
#include "ORegistry.h"

#include <windows.h>

#include <cwchar>
#include <vector>

const wchar_t* const ORegistry::kDefaultBase = L"SOFTWARE\\Pellmar\\Printers";

namespace {
const wchar_t kSettings[] = L"Settings";
const wchar_t kUserSettings[] = L"UserSettings";
const wchar_t kLocalMachine[] = L"LOCAL_MACHINE";
const wchar_t kCurrentUser[] = L"CURRENT_USER";

// A key text resolved to a hive, a sub-key path and a value name.
struct Location {
    HKEY hive = nullptr;
    std::wstring keyPath;    // all path parts but the last
    std::wstring valueName;  // the last part
    std::wstring fullPath;   // all path parts (the key of key-level operations)
};

class Key {
public:
    Key() = default;
    ~Key() {
        if (m_key)
            RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    bool Open(HKEY hive, const std::wstring& path, REGSAM access) {
        return OpenError(hive, path, access) == ERROR_SUCCESS;
    }
    LONG OpenError(HKEY hive, const std::wstring& path, REGSAM access) {
        return RegOpenKeyExW(hive, path.c_str(), 0, access, &m_key);
    }
    bool Create(HKEY hive, const std::wstring& path) {
        return RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                               &m_key, nullptr) == ERROR_SUCCESS;
    }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

std::wstring JoinPath(const std::wstring& a, const std::wstring& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + L"\\" + b;
}
}  // namespace

ORegistry::NameFault ORegistry::CheckPrinterName(const OString& printerName) {
    const std::wstring& name = printerName.str();
    if (name.empty())
        return NameEmpty;
    if (name.size() > kMaxPrinterNameChars)
        return NameTooLong;
    for (const wchar_t c : name) {
        if (c == L'\\')
            return NameBackslash;
        if (c < 0x20 || c == 0x7F)
            return NameControl;
    }
    return NameKept;
}

ORegistry::ORegistry(const OString& printerName, const OString& basePath)
    : m_printerName(printerName), m_base(basePath.IsEmpty() ? OString(kDefaultBase) : basePath),
      m_hasStore(true) {}

// Resolves a key text; false when the registry has no store for its section.
static bool Resolve(const OString& printerName, const OString& base, bool hasStore,
                    const OString& key, Location& loc) {
    if (!hasStore)
        return false;
    int colon = key.Find(L':');
    if (colon <= 0)
        return false;
    OString section = key.Left(colon);
    std::wstring path = key.Mid(colon + 1).str();
    for (auto& c : path)
        if (c == L'/')
            c = L'\\';
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    while (!path.empty() && path.front() == L'\\')
        path.erase(0, 1);

    std::wstring root;
    if (section == OString(kSettings) || section == OString(kUserSettings)) {
        if (ORegistry::CheckPrinterName(printerName) != ORegistry::NameKept)
            return false;
        loc.hive = section == OString(kSettings) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        root = JoinPath(JoinPath(base.str(), printerName.str()), section.str());
    } else if (section == OString(kLocalMachine)) {
        loc.hive = HKEY_LOCAL_MACHINE;
    } else if (section == OString(kCurrentUser)) {
        loc.hive = HKEY_CURRENT_USER;
    } else {
        return false;
    }
    // ".." parts would leave the printer's own key.
    if (path == L".." || path.find(L"..\\") == 0 || path.find(L"\\..") != std::wstring::npos)
        return false;
    size_t slash = path.rfind(L'\\');
    loc.valueName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    loc.keyPath =
        JoinPath(root, slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
    loc.fullPath = JoinPath(root, path);
    return true;
}

namespace {
// Reads a value's type and bytes; false when absent.
bool ReadRaw(const Location& loc, DWORD& type, std::vector<BYTE>& data) {
    Key k;
    if (!k.Open(loc.hive, loc.keyPath, KEY_READ))
        return false;
    DWORD size = 0;
    if (RegQueryValueExW(k.get(), loc.valueName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        data.resize(size);
        DWORD got = size;
        LONG rc = RegQueryValueExW(k.get(), loc.valueName.c_str(), nullptr, &type,
                                   data.empty() ? nullptr : data.data(), &got);
        if (rc == ERROR_SUCCESS) {
            data.resize(got);
            return true;
        }
        if (rc != ERROR_MORE_DATA)
            return false;
        size = got;
    }
    return false;
}

bool WriteRaw(const Location& loc, DWORD type, const void* data, DWORD size) {
    Key k;
    if (!k.Create(loc.hive, loc.keyPath))
        return false;
    return RegSetValueExW(k.get(), loc.valueName.c_str(), 0, type, static_cast<const BYTE*>(data),
                          size) == ERROR_SUCCESS;
}

// A number from a REG_DWORD or a REG_SZ holding a decimal (or 0x hex) number.
bool ReadNumber(const Location& loc, long long& out) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadRaw(loc, type, data))
        return false;
    if (type == REG_DWORD && data.size() == 4) {
        out = static_cast<int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                   (static_cast<uint32_t>(data[3]) << 24));
        return true;
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring s(reinterpret_cast<const wchar_t*>(data.data()),
                       data.size() / sizeof(wchar_t));
        while (!s.empty() && s.back() == L'\0')
            s.pop_back();
        const wchar_t* begin = s.c_str();
        wchar_t* end = nullptr;
        long long v = std::wcstoll(begin, &end, 0);
        if (end == begin)
            return false;
        while (*end == L' ')
            ++end;
        if (*end)
            return false;
        out = v;
        return true;
    }
    return false;
}
}  // namespace

#define RESOLVE_OR(key, fallback)                                                                  \
    Location loc;                                                                                  \
    if (!Resolve(m_printerName, m_base, m_hasStore, key, loc))                                     \
    return fallback

bool ORegistry::GetBool(const OString& key, bool defaultValue) const {
    RESOLVE_OR(key, defaultValue);
    long long v;
    return ReadNumber(loc, v) ? v != 0 : defaultValue;
}

uint8_t ORegistry::GetByte(const OString& key, uint8_t defaultValue) const {
    RESOLVE_OR(key, defaultValue);
    long long v;
    return ReadNumber(loc, v) && v >= 0 && v <= 255 ? static_cast<uint8_t>(v) : defaultValue;
}

int32_t ORegistry::GetInt(const OString& key, int32_t defaultValue) const {
    RESOLVE_OR(key, defaultValue);
    long long v;
    return ReadNumber(loc, v) ? static_cast<int32_t>(v) : defaultValue;
}

long ORegistry::GetLong(const OString& key, long defaultValue) const {
    return static_cast<long>(GetInt(key, static_cast<int32_t>(defaultValue)));
}

uint32_t ORegistry::GetDWORD(const OString& key, uint32_t defaultValue) const {
    RESOLVE_OR(key, defaultValue);
    long long v;
    return ReadNumber(loc, v) ? static_cast<uint32_t>(v) : defaultValue;
}

OString ORegistry::GetString(const OString& key, const OString& defaultValue) const {
    RESOLVE_OR(key, defaultValue);
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadRaw(loc, type, data))
        return defaultValue;
    if (type == REG_DWORD && data.size() == 4) {
        long long v;
        return ReadNumber(loc, v) ? OString::FromInt(v) : defaultValue;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return defaultValue;
    std::wstring s(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    size_t nul = s.find(L'\0');
    if (nul != std::wstring::npos)
        s.resize(nul);
    return OString(std::move(s));
}

bool ORegistry::SetBool(const OString& key, bool value) {
    return SetDWORD(key, value ? 1u : 0u);
}
bool ORegistry::SetByte(const OString& key, uint8_t value) {
    return SetDWORD(key, value);
}
bool ORegistry::SetInt(const OString& key, int32_t value) {
    return SetDWORD(key, static_cast<uint32_t>(value));
}
bool ORegistry::SetLong(const OString& key, long value) {
    return SetDWORD(key, static_cast<uint32_t>(value));
}

bool ORegistry::SetDWORD(const OString& key, uint32_t value) {
    RESOLVE_OR(key, false);
    DWORD v = value;
    return WriteRaw(loc, REG_DWORD, &v, sizeof(v));
}

bool ORegistry::SetString(const OString& key, const OString& value) {
    RESOLVE_OR(key, false);
    return WriteRaw(loc, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.str().size() + 1) * sizeof(wchar_t)));
}

uint32_t ORegistry::GetSize(const OString& key) const {
    RESOLVE_OR(key, 0);
    Key k;
    if (!k.Open(loc.hive, loc.keyPath, KEY_READ))
        return 0;
    DWORD size = 0;
    if (RegQueryValueExW(k.get(), loc.valueName.c_str(), nullptr, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return 0;
    return size;
}

uint32_t ORegistry::GetBinary(const OString& key, void* buffer, uint32_t size) const {
    RESOLVE_OR(key, 0);
    if (!buffer)
        return 0;
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadRaw(loc, type, data))
        return 0;
    uint32_t n = data.size() < size ? static_cast<uint32_t>(data.size()) : size;
    if (n)
        memcpy(buffer, data.data(), n);
    return n;
}

bool ORegistry::SetBinary(const OString& key, const void* data, uint32_t size) {
    RESOLVE_OR(key, false);
    if (!data && size)
        return false;
    return WriteRaw(loc, REG_BINARY, data, size);
}

bool ORegistry::GetRaw(const OString& key, uint32_t& type, std::string& bytes) const {
    RESOLVE_OR(key, false);
    DWORD t = 0;
    std::vector<BYTE> data;
    if (!ReadRaw(loc, t, data))
        return false;
    type = t;
    bytes.assign(data.begin(), data.end());
    return true;
}

bool ORegistry::SetRaw(const OString& key, uint32_t type, const void* data, uint32_t size) {
    RESOLVE_OR(key, false);
    if (!data && size)
        return false;
    return WriteRaw(loc, type, data, size);
}

namespace {
// The names of a key's sub-keys or values, by the registry's enumeration call.
template <typename NextName>
ORegistry::ListResult ListNames(const Location& loc, OStringArray& out, NextName next) {
    Key k;
    const LONG opened = k.OpenError(loc.hive, loc.fullPath, KEY_READ);
    // Only a missing key (or a missing key above it) means there is nothing to list.
    if (opened == ERROR_FILE_NOT_FOUND)
        return ORegistry::NoSuchKey;
    if (opened != ERROR_SUCCESS)
        return ORegistry::NotReadable;
    std::vector<wchar_t> name(16384);
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(name.size());
        const LONG rc = next(k.get(), i, name.data(), &len);
        if (rc == ERROR_NO_MORE_ITEMS)
            return ORegistry::Listed;
        if (rc != ERROR_SUCCESS) {
            out.RemoveAll();  // half a list is no list
            return ORegistry::NotReadable;
        }
        out.Add(OString(name.data(), len));
    }
}
}  // namespace

ORegistry::ListResult ORegistry::ListKeys(const OString& key, OStringArray& out) const {
    out.RemoveAll();
    RESOLVE_OR(key, NoSuchKey);
    return ListNames(loc, out, [](HKEY k, DWORD i, wchar_t* name, DWORD* len) {
        return RegEnumKeyExW(k, i, name, len, nullptr, nullptr, nullptr, nullptr);
    });
}

ORegistry::ListResult ORegistry::ListValues(const OString& key, OStringArray& out) const {
    out.RemoveAll();
    RESOLVE_OR(key, NoSuchKey);
    return ListNames(loc, out, [](HKEY k, DWORD i, wchar_t* name, DWORD* len) {
        return RegEnumValueW(k, i, name, len, nullptr, nullptr, nullptr, nullptr);
    });
}

bool ORegistry::EnumKeys(const OString& key, OStringArray& out) const {
    return ListKeys(key, out) == Listed;
}

bool ORegistry::EnumValues(const OString& key, OStringArray& out) const {
    return ListValues(key, out) == Listed;
}

bool ORegistry::DeletePattern(const OString& key) {
    RESOLVE_OR(key, false);
    if (loc.valueName.empty())
        return false;  // never the section's own root
    Key parent;
    if (!parent.Open(loc.hive, loc.keyPath, KEY_READ | KEY_WRITE))
        return false;
    Key probe;
    if (probe.Open(parent.get(), loc.valueName, KEY_READ)) {
        // RegDeleteTreeW empties the key; the key itself goes with RegDeleteKeyW.
        if (RegDeleteTreeW(parent.get(), loc.valueName.c_str()) != ERROR_SUCCESS)
            return false;
        LONG rc = RegDeleteKeyW(parent.get(), loc.valueName.c_str());
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    return RegDeleteValueW(parent.get(), loc.valueName.c_str()) == ERROR_SUCCESS;
}

bool ORegistry::DeleteValue(const OString& key) {
    RESOLVE_OR(key, false);
    Key k;
    if (!k.Open(loc.hive, loc.keyPath, KEY_WRITE))
        return false;
    return RegDeleteValueW(k.get(), loc.valueName.c_str()) == ERROR_SUCCESS;
}

bool ORegistry::KeyExists(const OString& key) const {
    RESOLVE_OR(key, false);
    Key k;
    return k.Open(loc.hive, loc.fullPath, KEY_READ);
}

bool ORegistry::ValueExists(const OString& key) const {
    RESOLVE_OR(key, false);
    Key k;
    if (!k.Open(loc.hive, loc.keyPath, KEY_READ))
        return false;
    return RegQueryValueExW(k.get(), loc.valueName.c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}
