// The printing base's field objects: a field of a page (prtfield), its data (FieldData) and
// the pieces of that data (FieldSubString). A device owns the fields of its current page and
// runs output phases over them; each field writes what belongs to a phase and ignores the
// rest. Field data is bytes in the printer's code page. No threads: a page belongs to the
// device that builds it.
#pragma once

#include "PellmarPrintBaseApi.h"
#include "PrintData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class prtstream;
class prtfield_RFID;

// One piece of a field's data (plain text, or a clock placeholder).
class PELLMAR_PRINT_API FieldSubString {
public:
    FieldSubString() = default;
    virtual ~FieldSubString();
    FieldSubString(const FieldSubString&) = delete;
    FieldSubString& operator=(const FieldSubString&) = delete;
    // Back to the state of a new page (a serial piece returns to its start value).
    virtual void Init();

    // The clock of a real-time-clock piece; null for other pieces.
    const ClockData* GetClock() const { return m_clock.get(); }
    void SetClock(const ClockData& clock) { m_clock.reset(new ClockData(clock)); }

    std::string m_text;
    uint32_t m_flags = 0;
    int32_t m_increment = 0;
    bool m_external = false;  // the value comes from outside when printed

private:
    std::unique_ptr<ClockData> m_clock;
};

class PELLMAR_PRINT_API FieldData {
public:
    // Flags of m_flags that the base knows.
    enum : uint32_t {
        FlagWritesData = 0x0001,  // the field writes its data
        FlagNumbered = 0x0002,    // the field carries a field number after its data
        FlagSerialized = 0x0004,  // the data counts up from label to label
        FlagHexText = 0x4000,     // the data is hexadecimal text
    };

    FieldData() = default;
    virtual ~FieldData();
    FieldData(const FieldData&) = delete;
    FieldData& operator=(const FieldData&) = delete;

    // Fills the data from a text object: its pieces (clock pieces keep their clock), the
    // writes-data flag (serialised texts: the serialised flag instead), the numbered flag,
    // increment and prompted value.
    void Set(const TextData& text);
    // The same from a barcode object; pieces from outside keep that mark.
    void Set(const BarcodeObject& barcode);
    // The same from an RFID object: its data, written with ^FD; hexadecimal text for the
    // hexadecimal tag format.
    void Set(const RFIDData& rfid);

    // The raw data, the data to print (the pieces as they stand, when there are pieces),
    // parse, prompted template value, real-time clock.
    virtual std::string NewGetData() const;
    virtual std::string NewGetPrintData() const;
    virtual bool NewParseData();
    virtual bool NewIsPCTData() const;
    virtual bool NewIsRTCData() const;
    // Replaces the data to print by one plain piece (flags and increment kept).
    void ResetPrintData(const std::string& data);
    // Appends a piece (subclasses decide its kind).
    virtual void AddSubString(const std::string& text);

    std::vector<std::unique_ptr<FieldSubString>> m_subStrings;
    int32_t m_increment = 0;
    uint32_t m_flags = 0;
    std::string m_data;    // the data as the application gave it
    bool m_isPCT = false;  // the data names a prompted template value
};

// The output phases a device runs over the fields of its page (prtdev::Phase), by the
// framework's numbers: negative before and while the format is written, positive around the
// other fields. A field writes in its own phases and ignores the rest.
enum OutputPhase : int {
    PhaseClockSettings = -200,  // clock settings of the text fields
    PhaseRfidPrepare = -43,     // RFID preparation
    PhaseClockTexts = -41,      // clock texts take their printer form; nothing is written
    PhaseImagesNow = -33,       // image downloads for a page printed now
    PhaseImagesStored = -32,    // image downloads for a stored format or template
    PhasePromptedValues = -22,  // prompted values of a recalled format
    PhaseNumbering = -2,        // field numbers assigned, sub-strings reset
    PhaseWrite = -1,            // every field writes itself
    PhaseAfterFields = 1,       // after the other fields (RFID encoding)
    PhaseBeforeFields = 2,      // before the other fields (colour images place themselves)
};

// A field of a page; Phase takes the OutputPhase numbers.
class PELLMAR_PRINT_API prtfield {
public:
    prtfield() = default;
    virtual ~prtfield();
    prtfield(const prtfield&) = delete;
    prtfield& operator=(const prtfield&) = delete;
    virtual void Phase(prtstream& stream, int phase) = 0;
    // The field's data object, or null for fields without data (lines, boxes).
    virtual FieldData* GetFieldData() { return nullptr; }
    // The RFID object of an RFID field; null for every other field.
    virtual const prtfield_RFID* GetRFIDField() const { return nullptr; }
};
