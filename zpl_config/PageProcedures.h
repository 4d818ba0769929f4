// The dialog procedures of the module's pages and dialogs, by the page class that owns each.
// A page class that is not built yet answers the page base's placeholder procedure.
#pragma once

#include "PageProcedure.h"
#include "ppCleanPrintHead.h"
#include "ppConfigurePrinter.h"
#include "ppMemoryFormat.h"
#include "ppOptions.h"
#include "ppOptions_Citizen.h"
#include "ppPrinterInformation.h"
#include "ppPrinterOptions.h"
#include "prtpage.h"

#include <windows.h>

namespace pageprocs {

#define ZPL_PAGE_PROCEDURE(name)                                                                   \
    inline DLGPROC name() {                                                                        \
        return &prtpage::PlaceholderProcedure;                                                     \
    }

// Stock pages.
ZPL_PAGE_PROCEDURE(ppStock)
ZPL_PAGE_PROCEDURE(ppStockEpsonCWC6XXX)
ZPL_PAGE_PROCEDURE(ppStockEpsonESC)
// Options pages.
inline DLGPROC ppOptions() {
    return &PageProcedure<::ppOptions>;
}
inline DLGPROC ppOptions_Citizen() {
    return &PageProcedure<::ppOptions_Citizen>;
}
ZPL_PAGE_PROCEDURE(ppOptions_EpsonESC)
// Dialogs of the printer actions.
inline DLGPROC ppMemoryFormat() {
    return &PageProcedure<::ppMemoryFormat>;
}
ZPL_PAGE_PROCEDURE(ppRFIDOptions)
inline DLGPROC ppPrinterInformation() {
    return &PageProcedure<::ppPrinterInformation>;
}
inline DLGPROC ppConfigurePrinter() {
    return &PageProcedure<::ppConfigurePrinter>;
}
ZPL_PAGE_PROCEDURE(ppConfigureMedia_EpsonESC)
inline DLGPROC ppPrinterOptions() {
    return &PageProcedure<::ppPrinterOptions>;
}
ZPL_PAGE_PROCEDURE(ppEpsonPrinterOptions)
ZPL_PAGE_PROCEDURE(ppPowerManagement)
inline DLGPROC ppCleanPrintHead() {
    return &PageProcedure<::ppCleanPrintHead>;
}
ZPL_PAGE_PROCEDURE(ppEpsonPrintSpotColorSamples)

#undef ZPL_PAGE_PROCEDURE

}  // namespace pageprocs
