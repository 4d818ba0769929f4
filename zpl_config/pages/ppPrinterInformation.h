// ppPrinterInformation: the printer information dialog of printer action 15, on the
// framework's information page. RefreshInformation asks the printer for its identification,
// status, memory, stored files and (where the model has the command) its configuration
// listing in one query batch, and lays the answers out as tabs of headers, items and lines.
// On CW-C models it asks for the ink model as well and stores it in the printer's settings,
// but only when the reply named one. The printer's password is never shown.
// Runs on the UI thread of the page's window.
#pragma once

#include "ppInformation.h"

class PrinterQuery;

class ppPrinterInformation : public ppInformation {
public:
    // What the page shows in place of the printer's password.
    static const wchar_t kPasswordMask[];

    ~ppPrinterInformation() override;
    bool RefreshInformation() override;

private:
    void ShowPrinter(const PrinterQuery& query, bool inkModelKnown, uint8_t inkModel);
    void ShowMemory(const PrinterQuery& query);
    void ShowMedia(const PrinterQuery& query);
    void ShowConfiguration(const PrinterQuery& query);
    void ShowStatus(const PrinterQuery& query);
    void ShowDirectory(const PrinterQuery& query);
};
