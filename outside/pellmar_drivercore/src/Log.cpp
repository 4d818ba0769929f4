// A printer's logging configuration: the RFID TID log it names.
#include "Log.h"

const wchar_t* const Log::kLoggingKey = L"Settings:Logging";
const wchar_t* const Log::kTidLogIdValue = L"RFID TID Log ID";

Log::Log(const OString& printerName, const OString& key) : m_registry(printerName), m_key(key) {}

bool Log::GetRFIDTIDLogID(OString& id) const {
    id.Empty();
    if (m_key.IsEmpty())
        return false;
    id = m_registry.GetString(OString(kLoggingKey) + L"/" + m_key + L"/" + kTidLogIdValue,
                              OString());
    return !id.IsEmpty();
}
