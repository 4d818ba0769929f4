// IPrinterListView: what the installer's printer work sees of the main dialog: the rows of
// found printers with their records, the selection, the status line, the counter and the
// buttons. The dialog implements it (CTrellmontDlg.h); tests put a recording view in its
// place. Called on the searching or job thread (CPrinterJobs.h); an implementation reaches
// its windows through messages that the UI thread handles.
#pragma once

#include "PrinterRecord.h"
#include "XStringW.h"
#include "XStringWList.h"

#include <vector>

class IPrinterListView {
public:
    virtual ~IPrinterListView() {}

    // Appends one row (its number, model, driver column and the record's address), then
    // its record at the same index.
    virtual void AddPrinter(const XStringW& model, const XStringW& driverColumn,
                            const PrinterRecord& record) = 0;
    // The records of the selected rows, in selection order (rows without a record left out).
    virtual std::vector<PrinterRecord> SelectedRecords() = 0;
    // Every record, in row order.
    virtual std::vector<PrinterRecord> Records() = 0;
    // The names of the supported models.
    virtual const XStringWList& SupportedModels() = 0;
    virtual void SetStatus(const wchar_t* text) = 0;
    virtual void SetCounter(const wchar_t* text) = 0;
    // done of total steps of the work under way (the search's model queries).
    virtual void SetProgress(int done, int total) {
        (void)done;
        (void)total;
    }
    // Search, Install, Uninstall and Close.
    virtual void DisableButtons() = 0;
};
