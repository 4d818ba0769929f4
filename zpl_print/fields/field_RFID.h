// field_RFID: an RFID object of a page as the commands that encode one segment of the
// label's tag, written after the printed fields of the format (phase AfterFields). EPC Gen2
// tags get their passwords, unlocks and locks (^RZ, or ^RLM and ^RLB with the lock command),
// the protocol-control word and quick write (^RQ); ISO 15693 tags the AFI and DSFID writes
// (^WF) and EAS (^RE); printers without ^RF the older write (^WT). A read action reads a
// segment back (^RFR) into a numbered field that other fields print by name, and reports it
// (^HV) when the job logs tag TIDs.
//
// The tag passwords go to the printer in the clear (ZPL has no other way); they are never
// written anywhere else. Objects whose passwords or hexadecimal data could not stand in a
// command are refused before a field is made (CheckObject).
#pragma once

#include "ExtFieldData.h"

#include "prtfield.h"
#include "prtfield_RFID.h"

#include <cstdint>
#include <string>

class extstream;
class prtdev;

class field_RFID : public prtfield_RFID, public prtfield {
public:
    // EPCGen2Capabilities bit: the model permanently locks blocks of user memory.
    static constexpr uint32_t kPermalockCapability = 0x80000;
    // ISO15693Capabilities bit: the model sets and resets EAS.
    static constexpr uint32_t kEasCapability = 0x100;
    // The registry's tag type whose locks lock every bank permanently.
    static constexpr int32_t kTagTypeLocksAll = 64;
    static constexpr const char* kLocksAll = ",P,P,P,P,P";
    // Models of this name family write with ^RF, and ^WT without a starting block.
    static constexpr const char* kR4MModelName = "R4M";
    static constexpr int32_t kR4MTagType = 1024;
    static constexpr size_t kGen2PasswordDigits = 8;
    static constexpr int32_t kMinGen2EpcBlock = 2;  // blocks 0 and 1: CRC and protocol control
    static constexpr int32_t kMaxEpcWords = 32;
    static constexpr uint32_t kEpcWordUnit = 2048;  // protocol control: EPC length in words
    static constexpr uint32_t kUserMemoryIndicator = 0x400;
    static constexpr uint32_t kAfiToggle = 0x100;  // the low byte holds an AFI

    // device: the ^FN numbers and the model; page: the device whose page the field joins.
    field_RFID(const RFIDData& data, extstream& stream, FieldNumbering& device, const prtdev& page);
    ~field_RFID() override;

    void Phase(prtstream& stream, int phase) override;
    FieldData* GetFieldData() override { return &m_fieldData; }
    const prtfield_RFID* GetRFIDField() const override { return this; }

    // Why the object cannot be encoded (a password that is not hexadecimal, tag data that is
    // not an even run of hexadecimal digits where it goes into a command); empty when it can.
    // useQuickWrite: the printer's "Use Quick Write" setting. Never quotes a password.
    static std::string CheckObject(const RFIDData& data, bool useQuickWrite);
    // Whether an EPC Gen2 write goes by quick write: the EPC bank has a setting that is not
    // permanent and no other bank has one.
    static bool TakesQuickWrite(const RFIDSettings& settings, bool useQuickWrite);
    // Block-addressed tag types, whose writes give the data length.
    static bool IsSizedTagType(int32_t tagType);

    int32_t GetRetries() const { return m_retries; }
    int32_t GetReadBackNumber() const { return m_readBackNumber; }
    const ExtFieldData& Data() const { return m_fieldData; }

private:
    void Prepare();          // settings and field numbers
    void PrepareSettings();  // retries, write counter, capabilities
    void RegisterReadBack();
    void WriteRead();
    void WriteEncoding();
    void WriteQuickWrite();
    void WriteWithRF();
    void WriteWithWT(bool r4m);
    void WriteEas();
    void WriteProtocolControl();
    void WritePasswords(bool lockPass);
    void WriteBankPassword(int32_t bank, bool unlockPass);
    void WriteUnlocks();
    void WriteLocks();
    void WriteLastFieldLocks();
    void WriteBlockPermalock(bool ofThisField);
    bool IsBlockPermalockField() const;
    bool HasR4MName() const;

    ExtFieldData m_fieldData;
    int32_t m_retries = 0;
    int32_t m_writeCounter = 0;
    uint8_t m_permalockCapable = 0;
    uint8_t m_lockCommandCapable = 0;
    int32_t m_readBackNumber = 0;

    // Of our own: the job stream the field writes to, the device's numbers and model, and
    // whether the settings were read for this page.
    extstream& m_stream;
    FieldNumbering& m_device;
    bool m_prepared = false;
};
