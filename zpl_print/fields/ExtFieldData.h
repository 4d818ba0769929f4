// The field data of every text, barcode and RFID field of the print module: the framework's
// field data plus its ^FN number, writer flags, hexadecimal flag and prompt text, and the
// phases in which it numbers and writes itself. Clock pieces of a text turn into the
// printer's clock characters here; their clock commands belong to the text field.
#pragma once

#include "prtfield.h"

#include <cstdint>
#include <string>

class extmodel;
class extstream;

// What a field's data needs of the device: the model and the job's ^FN numbers.
class FieldNumbering {
public:
    virtual ~FieldNumbering() = default;
    virtual const extmodel& Model() const = 0;
    // Next ^FN number (1..9999, then 1 again).
    virtual int32_t NextFieldNumber() = 0;
    // The number shared by every prompted field of that name in the job.
    virtual int32_t FieldNumberForName(const std::string& name) = 0;
};

// A clock format in printer form: "%" with an optional "#" and a clock letter becomes the
// clock character and the letter; other "%" letters are dropped.
std::string TranslateClockFormat(const std::string& format, char clockChar);

class ExtFieldSubString : public FieldSubString {
public:
    ExtFieldSubString() = default;
    ~ExtFieldSubString() override;
    char m_clockPlaceholder = '%';
    uint8_t m_clockDone = 0;  // no clock offset was left: the piece keeps its plain text
};

class ExtFieldData : public FieldData {
public:
    explicit ExtFieldData(FieldNumbering& device) : m_device(device) {}
    ~ExtFieldData() override;

    void AddSubString(const std::string& text) override;
    // Numbering numbers the field, Write writes its data, PromptedValues writes a prompted
    // value of a recalled format; other phases write nothing.
    void WritePhase(extstream& stream, int phase);
    // Numbering re-initialises the pieces; ClockTexts turns clock pieces into printer form,
    // Write also writes their ^FC.
    void WriteSubStrings(extstream& stream, int phase);
    void AssignFieldNumber();
    void WriteData(extstream& stream);

    ExtFieldSubString& SubString(size_t index) {
        return static_cast<ExtFieldSubString&>(*m_subStrings[index]);
    }

    int32_t m_fieldNumber = 1;
    uint16_t m_fieldDataFlags = 0;
    uint8_t m_hex = 0;
    std::string m_prompt;

private:
    FieldNumbering& m_device;
};
