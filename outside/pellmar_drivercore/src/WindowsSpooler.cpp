// WindowsSpooler: RAW jobs through the Windows spooler (OpenPrinter, StartDocPrinter,
// WritePrinter, EndDocPrinter).
#include "SpoolerInterface.h"

#include <windows.h>
#include <winspool.h>

namespace {
wchar_t kRawDatatype[] = L"RAW";
}

WindowsSpooler::~WindowsSpooler() {
    AbortDocument();
}

void WindowsSpooler::Close() {
    if (m_handle)
        ClosePrinter(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
    m_docStarted = false;
}

bool WindowsSpooler::StartDocument(const OString& jobName) {
    AbortDocument();
    HANDLE h = nullptr;
    std::wstring printer = m_printer.str();
    if (!OpenPrinterW(&printer[0], &h, nullptr)) {
        m_lastError = OString::Format(L"OpenPrinter %ls failed (error %lu)", m_printer.c_str(),
                                      GetLastError());
        return false;
    }
    m_handle = h;
    std::wstring name = jobName.IsEmpty() ? std::wstring(L"Label job") : jobName.str();
    DOC_INFO_1W info = {};
    info.pDocName = &name[0];
    info.pDatatype = kRawDatatype;
    if (StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
        m_lastError = OString::Format(L"StartDocPrinter failed (error %lu)", GetLastError());
        Close();
        return false;
    }
    m_docStarted = true;
    if (!StartPagePrinter(h)) {
        m_lastError = OString::Format(L"StartPagePrinter failed (error %lu)", GetLastError());
        AbortDocument();
        return false;
    }
    return true;
}

bool WindowsSpooler::WriteData(const void* data, size_t length) {
    if (!m_docStarted)
        return false;
    const BYTE* p = static_cast<const BYTE*>(data);
    while (length > 0) {
        DWORD chunk = length > 0x100000u ? 0x100000u : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WritePrinter(static_cast<HANDLE>(m_handle), const_cast<BYTE*>(p), chunk, &written) ||
            written == 0) {
            m_lastError = OString::Format(L"WritePrinter failed (error %lu)", GetLastError());
            return false;
        }
        p += written;
        length -= written;
    }
    return true;
}

bool WindowsSpooler::EndDocument() {
    if (!m_docStarted)
        return false;
    HANDLE h = static_cast<HANDLE>(m_handle);
    bool ok = EndPagePrinter(h) != 0;
    ok = EndDocPrinter(h) != 0 && ok;
    m_docStarted = false;
    Close();
    return ok;
}

void WindowsSpooler::AbortDocument() {
    if (m_docStarted && m_handle)
        AbortPrinter(static_cast<HANDLE>(m_handle));
    Close();
}
