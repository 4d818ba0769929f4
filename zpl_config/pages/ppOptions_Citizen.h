// ppOptions_Citizen: the options page of CPL-ZPL printers, with the double-heat box.
#pragma once

#include "ppOptions.h"

class ppOptions_Citizen : public ppOptions {
public:
    ppOptions_Citizen() : ppOptions(true) {}
    ~ppOptions_Citizen() override;
};
