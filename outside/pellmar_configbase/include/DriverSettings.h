// DriverSettings: the framework's own per-printer settings under the printer's "Settings:"
// key (so far the escape character that the framework puts before its commands in print
// data). Load reads them, Save writes them back. No state beyond the copy read.
#pragma once
#include "pellmar_configbase_api.h"

#include "ORegistry.h"

#include <cstdint>

class PELLMAR_CONFIGBASE_API DriverSettings {
public:
    enum : uint8_t { kDefaultEscapeCharacter = 0x1B };

    bool Load(const PrinterRegistry& registry);
    bool Save();
    uint8_t GetEscapeCharacter() const { return m_escapeCharacter; }
    void SetEscapeCharacter(uint8_t ch) { m_escapeCharacter = ch; }

private:
    PrinterRegistry m_registry;
    uint8_t m_escapeCharacter = kDefaultEscapeCharacter;
};
