// ppOptions_Citizen: ppOptions with its double-heat item.
#include "ppOptions_Citizen.h"

ppOptions_Citizen::~ppOptions_Citizen() = default;
