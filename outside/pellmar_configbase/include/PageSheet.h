// PageSheet: the framework's modal property sheet over PropertySheetW. Its pages share
// one UI object; with a working copy they edit a copy of the UI object's configuration
// record, which OK and Apply hand back once every open page has applied (a page that
// refuses keeps the sheet open and hands nothing back) and Cancel drops.
// Runs on the UI thread; the sheet's state lives on that thread's stack while it shows.
#pragma once
#include "pellmar_configbase_api.h"

#include "DialogService.h"
#include "OString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class prtui;

class PELLMAR_CONFIGBASE_API PageSheet {
public:
    using Page = DialogService::SheetPage;

    // The sheet's result (PropertySheetW's: above 0 when something was applied, 0 when
    // not), -1 when it could not be shown (no display, no page with a template). A page
    // whose template is found nowhere is left out and reported as DialogService does. An error
    // thrown while building a page ends the sheet and goes on from here.
    static INT_PTR Run(prtui& ui, const OString& caption, const std::vector<Page>& pages,
                       HWND owner, bool workingCopy);
    // The printer-properties sheet: the pages the UI object adds for flags, on a working
    // copy of its record.
    static INT_PTR ShowPrinterProperties(prtui& ui, HWND owner, uint32_t flags);
};
