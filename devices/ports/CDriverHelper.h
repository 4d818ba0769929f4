// Moving local Windows printers off a COM or LPT port while the device library holds it: each
// printer on the port goes to "FILE:" (added when missing) with bidirectional support off,
// and gets its port and attributes back when the library lets the port go for the last time.
//
// Every printer changed is first written to a journal under HKLM (printer, old port and
// attributes, the owner's process id and start time) and taken out of it once restored, so a
// process that dies holding printers (a crash or a kill runs none of its code) does not leave
// them on "FILE:": the next helper of any process puts back the printers of owners that no
// longer run, as long as they are still on "FILE:" (a later change by the user wins).
//
// Threads: none of its own; used by the thread that opens and closes ports through the port
// manager, and deleted by the manager or at process exit.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "XSingleton.h"
#include "XStringW.h"

class CDriverHelper : public XSingleton<CDriverHelper> {
public:
    ~CDriverHelper() override;

    // Moves every local printer on portName ("COM3", "LPT1") to "FILE:"; true when no printer
    // matched or the last one handled was moved, false when the printers could not be listed.
    // failure holds the call's last failure text.
    // The port counts one more holder; its printers move only while it has none else.
    bool MoveWindowsDriverPort(const XStringW& portName, XStringW& failure);
    // One holder of portName less; at the last, its printers get their port and attributes
    // back. False when one of them could not be restored (it stays recorded).
    bool RestoreWindowsDriverPort(const XStringW& portName);
    static bool IsExistFILEPort();
    static bool AddNewWindowsDriverFILEPort(XStringW& failure);

    // A printer's port name cut before its first ":" (unless that is its first character)
    // equals portName, with case.
    static bool PortMatches(const wchar_t* printerPort, const XStringW& portName);
    // The printers' level-2 information (PRINTER_INFO_2W) for EnumPrintersW's flags: 0, or
    // why it could not be read (count 0 then; a list that cannot be read is no empty one).
    static DWORD ReadPrinters(DWORD flags, std::vector<BYTE>& buffer, DWORD& count);
    // Tests: the printer list's read fails with what failure gives (0: read as usual).
    static void SetListFailureForTests(std::function<DWORD()> failure);
    // The journal's key under HKEY_LOCAL_MACHINE.
    static const wchar_t* JournalKey();

    int GetRecordCount() const { return static_cast<int>(m_records.size()); }

protected:
    CDriverHelper();
    friend class XSingleton<CDriverHelper>;

private:
    struct Record {
        XStringW portName;  // as Windows gave it, such as "COM3:"
        DWORD attributes;
    };
    enum RestoreResult { RESTORED, FORGOTTEN, RESTORE_FAILED };

    void MovePrinter(const wchar_t* printerName, XStringW& failure, bool& moved);
    RestoreResult RestorePrinter(const std::wstring& printerName, const Record& record,
                                 bool onlyFromFilePort);
    // Entries of owners that no longer run, put back.
    void RecoverJournal();

    std::map<std::wstring, Record> m_records;  // by printer name
    std::map<std::wstring, int> m_holders;     // by port name
    // Ports whose printers were listed and moved: a holder after a failed list tries again.
    std::set<std::wstring> m_listed;
};
