// The dialog procedures of the module's pages and dialogs, by the page class that owns each.
#pragma once

#include "PageProcedure.h"
#include "ppAdvancedOptions_EpsonESC.h"
#include "ppCleanPrintHead.h"
#include "ppConfigureMedia_EpsonESC.h"
#include "ppConfigurePrinter.h"
#include "ppEpsonColorManagement.h"
#include "ppEpsonPrintSpotColorSamples.h"
#include "ppEpsonPrinterOptions.h"
#include "ppEpsonSpotColor.h"
#include "ppEpsonVividColors.h"
#include "ppMemoryFormat.h"
#include "ppOptions.h"
#include "ppOptions_Citizen.h"
#include "ppOptions_EpsonESC.h"
#include "ppPowerManagement.h"
#include "ppPrinterInformation.h"
#include "ppPrinterOptions.h"
#include "ppRFIDOptions.h"
#include "ppStock.h"
#include "ppStockEpsonCWC6XXX.h"
#include "ppStockEpsonESC.h"
#include "prtpage.h"

#include <windows.h>

namespace pageprocs {

#define ZPL_BUILT_PAGE(name)                                                                       \
    inline DLGPROC name() {                                                                        \
        return &PageProcedure<::name>;                                                             \
    }

// Stock pages.
ZPL_BUILT_PAGE(ppStock)
ZPL_BUILT_PAGE(ppStockEpsonCWC6XXX)
ZPL_BUILT_PAGE(ppStockEpsonESC)
// Options pages.
ZPL_BUILT_PAGE(ppOptions)
ZPL_BUILT_PAGE(ppOptions_Citizen)
ZPL_BUILT_PAGE(ppOptions_EpsonESC)
// Dialogs of the printer actions.
ZPL_BUILT_PAGE(ppMemoryFormat)
ZPL_BUILT_PAGE(ppRFIDOptions)
ZPL_BUILT_PAGE(ppPrinterInformation)
ZPL_BUILT_PAGE(ppConfigurePrinter)
ZPL_BUILT_PAGE(ppConfigureMedia_EpsonESC)
ZPL_BUILT_PAGE(ppPrinterOptions)
ZPL_BUILT_PAGE(ppEpsonPrinterOptions)
ZPL_BUILT_PAGE(ppPowerManagement)
ZPL_BUILT_PAGE(ppCleanPrintHead)
ZPL_BUILT_PAGE(ppEpsonPrintSpotColorSamples)
// Dialogs that the ESC/Label options page opens.
ZPL_BUILT_PAGE(ppAdvancedOptions_EpsonESC)
ZPL_BUILT_PAGE(ppEpsonVividColors)
ZPL_BUILT_PAGE(ppEpsonColorManagement)
ZPL_BUILT_PAGE(ppEpsonSpotColor)

#undef ZPL_BUILT_PAGE

}  // namespace pageprocs
