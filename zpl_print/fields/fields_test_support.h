// Helpers of the field tests: the device's ^FN numbers, for fields made without a device.
#pragma once

#include "ExtFieldData.h"

#include "extmodel.h"

#include <cstdint>
#include <map>
#include <string>

namespace fieldtest {

struct TestNumbers : FieldNumbering {
    const extmodel& Model() const override { return model; }
    int32_t NextFieldNumber() override { return next++; }
    int32_t FieldNumberForName(const std::string& name) override {
        int32_t& number = names[name];
        if (!number)
            number = NextFieldNumber();
        return number;
    }
    extmodel model;
    int32_t next = 1;
    std::map<std::string, int32_t> names;
};

}  // namespace fieldtest
