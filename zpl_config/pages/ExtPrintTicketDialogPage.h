// ExtPrintTicketDialogPage: the module's base of most pages. Its Init validates the page's
// record against the page's model and takes three references from its owner's PageServices: the
// control block (the property controls by class, null where a control is not registered
// for the model), the owner's PrintTicketDialogPage (which binds dialog items to controls)
// and its driver-object block. Pages either call this Init first or repeat its steps.
// Runs on the UI thread of the page's window; RunStreamJob holds the stream lock against the
// ink-model thread, which queries on the same stream.
#pragma once

#include "PrintTicketDialogPage.h"
#include "PropertyControlList.h"
#include "prtpage.h"

#include <functional>

class extstream;

class ExtPrintTicketDialogPage : public prtpage {
public:
    ExtPrintTicketDialogPage() = default;
    // A page without a window yet, bound to its owner's record.
    explicit ExtPrintTicketDialogPage(prtui* owner) : prtpage(owner) {}
    ~ExtPrintTicketDialogPage() override;
    void Init() override;

    // PageServices::RunStreamJob of the page's owner; false, with nothing sent, for a page
    // whose owner is not the module's. Pages that send nothing while restricted check
    // IsRestricted first.
    bool RunStreamJob(const OString& jobName, const std::function<void(extstream&)>& build);

    PropertyControlBlock* GetControls() const { return m_controls; }
    PrintTicketDialogPage* GetTicketDialogPage() const { return m_ticketDialogPage; }
    PrintPropertyControl_DriverObjects* GetDriverObjects() const { return m_driverObjects; }

protected:
    PropertyControlBlock* m_controls = nullptr;
    PrintTicketDialogPage* m_ticketDialogPage = nullptr;
    PrintPropertyControl_DriverObjects* m_driverObjects = nullptr;
};
