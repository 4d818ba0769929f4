// Small framework helpers over the model's capability words.
#pragma once
#include "pellmar_configbase_api.h"

#include <cstdint>

class PELLMAR_CONFIGBASE_API UniThermUtility {
public:
    // The RFID tag-type bits of an RFID capability word (0x20000 EPC Gen 2, ...). The
    // framework's capability word carries them in place.
    static uint32_t GetRFIDTagTypes(uint32_t rfidCapabilities) { return rfidCapabilities; }
};
