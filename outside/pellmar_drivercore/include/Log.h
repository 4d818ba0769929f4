// Log: the framework's logging configuration of one printer, named by its key below the
// printer's "Settings:Logging". A configuration that logs the TID of encoded RFID tags
// holds the log's id in its text value "RFID TID Log ID". Plain object; the registry is read
// at every question.
#pragma once

#include "ORegistry.h"

class PELLMAR_CORE_API Log {
public:
    static const wchar_t* const kLoggingKey;     // L"Settings:Logging"
    static const wchar_t* const kTidLogIdValue;  // L"RFID TID Log ID"

    Log(const OString& printerName, const OString& key);
    // The id of the RFID TID log of this configuration; false (id emptied) when it has none.
    bool GetRFIDTIDLogID(OString& id) const;

private:
    PrinterRegistry m_registry;
    OString m_key;
};
