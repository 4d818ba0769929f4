// Root class and exceptions of the class-library stand-in.
#include "afx.h"

#include <cwchar>

CObject::CObject() {}
CObject::~CObject() {}

CException::CException() {}
CException::~CException() {}

void CException::Delete() {
    delete this;
}

static BOOL CopyMessage(const wchar_t* message, LPWSTR text, UINT maxChars) {
    if (!text || maxChars == 0)
        return FALSE;
    wcsncpy(text, message, maxChars - 1);
    text[maxChars - 1] = 0;
    return TRUE;
}

BOOL CException::GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext) const {
    if (helpContext)
        *helpContext = 0;
    return CopyMessage(L"Unknown error", text, maxChars);
}

BOOL CInvalidArgException::GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext) const {
    if (helpContext)
        *helpContext = 0;
    return CopyMessage(L"Invalid argument", text, maxChars);
}

BOOL CMemoryException::GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext) const {
    if (helpContext)
        *helpContext = 0;
    return CopyMessage(L"Out of memory", text, maxChars);
}

void AfxThrowInvalidArgException() {
    throw new CInvalidArgException();
}

void AfxThrowMemoryException() {
    throw new CMemoryException();
}
