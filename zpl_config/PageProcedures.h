// The dialog procedures of the module's pages and dialogs, by the page class that owns each.
// A page class that is not built yet answers the page base's placeholder procedure.
#pragma once

#include "PageProcedure.h"
#include "ppCleanPrintHead.h"
#include "ppConfigurePrinter.h"
#include "ppConfigureMedia_EpsonESC.h"
#include "ppEpsonColorManagement.h"
#include "ppEpsonPrintSpotColorSamples.h"
#include "ppEpsonSpotColor.h"
#include "ppEpsonVividColors.h"
#include "ppMemoryFormat.h"
#include "ppOptions.h"
#include "ppOptions_Citizen.h"
#include "ppPowerManagement.h"
#include "ppPrinterInformation.h"
#include "ppPrinterOptions.h"
#include "ppRFIDOptions.h"
#include "ppStock.h"
#include "prtpage.h"

#include <windows.h>

namespace pageprocs {

#define ZPL_PAGE_PROCEDURE(name)                                                                   \
    inline DLGPROC name() {                                                                        \
        return &prtpage::PlaceholderProcedure;                                                     \
    }
#define ZPL_BUILT_PAGE(name)                                                                       \
    inline DLGPROC name() {                                                                        \
        return &PageProcedure<::name>;                                                             \
    }

// Stock pages.
ZPL_BUILT_PAGE(ppStock)
ZPL_PAGE_PROCEDURE(ppStockEpsonCWC6XXX)
ZPL_PAGE_PROCEDURE(ppStockEpsonESC)
// Options pages.
ZPL_BUILT_PAGE(ppOptions)
ZPL_BUILT_PAGE(ppOptions_Citizen)
ZPL_PAGE_PROCEDURE(ppOptions_EpsonESC)
// Dialogs of the printer actions.
ZPL_BUILT_PAGE(ppMemoryFormat)
ZPL_BUILT_PAGE(ppRFIDOptions)
ZPL_BUILT_PAGE(ppPrinterInformation)
ZPL_BUILT_PAGE(ppConfigurePrinter)
ZPL_BUILT_PAGE(ppConfigureMedia_EpsonESC)
ZPL_BUILT_PAGE(ppPrinterOptions)
ZPL_PAGE_PROCEDURE(ppEpsonPrinterOptions)
ZPL_BUILT_PAGE(ppPowerManagement)
ZPL_BUILT_PAGE(ppCleanPrintHead)
ZPL_BUILT_PAGE(ppEpsonPrintSpotColorSamples)
// Colour dialogs that the ESC/Label options page opens.
ZPL_BUILT_PAGE(ppEpsonVividColors)
ZPL_BUILT_PAGE(ppEpsonColorManagement)
ZPL_BUILT_PAGE(ppEpsonSpotColor)

#undef ZPL_BUILT_PAGE
#undef ZPL_PAGE_PROCEDURE

}  // namespace pageprocs
