// ppCleanPrintHead: the clean print head dialog of printer action 1047 on CW-C4xxx
// printers. OK sends normal or heavy cleaning; heavy cleaning asks first in a warning box
// that the dialog owns (so OK cannot be pressed again beneath it), and Cancel there sends
// nothing and leaves the dialog open.
// Runs on the UI thread of the page's window.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "UControl.h"

class ppCleanPrintHead : public ExtPrintTicketDialogPage {
public:
    // Values of the two radio buttons.
    enum Level : int { Normal = 0, Heavy = 1 };

    ~ppCleanPrintHead() override;
    void Refresh(bool full) override;
    void Init() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    URadioButton_Data<int> m_level;
};
