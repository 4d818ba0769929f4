// XStringWList and XStringAList: lists of heap copies of strings behind an unnamed Win32
// mutex, shared by worker threads and the UI thread. Every operation holds the list's mutex
// for its own duration (waiting at most 10000 ms; Win32 mutexes are re-entrant, so one
// operation may call another). When the wait times out the operation is reported
// (XReleaseLock.h) and fails: counts read 0, lookups -1, additions and copies return false,
// GetAt an empty string, ElementAt null. An index outside the list throws
// CInvalidArgException* (catch it and Delete() it); the list stays usable.
#pragma once

#include <windows.h>

#include "XStringA.h"
#include "XStringW.h"
#include "afxcoll.h"

// Shared part: the element list (guarded by m_hLock) and the mutex.
class XStringListBase {
public:
    virtual ~XStringListBase();

    int GetCount() const;
    // Removes and deletes every element (each element wipes itself); false on a lock time-out.
    bool RemoveAll();
    // Removes and deletes element index (outside the list: CInvalidArgException*).
    bool RemoveAt(int index);

protected:
    XStringListBase();
    virtual void DeleteElement(void* element) const = 0;
    void* ElementPointer(int index, const char* operation) const;  // lock held by caller

    CPtrList m_Elements;  // owned element pointers; guarded by m_hLock
    HANDLE m_hLock;       // unnamed mutex, not initially owned
};

class XStringWList : public XStringListBase {
public:
    XStringWList();
    XStringWList(const XStringWList& other);
    XStringWList& operator=(const XStringWList& other);  // as other.Copy(*this)
    ~XStringWList() override;

    bool Add(const XStringW& s);
    bool Add(const wchar_t* text);
    // Copy of element index.
    XStringW GetAt(int index) const;
    // The element itself, valid until it is removed; null when the lock timed out.
    XStringW* ElementAt(int index);
    // Index of the first element equal to text (whole text), -1 when none or text is empty.
    int Find(const wchar_t* text, bool ignoreCase = false) const;
    int Find(const XStringW& text, bool ignoreCase = false) const {
        return Find(text.GetBuffer(), ignoreCase);
    }
    // Empties target and appends a copy of every element of this list, in order.
    bool Copy(XStringWList& target) const;

protected:
    void DeleteElement(void* element) const override;
};

class XStringAList : public XStringListBase {
public:
    XStringAList();
    XStringAList(const XStringAList& other);
    XStringAList& operator=(const XStringAList& other);  // empties, then Copy(other)
    ~XStringAList() override;

    bool Add(const XStringA& s);
    bool Add(const char* text);
    XStringA GetAt(int index) const;
    XStringA* ElementAt(int index);
    int Find(const char* text, bool ignoreCase = false) const;
    // Appends copies of all elements of source to this list.
    bool Copy(const XStringAList& source);

protected:
    void DeleteElement(void* element) const override;
};
