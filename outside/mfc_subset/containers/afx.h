// Core of the class-library stand-in: the root class CObject, POSITION, the exception
// classes and their throw helpers, and the string classes (afxstr.h).
// Built over the standard library; only what the suite uses is here.
#pragma once

#include <windows.h>
#include <cstddef>

#include "afxstr.h"

// Opaque iterator of the lists and maps.
struct __POSITION {};
typedef __POSITION* POSITION;

#ifndef BEFORE_START_POSITION
#define BEFORE_START_POSITION ((POSITION)-1L)
#endif

// Root class of the library's objects: a virtual destructor and no copying.
class CObject {
public:
    virtual ~CObject();

protected:
    CObject();

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// Exceptions are thrown as pointers to heap objects and released with Delete().
class CException : public CObject {
public:
    CException();
    virtual ~CException();
    void Delete();
    virtual BOOL GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext = nullptr) const;
};

class CInvalidArgException : public CException {
public:
    BOOL GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext = nullptr) const override;
};

class CMemoryException : public CException {
public:
    BOOL GetErrorMessage(LPWSTR text, UINT maxChars, PUINT helpContext = nullptr) const override;
};

// Throws a new CInvalidArgException (catch it as CInvalidArgException* and Delete() it).
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowMemoryException();
