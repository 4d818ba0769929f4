// FileSpooler: jobs written to a file.
#include "SpoolerInterface.h"

#include <windows.h>

FileSpooler::~FileSpooler() {
    AbortDocument();
}

bool FileSpooler::StartDocument(const OString& /*jobName*/) {
    AbortDocument();
    HANDLE h = CreateFileW(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           m_append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        m_lastError =
            OString::Format(L"cannot open %ls (error %lu)", m_path.c_str(), GetLastError());
        return false;
    }
    if (m_append)
        SetFilePointer(h, 0, nullptr, FILE_END);
    m_file = h;
    return true;
}

bool FileSpooler::WriteData(const void* data, size_t length) {
    if (!m_file)
        return false;
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        DWORD chunk = length > 0x10000000u ? 0x10000000u : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(m_file), p, chunk, &written, nullptr) || written == 0) {
            m_lastError = OString::Format(L"write failed (error %lu)", GetLastError());
            return false;
        }
        p += written;
        length -= written;
    }
    return true;
}

bool FileSpooler::EndDocument() {
    if (!m_file)
        return false;
    bool ok = FlushFileBuffers(static_cast<HANDLE>(m_file)) != 0;
    ok = CloseHandle(static_cast<HANDLE>(m_file)) != 0 && ok;
    m_file = nullptr;
    return ok;
}

void FileSpooler::AbortDocument() {
    if (m_file)
        CloseHandle(static_cast<HANDLE>(m_file));
    m_file = nullptr;
}
