// Command targets and message maps of the class-library stand-in.
//
// A class that handles window messages declares DECLARE_MESSAGE_MAP() and lists its
// handlers between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP; lookup walks the class's table,
// then its base class's, up to CCmdTarget. Only the entry kinds the suite uses exist:
// ON_COMMAND, ON_BN_CLICKED, ON_NOTIFY, ON_WM_PAINT and ON_WM_QUERYDRAGICON.
#pragma once

#include "afx.h"

#include <commctrl.h>

#ifndef afx_msg
#define afx_msg
#endif

class CCmdTarget;

// Calls one handler: the target, and the message's wParam and lParam; the message's result.
typedef LRESULT (*AFX_PMSG)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND, WM_NOTIFY or the window message
    UINT nCode;     // notification code (WM_COMMAND, WM_NOTIFY), else 0
    UINT nID;       // control or command id (WM_COMMAND, WM_NOTIFY), else 0
    AFX_PMSG pfn;   // null ends a table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Handler calls, one per handler form; T is the class whose map lists the handler.
template <class T, auto F>
LRESULT AfxCall_vv(CCmdTarget* pTarget, WPARAM, LPARAM) {
    (static_cast<T*>(pTarget)->*F)();
    return 0;
}
template <class T, auto F>
LRESULT AfxCall_hv(CCmdTarget* pTarget, WPARAM, LPARAM) {
    return (LRESULT)(static_cast<T*>(pTarget)->*F)();
}
template <class T, auto F>
LRESULT AfxCall_vNMHDRpl(CCmdTarget* pTarget, WPARAM, LPARAM lParam) {
    LRESULT result = 0;
    (static_cast<T*>(pTarget)->*F)(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
}

class CCmdTarget : public CObject {
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Calls the handler of the command (id, code) from the map chain; FALSE when none.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    // The first entry of the map chain that matches, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

    static const AFX_MSGMAP* GetThisMessageMap();

protected:
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
public:                                                                                            \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
                                                                                                   \
protected:                                                                                         \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        [[maybe_unused]] typedef theClass ThisClass;                                               \
        typedef baseClass TheBaseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, nullptr }                                                                           \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, (UINT)(id), &AfxCall_vv<ThisClass, memberFxn>},

#define ON_BN_CLICKED(id, memberFxn)                                                               \
    {WM_COMMAND, (UINT)BN_CLICKED, (UINT)(id), &AfxCall_vv<ThisClass, memberFxn>},

#define ON_NOTIFY(code, id, memberFxn)                                                             \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), &AfxCall_vNMHDRpl<ThisClass, memberFxn>},

#define ON_WM_PAINT() {WM_PAINT, 0, 0, &AfxCall_vv<ThisClass, &ThisClass::OnPaint>},

#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, &AfxCall_hv<ThisClass, &ThisClass::OnQueryDragIcon>},
