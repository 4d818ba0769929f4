// The command line of the device-access proxy, which anyone who can start rundll32 can
// write: exactly a printer name in double quotes and an action number, with blanks (spaces
// or tabs) between them and around them. The name has 1 to kMaxPrinterName characters,
// none of them a double quote or a control character; the number is 1 to 5 decimal digits
// from 1 to kMaxAction. Anything else is refused.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <cstdint>

struct PELLMAR_CONFIGBASE_API ProxyCommand {
    enum : uint32_t { kMaxPrinterName = 220, kMaxAction = 65535 };
    OString PrinterName;
    uint32_t Action = 0;

    // False, out untouched, for any line not of the form above (null included).
    static bool Parse(const wchar_t* line, ProxyCommand& out);
};
