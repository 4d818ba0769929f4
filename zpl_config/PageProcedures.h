// The dialog procedures of the module's pages and dialogs, by the page class that owns each.
// A page class that is not built yet answers the page base's placeholder procedure.
#pragma once

#include "PageProcedure.h"
#include "ppCleanPrintHead.h"
#include "ppEpsonColorManagement.h"
#include "ppEpsonPrintSpotColorSamples.h"
#include "ppEpsonSpotColor.h"
#include "ppEpsonVividColors.h"
#include "ppMemoryFormat.h"
#include "ppPrinterInformation.h"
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
ZPL_PAGE_PROCEDURE(ppOptions)
ZPL_PAGE_PROCEDURE(ppOptions_Citizen)
ZPL_PAGE_PROCEDURE(ppOptions_EpsonESC)
// Dialogs of the printer actions.
inline DLGPROC ppMemoryFormat() {
    return &PageProcedure<::ppMemoryFormat>;
}
ZPL_PAGE_PROCEDURE(ppRFIDOptions)
inline DLGPROC ppPrinterInformation() {
    return &PageProcedure<::ppPrinterInformation>;
}
ZPL_PAGE_PROCEDURE(ppConfigurePrinter)
ZPL_PAGE_PROCEDURE(ppConfigureMedia_EpsonESC)
ZPL_PAGE_PROCEDURE(ppPrinterOptions)
ZPL_PAGE_PROCEDURE(ppEpsonPrinterOptions)
ZPL_PAGE_PROCEDURE(ppPowerManagement)
inline DLGPROC ppCleanPrintHead() {
    return &PageProcedure<::ppCleanPrintHead>;
}

#undef ZPL_PAGE_PROCEDURE

// Colour dialogs of ColorWorks printers.
inline DLGPROC ppEpsonVividColors() {
    return &PageProcedure<::ppEpsonVividColors>;
}
inline DLGPROC ppEpsonColorManagement() {
    return &PageProcedure<::ppEpsonColorManagement>;
}
inline DLGPROC ppEpsonSpotColor() {
    return &PageProcedure<::ppEpsonSpotColor>;
}
inline DLGPROC ppEpsonPrintSpotColorSamples() {
    return &PageProcedure<::ppEpsonPrintSpotColorSamples>;
}

}  // namespace pageprocs
