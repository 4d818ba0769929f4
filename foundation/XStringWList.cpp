// XStringWList and XStringAList (see XStringWList.h). m_Elements is guarded by m_hLock in
// every operation; an operation whose wait times out fails without touching the list.
#include "XStringWList.h"

#include <cstring>
#include <cwchar>
#include <memory>

#include "XReleaseLock.h"

XStringListBase::XStringListBase()
    : m_Elements(10), m_hLock(CreateMutexW(nullptr, FALSE, nullptr)) {}

XStringListBase::~XStringListBase() {
    // Elements were removed by the derived destructor (it knows their type).
    if (m_hLock)
        CloseHandle(m_hLock);
}

int XStringListBase::GetCount() const {
    if (!XWaitLock(m_hLock, "XStringWList::GetCount"))
        return 0;
    XReleaseLock unlock(m_hLock);
    return (int)m_Elements.GetCount();
}

bool XStringListBase::RemoveAll() {
    if (!XWaitLock(m_hLock, "XStringWList::RemoveAll"))
        return false;
    XReleaseLock unlock(m_hLock);
    while (!m_Elements.IsEmpty())
        DeleteElement(m_Elements.RemoveHead());
    return true;
}

bool XStringListBase::RemoveAt(int index) {
    if (!XWaitLock(m_hLock, "XStringWList::RemoveAt"))
        return false;
    XReleaseLock unlock(m_hLock);
    if (index < 0 || index >= (int)m_Elements.GetCount())
        AfxThrowInvalidArgException();
    POSITION pos = m_Elements.FindIndex(index);
    void* element = m_Elements.GetAt(pos);
    m_Elements.RemoveAt(pos);
    DeleteElement(element);
    return true;
}

void* XStringListBase::ElementPointer(int index, const char*) const {
    if (index < 0 || index >= (int)m_Elements.GetCount())
        AfxThrowInvalidArgException();
    return m_Elements.GetAt(m_Elements.FindIndex(index));
}

// ---- XStringWList ----

XStringWList::XStringWList() {}

XStringWList::XStringWList(const XStringWList& other) : XStringListBase() {
    other.Copy(*this);
}

XStringWList& XStringWList::operator=(const XStringWList& other) {
    other.Copy(*this);
    return *this;
}

XStringWList::~XStringWList() {
    // The list is going away whatever another thread does: wait as usual, then free anyway.
    XWaitLockAndGoOn(m_hLock, "XStringWList::~XStringWList");
    XReleaseLock unlock(m_hLock);
    while (!m_Elements.IsEmpty())
        DeleteElement(m_Elements.RemoveHead());
}

void XStringWList::DeleteElement(void* element) const {
    delete static_cast<XStringW*>(element);
}

bool XStringWList::Add(const XStringW& s) {
    std::unique_ptr<XStringW> copy(new XStringW(s.GetBuffer()));  // up to the first zero
    if (!XWaitLock(m_hLock, "XStringWList::Add"))
        return false;
    XReleaseLock unlock(m_hLock);
    m_Elements.AddTail(copy.release());
    return true;
}

bool XStringWList::Add(const wchar_t* text) {
    return Add(XStringW(text));
}

XStringW XStringWList::GetAt(int index) const {
    if (!XWaitLock(m_hLock, "XStringWList::GetAt"))
        return XStringW();
    XReleaseLock unlock(m_hLock);
    return *static_cast<XStringW*>(ElementPointer(index, "XStringWList::GetAt"));
}

XStringW* XStringWList::ElementAt(int index) {
    if (!XWaitLock(m_hLock, "XStringWList::ElementAt"))
        return nullptr;
    XReleaseLock unlock(m_hLock);
    return static_cast<XStringW*>(ElementPointer(index, "XStringWList::ElementAt"));
}

int XStringWList::Find(const wchar_t* text, bool ignoreCase) const {
    if (!text || !text[0])
        return -1;
    if (!XWaitLock(m_hLock, "XStringWList::Find"))
        return -1;
    XReleaseLock unlock(m_hLock);
    int i = 0;
    for (POSITION pos = m_Elements.GetHeadPosition(); pos; ++i) {
        const XStringW* s = static_cast<const XStringW*>(m_Elements.GetNext(pos));
        if ((ignoreCase ? _wcsicmp(s->GetBuffer(), text) : wcscmp(s->GetBuffer(), text)) == 0)
            return i;
    }
    return -1;
}

bool XStringWList::Copy(XStringWList& target) const {
    if (&target == this)
        return true;
    if (!target.RemoveAll())
        return false;
    // The source's lock once per element; its count is read again every round.
    for (int i = 0;; ++i) {
        if (!XWaitLock(m_hLock, "XStringWList::Copy"))
            return false;
        XStringW copy;
        {
            XReleaseLock unlock(m_hLock);
            if (i >= (int)m_Elements.GetCount())
                return true;
            copy = *static_cast<const XStringW*>(m_Elements.GetAt(m_Elements.FindIndex(i)));
        }
        if (!target.Add(copy))
            return false;
    }
}

// ---- XStringAList ----

XStringAList::XStringAList() {}

XStringAList::XStringAList(const XStringAList& other) : XStringListBase() {
    Copy(other);
}

XStringAList& XStringAList::operator=(const XStringAList& other) {
    if (&other != this && RemoveAll())
        Copy(other);
    return *this;
}

XStringAList::~XStringAList() {
    XWaitLockAndGoOn(m_hLock, "XStringAList::~XStringAList");
    XReleaseLock unlock(m_hLock);
    while (!m_Elements.IsEmpty())
        DeleteElement(m_Elements.RemoveHead());
}

void XStringAList::DeleteElement(void* element) const {
    delete static_cast<XStringA*>(element);
}

bool XStringAList::Add(const XStringA& s) {
    std::unique_ptr<XStringA> copy(new XStringA(s.GetBuffer()));
    if (!XWaitLock(m_hLock, "XStringAList::Add"))
        return false;
    XReleaseLock unlock(m_hLock);
    m_Elements.AddTail(copy.release());
    return true;
}

bool XStringAList::Add(const char* text) {
    return Add(XStringA(text));
}

XStringA XStringAList::GetAt(int index) const {
    if (!XWaitLock(m_hLock, "XStringAList::GetAt"))
        return XStringA();
    XReleaseLock unlock(m_hLock);
    return *static_cast<XStringA*>(ElementPointer(index, "XStringAList::GetAt"));
}

XStringA* XStringAList::ElementAt(int index) {
    if (!XWaitLock(m_hLock, "XStringAList::ElementAt"))
        return nullptr;
    XReleaseLock unlock(m_hLock);
    return static_cast<XStringA*>(ElementPointer(index, "XStringAList::ElementAt"));
}

int XStringAList::Find(const char* text, bool ignoreCase) const {
    if (!text || !text[0])
        return -1;
    if (!XWaitLock(m_hLock, "XStringAList::Find"))
        return -1;
    XReleaseLock unlock(m_hLock);
    int i = 0;
    for (POSITION pos = m_Elements.GetHeadPosition(); pos; ++i) {
        const XStringA* s = static_cast<const XStringA*>(m_Elements.GetNext(pos));
        if ((ignoreCase ? _stricmp(s->GetBuffer(), text) : strcmp(s->GetBuffer(), text)) == 0)
            return i;
    }
    return -1;
}

bool XStringAList::Copy(const XStringAList& source) {
    // This list's lock for the whole copy; the source's once per element. The source's
    // count is taken first, so copying a list into itself doubles it once and ends.
    if (!XWaitLock(m_hLock, "XStringAList::Copy"))
        return false;
    XReleaseLock unlock(m_hLock);
    int count = source.GetCount();
    for (int i = 0; i < count; ++i) {
        if (!XWaitLock(source.m_hLock, "XStringAList::Copy"))
            return false;
        XStringA* copy;
        {
            XReleaseLock unlockSource(source.m_hLock);
            if (i >= (int)source.m_Elements.GetCount())
                return true;
            copy = new XStringA(static_cast<const XStringA*>(
                                    source.m_Elements.GetAt(source.m_Elements.FindIndex(i)))
                                    ->GetBuffer());
        }
        m_Elements.AddTail(copy);
    }
    return true;
}
