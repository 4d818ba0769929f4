// ULocale: the framework's texts by string id, read from the string table linked into this
// library (res/FrameworkStrings.rc). An id the table lacks reads as the empty text.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <cstdint>

class PELLMAR_CONFIGBASE_API ULocale {
public:
    OString GetString(uint32_t id) const;
};
