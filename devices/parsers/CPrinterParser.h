// Stream parser of a plain printer connection: every device id in use receives the same
// bytes, through the automatic-status splitter when the id asks for it.
// Threads: as the base (Parse runs on the port's read thread under the port's mutex).
#pragma once

#include "CQVMParser.h"

class CPrinterParser : public CQVMParser {
public:
    CPrinterParser() = default;
    void Parse(const uint8_t* data, int count) override;
};
