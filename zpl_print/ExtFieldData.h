// The field data of every text, barcode and RFID field of the print module: the framework's
// field data plus its ^FN number, writer flags, hexadecimal flag and prompt text, and the
// phases in which it numbers and writes itself.
#pragma once

#include "prtfield.h"

#include <cstdint>
#include <string>

class extdev;
class extstream;

class ExtFieldSubString : public FieldSubString {
public:
    ExtFieldSubString() = default;
    ~ExtFieldSubString() override;
    char m_clockPlaceholder = '%';
    uint8_t m_clockDone = 0;
};

class ExtFieldData : public FieldData {
public:
    explicit ExtFieldData(extdev& device) : m_device(device) {}
    ~ExtFieldData() override;

    void AddSubString(const std::string& text) override;
    // -2 numbers the field, -1 writes its data, -22 writes a prompted value of a recalled
    // format; other phases write nothing.
    void WritePhase(extstream& stream, int phase);
    void WriteSubStrings(extstream& stream, int phase);
    void AssignFieldNumber();
    void WriteData(extstream& stream);

    int32_t m_fieldNumber = 1;
    uint16_t m_fieldDataFlags = 0;
    uint8_t m_hex = 0;
    std::string m_prompt;

private:
    extdev& m_device;
};
