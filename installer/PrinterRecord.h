// PrinterRecord: the record the installer keeps beside each row of found printers,
// "model:address:Y|N" (the first field is the printer connection's name for a shared
// printer; Y: installed, N: not installed). Formatted and parsed here only.
// No state; any thread.
#pragma once

#include "IPv4Address.h"
#include "XStringW.h"

struct PrinterRecord {
    enum class Mark { None, Installed, NotInstalled };

    XStringW name;        // the model, or the printer connection's name
    IPv4Address address;  // the found address; its text is made where it is written
    Mark mark = Mark::None;
    // Not installed, but the model's driver is there with no printer using it: the row
    // offers its removal beside the install. A value of the row, not part of the text.
    bool driverLeft = false;

    bool IsInstalled() const { return mark == Mark::Installed; }
    bool IsNotInstalled() const { return mark == Mark::NotInstalled; }
    // Something of it the uninstall job can remove: its printer, or its driver left behind.
    bool HasSomethingToRemove() const { return IsInstalled() || driverLeft; }

    XStringW Format() const;
    // Fields split at ":" (runs count as one); a missing or unknown mark reads as None, an
    // address text that is not one as an invalid address.
    static PrinterRecord Parse(const XStringW& text);
};
