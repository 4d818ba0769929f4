// Helpers of the services tests.
#include "services_test_util.h"

#include <algorithm>

#include "test_env.h"

namespace servicestest {

TempFolder::TempFolder(const wchar_t* stem) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    m_path = temp;
    if (!m_path.empty() && m_path.back() == L'\\')
        m_path.pop_back();
    m_path += L"\\" + testenv::UniqueName(stem);
    CreateDirectoryW(m_path.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    RemoveTree(m_path);
}

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

bool ReadFileBytes(const std::wstring& path, std::vector<unsigned char>* bytes) {
    bytes->clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    unsigned char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes->insert(bytes->end(), buffer, buffer + got);
    CloseHandle(file);
    return true;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> ListFiles(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<unsigned char> Utf16(const std::wstring& text) {
    std::vector<unsigned char> bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
    }
    return bytes;
}

FakeClock::FakeClock() {
    Set(2024, 3, 7, 9, 5, 3, 7);
}

void FakeClock::Set(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
    m_now = SYSTEMTIME();
    m_now.wYear = year;
    m_now.wMonth = month;
    m_now.wDay = day;
    m_now.wHour = hour;
    m_now.wMinute = minute;
    m_now.wSecond = second;
    m_now.wMilliseconds = ms;
}

void FakeClock::AdvanceSeconds(long long seconds) {
    FILETIME ft;
    SystemTimeToFileTime(&m_now, &ft);
    ULARGE_INTEGER ticks;
    ticks.LowPart = ft.dwLowDateTime;
    ticks.HighPart = ft.dwHighDateTime;
    ticks.QuadPart += static_cast<unsigned long long>(seconds) * 10000000ull;
    ft.dwLowDateTime = ticks.LowPart;
    ft.dwHighDateTime = ticks.HighPart;
    FileTimeToSystemTime(&ft, &m_now);
}

}  // namespace servicestest

void PrintTo(const XStringW& text, std::ostream* out) {
    *out << '"';
    for (const wchar_t* c = text.c_str(); *c; ++c) {
        if (*c >= 0x20 && *c < 0x7F)
            *out << static_cast<char>(*c);
        else
            *out << "\\u" << std::hex << static_cast<unsigned>(*c) << std::dec;
    }
    *out << '"';
}
