// The driver record's fields by name, for whatever sets them from outside text (the print
// host's page descriptions today, the printer setup's tools later). One row per field, in
// one table; a field missing here cannot be set by name. No state: the table is constant.
#pragma once

#include "extconfig.h"

#include <cstdint>
#include <string>

struct ExtConfigField {
    enum Kind { Integer, Text };
    const char* Name;
    Kind Type;
    // Integer fields: false (the record unchanged) when the value does not fit the field;
    // 16-bit fields take -32768..32767 and keep the bits of the value.
    bool (*SetInteger)(extconfig& record, int32_t value);
    int32_t (*GetInteger)(const extconfig& record);
    // Text fields: the text, cut to what the field holds.
    void (*SetText)(extconfig& record, const wchar_t* text);
};

namespace ExtConfigFields {

// The field of that name; null when the table has none.
const ExtConfigField* Find(const std::string& name);

}  // namespace ExtConfigFields
