// The module's pages and dialogs.
#include "PageTable.h"

#include <cstring>

namespace pages {

// Lookup runs from the top by class name and stops at the first match, so the second template of
// ppConfigureMedia_EpsonESC and of ppRFIDOptions can be reached only by walking the table itself.
// HelpTopicOf builds on FindPage, which means that rows sharing a class should also share a help
// topic, as both pairs do.
const PageInfo kPageTable[] = {
    {"ppStock", L"PAGE_STOCK", "/zpl/Stock.html"},
    {"ppStockEpsonCWC6XXX", L"PAGE_STOCK_EPSON_CWC6XXX", "/zpl/Stock_Epson.html"},
    {"ppStockEpsonESC", L"PAGE_STOCK_EPSON_7500", "/zpl/Stock_Epson.html"},
    {"ppOptions", L"PAGE_OPTIONS", "/zpl/Options.html"},
    {"ppOptions_Citizen", L"PAGE_OPTIONS_CITIZEN", "/zpl/Options.html"},
    {"ppOptions_EpsonESC", L"PAGE_OPTIONS_EPSON_ESC", "/zpl/Options_Epson.html"},
    {"ppKioskSettings", L"KIOSK_CUTTER_OPTIONS", "/zpl/KioskCutterOptions.html"},
    {"ppPrinterOptions", L"DLG_PRINTEROPTIONS", "/zpl/PrinterOptions.html"},
    {"ppEpsonPrinterOptions", L"DLG_EPSON_PRINTEROPTIONS", "/zpl/EpsonPrinterOptions.html"},
    {"ppConfigurePrinter", L"DLG_CONFIGURE", "/zpl/ConfigurePrinter.html"},
    {"ppConfigureMedia_EpsonESC", L"DLG_EPSON_CONFIGURE_MEDIA_CWC4XXX",
     "/zpl/EpsonConfigurePrinter.html"},
    {"ppConfigureMedia_EpsonESC", L"DLG_EPSON_CONFIGURE_MEDIA", "/zpl/EpsonConfigurePrinter.html"},
    {"ppPrinterInformation", L"*:^INFORMATION", nullptr},
    {"ppMemoryFormat", L"DLG_MEMORYFORMAT", "/zpl/FormatMemory.html"},
    {"ppPowerManagement", L"DLG_POWERMANAGEMENT", "/zpl/PowerManagement.html"},
    {"ppRFIDOptions", L"RFIDOPTIONS_GENERAL", "/zpl/RFIDOptions.html"},
    {"ppRFIDOptions", L"RFIDOPTIONS_ERRORHANDLING", "/zpl/RFIDOptions.html"},
    {"ppCleanPrintHead", L"DLG_CLEANPRINTHEAD", "/zpl/CleanPrintHead.html"},
    {"ppAdvancedOptions_EpsonESC", L"DLG_EPSON_ADVANCED_OPTIONS", "/zpl/AdvancedOptions.html"},
    {"ppEpsonColorManagement", L"DLG_EPSON_ICM", "/zpl/EpsonColorManagement.html"},
    {"ppEpsonVividColors", L"DLG_EPSON_VIVID_COLORS", "/zpl/EpsonVividColors.html"},
    {"ppEpsonSpotColor", L"DLG_EPSON_SPOT_COLOR", "/zpl/EpsonSpotColor.html"},
    {"ppEpsonCreateSpotColor", L"DLG_EPSON_CREATE_SPOT_COLOR_TABLE",
     "/zpl/EpsonCreateSpotColor.html"},
    {"ppSpotColorTableName", L"DLG_EPSON_TABLE_NAME", nullptr},
    {"ppEpsonPrintSpotColorSamples", L"DLG_EPSON_PRINT_SAMPLES",
     "/zpl/EpsonPrintSpotColorSamples.html"},
};
// Has to stay in this file, after the table: the header declares the array without a size, so
// sizeof works only where the rows are visible.
const size_t kPageCount = sizeof(kPageTable) / sizeof(kPageTable[0]);

// The comparison is case-sensitive and className must not be null. The result points into the
// static table, so it stays valid and is not to be freed.
const PageInfo* FindPage(const char* className) {
    for (const PageInfo& page : kPageTable)
        if (std::strcmp(page.ClassName, className) == 0)
            return &page;
    return nullptr;
}

// "ppStock" gives "/zpl/Stock.html"; "ppPrinterInformation" has a row with a null topic and gives
// "", as an unknown name does.
const char* HelpTopicOf(const char* className) {
    const PageInfo* page = FindPage(className);
    return page && page->HelpTopic ? page->HelpTopic : "";
}

}  // namespace pages
