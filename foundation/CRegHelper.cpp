// CRegHelper: reads of HKEY_LOCAL_MACHINE values in a chosen registry view, turned into
// text and numbers by their type, and the delete of one key. Stateless.
#include "CRegHelper.h"

#include <cstdint>
#include <vector>

#include "ModulePath.h"
#include "XMemory.h"
#include "XTrace.h"

namespace {

const DWORD kFirstTextBuffer = 512;  // bytes; larger values are read with their own size
const DWORD kBinaryBytes = 10;

REGSAM ViewAccess(bool view32) {
    return view32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

// A zeroed byte buffer that is wiped before it goes.
struct WipedBuffer {
    std::vector<BYTE> bytes;
    explicit WipedBuffer(size_t size) : bytes(size, 0) {}
    ~WipedBuffer() { XSecureZero(bytes.data(), bytes.size()); }
};

// Reads a REG_SZ or REG_MULTI_SZ value of reported size into a zeroed buffer with room
// for two more zero characters, so the text ends even when the stored data does not.
bool ReadText(HKEY key, const wchar_t* name, DWORD reportedSize, WipedBuffer& buffer,
              DWORD* readSize) {
    DWORD size = reportedSize > kFirstTextBuffer ? (reportedSize & ~1u) : kFirstTextBuffer;
    buffer.bytes.assign(size + 2 * sizeof(wchar_t), 0);
    DWORD type = 0;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, buffer.bytes.data(), &size);
    if (rc != ERROR_SUCCESS)
        return false;
    *readSize = size;
    return true;
}

}  // namespace

bool CRegHelper::ProcessView() {
    return ModulePath::IsWow64();
}

DWORD CRegHelper::GetValueType(const XStringW& subkey, const XStringW& name, bool view32) {
    HKEY key = nullptr;
    LONG rc =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ | ViewAccess(view32), &key);
    if (rc != ERROR_SUCCESS) {
        // RegOpenKeyEx answers its error; the thread's last error is not set by it.
        XTrace::Error("CRegHelper::GetValueType", __LINE__, L"RegOpenKeyEx(GetLastError:%d)",
                      static_cast<int>(rc));
        return 0;
    }
    DWORD type = 0;
    rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? type : 0;
}

DWORD CRegHelper::GetValue(const XStringW& subkey, const XStringW& name, XStringW& text,
                           DWORD& number, bool view32) {
    HKEY key = nullptr;
    LONG rc =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ | ViewAccess(view32), &key);
    if (rc != ERROR_SUCCESS) {
        XTrace::Error("CRegHelper::GetValue", __LINE__, L"RegOpenKeyEx(GetLastError:%d)",
                      static_cast<int>(rc));
        return 0;
    }
    DWORD type = 0;
    DWORD size = 0;
    rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) {
        RegCloseKey(key);
        return 0;
    }
    // A value whose data could not be read is not there, whatever its type said.
    bool read = true;
    switch (type) {
    case REG_SZ: {
        WipedBuffer buffer(0);
        DWORD readSize = 0;
        read = ReadText(key, name.c_str(), size, buffer, &readSize);
        if (read)
            text.Assign(reinterpret_cast<const wchar_t*>(buffer.bytes.data()));
        break;
    }
    case REG_MULTI_SZ: {
        WipedBuffer buffer(0);
        DWORD readSize = 0;
        read = ReadText(key, name.c_str(), size, buffer, &readSize);
        if (read) {
            text.Empty(0);
            const wchar_t* chars = reinterpret_cast<const wchar_t*>(buffer.bytes.data());
            const size_t count = readSize / sizeof(wchar_t);
            size_t i = 0;
            while (i < count) {
                const wchar_t* entry = chars + i;
                size_t length = 0;
                while (i + length < count && entry[length] != 0)
                    ++length;
                if (length > 0) {
                    text.AppendBytes(static_cast<int>(length * sizeof(wchar_t)), entry);
                    text.Append(L"\n");
                }
                i += length + 1;
            }
        }
        break;
    }
    case REG_DWORD: {
        DWORD value = 0;
        DWORD valueSize = sizeof(value);
        rc = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                              &valueSize);
        read = rc == ERROR_SUCCESS;
        if (read) {
            text.Format(L"%u", static_cast<unsigned>(value));
            number = value;
        } else if (rc == ERROR_MORE_DATA) {
            XTrace::Error("CRegHelper::GetValue", __LINE__, L"REG_DWORD ERROR_MORE_DATA, size:%d",
                          static_cast<int>(valueSize));
        }
        break;
    }
    case REG_QWORD: {
        uint64_t value = 0;
        DWORD valueSize = sizeof(value);
        rc = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                              &valueSize);
        read = rc == ERROR_SUCCESS;
        if (read) {
            const DWORD low = static_cast<DWORD>(value & 0xFFFFFFFFu);
            text.Format(L"%u", static_cast<unsigned>(low));
            number = low;
        } else if (rc == ERROR_MORE_DATA) {
            XTrace::Error("CRegHelper::GetValue", __LINE__, L"REG_QWORD ERROR_MORE_DATA, size:%d",
                          static_cast<int>(valueSize));
        }
        break;
    }
    case REG_BINARY: {
        // Only the count matters (at most 10); a larger value is read whole and counted as 10.
        WipedBuffer buffer(size > kBinaryBytes ? size : kBinaryBytes);
        DWORD readSize = static_cast<DWORD>(buffer.bytes.size());
        rc = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, buffer.bytes.data(), &readSize);
        read = rc == ERROR_SUCCESS;
        if (read)
            number = readSize > kBinaryBytes ? kBinaryBytes : readSize;
        break;
    }
    default:
        break;
    }
    RegCloseKey(key);
    return read ? type : 0;
}

XStringW CRegHelper::GetStringView(const XStringW& subkey, const XStringW& name, bool view32) {
    XStringW text;
    DWORD number = 0;
    const DWORD type = GetValue(subkey, name, text, number, view32);
    if (type == REG_SZ || type == REG_MULTI_SZ)
        return text;
    return XStringW();
}

XStringW CRegHelper::GetString(const XStringW& subkey, const XStringW& name) {
    return GetStringView(subkey, name, ProcessView());
}

bool CRegHelper::QueryString(const XStringW& subkey, const XStringW& name, XStringW& out) {
    XStringW text;
    DWORD number = 0;
    const DWORD type = GetValue(subkey, name, text, number, ProcessView());
    if (type != REG_SZ && type != REG_MULTI_SZ)
        return false;
    out = text;
    return true;
}

bool CRegHelper::GetNumber(const XStringW& subkey, const XStringW& name, int& number) {
    XStringW text;
    DWORD value = 0;
    const DWORD type = GetValue(subkey, name, text, value, ProcessView());
    if (type != REG_DWORD && type != REG_QWORD)
        return false;
    number = text.ToNumber();
    return true;
}

bool CRegHelper::DeleteSubKey(const XStringW& parent, const XStringW& child, bool view32) {
    if (!child.HasText())
        return false;  // never the parent itself
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, parent.c_str(), 0,
                            KEY_ALL_ACCESS | ViewAccess(view32), &key);
    if (rc != ERROR_SUCCESS) {
        XTrace::Error("CRegHelper::DeleteSubKey", __LINE__, L"RegOpenKeyEx(GetLastError:%d)",
                      static_cast<int>(rc));
        return false;
    }
    rc = RegDeleteKeyExW(key, child.c_str(), ViewAccess(view32), 0);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}
