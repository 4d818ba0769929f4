// DriverSettings: one byte value under "Settings:Driver".
#include "DriverSettings.h"

namespace {
// Loads and saves the escape character; Load must come first, because Save writes to the registry
// that Load kept.
const wchar_t kEscapeCharacterKey[] = L"Settings:Driver/Escape Character";
}

bool DriverSettings::Load(const PrinterRegistry& registry) {
    m_registry = registry;
    m_escapeCharacter = m_registry.GetByte(kEscapeCharacterKey, kDefaultEscapeCharacter);
    // Tells whether there is a store, not whether the value was found in it.
    return m_registry.HasStore();
}

bool DriverSettings::Save() {
    return m_registry.SetByte(kEscapeCharacterKey, m_escapeCharacter);
}
