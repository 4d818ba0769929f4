// ppSpotColorTableName: asks for the name of a new spot-colour table (at most
// kMaxNameLength characters) and writes it into the editor's text behind user data
// "TableName". An empty name is refused; a name that a stored table has already asks
// whether to replace that table. Runs on the UI thread of its window.
#pragma once

#include "ExtPrintTicketDialogPage.h"

#include "OString.h"
#include "UControl.h"

class ppSpotColorTableName : public ExtPrintTicketDialogPage {
public:
    static const int kMaxNameLength = 24;

    ~ppSpotColorTableName() override;
    void Init() override;
    void Apply() override;
    bool VerifyOkay() override;

private:
    UEdit m_name;
    UText m_label;
    UText m_limit;
    OString* m_tableName = nullptr;  // the editor's
};
