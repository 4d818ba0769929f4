// The dialog procedures of the module's pages and dialogs, by the page class that owns each.
// A page class that is not built yet answers the page base's placeholder procedure; a built
// one defines its function beside the class (PageProcedure<Page>).
#pragma once

#include "PageProcedure.h"
#include "ppCleanPrintHead.h"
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
DLGPROC ppStockEpsonCWC6XXX();
DLGPROC ppStockEpsonESC();
// Options pages.
ZPL_PAGE_PROCEDURE(ppOptions)
ZPL_PAGE_PROCEDURE(ppOptions_Citizen)
DLGPROC ppOptions_EpsonESC();
// Dialogs of the ESC/Label options page.
DLGPROC ppAdvancedOptions_EpsonESC();
ZPL_PAGE_PROCEDURE(ppEpsonVividColors)
ZPL_PAGE_PROCEDURE(ppEpsonColorManagement)
ZPL_PAGE_PROCEDURE(ppEpsonSpotColor)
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
DLGPROC ppEpsonPrinterOptions();
ZPL_PAGE_PROCEDURE(ppPowerManagement)
inline DLGPROC ppCleanPrintHead() {
    return &PageProcedure<::ppCleanPrintHead>;
}
ZPL_PAGE_PROCEDURE(ppEpsonPrintSpotColorSamples)

#undef ZPL_PAGE_PROCEDURE

}  // namespace pageprocs
