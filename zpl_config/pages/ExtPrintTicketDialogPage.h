// ExtPrintTicketDialogPage: the module's base of most pages. Its Init validates the page's
// record against the page's model and takes three references from the owning extui: the
// control block (the property controls by class, null where a control is not registered
// for the model), the extui's PrintTicketDialogPage (which binds dialog items to controls)
// and its driver-object block. Pages either call this Init first or repeat its steps.
// Runs on the UI thread of the page's window.
#pragma once

#include "PrintTicketDialogPage.h"
#include "PropertyControlList.h"
#include "prtpage.h"

class extui;

class ExtPrintTicketDialogPage : public prtpage {
public:
    ~ExtPrintTicketDialogPage() override;
    void Init() override;

    extui* GetExtUi() const;
    PropertyControlBlock* GetControls() const { return m_controls; }
    PrintTicketDialogPage* GetTicketDialogPage() const { return m_ticketDialogPage; }
    PrintPropertyControl_DriverObjects* GetDriverObjects() const { return m_driverObjects; }

protected:
    PropertyControlBlock* m_controls = nullptr;
    PrintTicketDialogPage* m_ticketDialogPage = nullptr;
    PrintPropertyControl_DriverObjects* m_driverObjects = nullptr;
};
