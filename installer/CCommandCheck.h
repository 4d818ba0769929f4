// CCommandCheck: the checks every value passes before it goes into a command line that
// runs as administrator, and the three command lines of the installation tool.
// No state; any thread.
#pragma once

#include "IPv4Address.h"
#include "XStringW.h"

class CCommandCheck {
public:
    static const wchar_t kToolName[];

    // The one address rule (IPv4Address.h): four decimal parts 0..255 joined by ".",
    // nothing else (no ":" that could name another port, no leading zeros that some parsers
    // read as octal).
    static bool IsDottedIPv4(const XStringW& text);
    // Not empty, at most 220 characters, printable, and none of the characters that the
    // command processor or the quoting gives a meaning: " % ^ & | < > ( ) ! ` and control
    // characters. Printer names ("QZ RV100 #2") and connection names ("\\s\QZ RV100") pass.
    static bool IsSafeValue(const XStringW& text);

    // The command lines; false (and out empty) when a value fails its check.
    // The install command names the port by the address's text.
    static bool BuildInstallCommand(const XStringW& printerName, const XStringW& model,
                                    const IPv4Address& address, XStringW& out);
    static bool BuildRemovePrinterCommand(const XStringW& printerName, XStringW& out);
    static bool BuildRemoveDriverCommand(const XStringW& driverName, XStringW& out);
};
