// prtfield_RFID: the framework's RFID field, made from an RFID object of a page; it answers
// what a print module asks of the object and of the page's other RFID fields (first, last,
// the field of a segment). The device it belongs to keeps the page's RFID fields; the field
// asks it. Plain object on the device's thread.
#pragma once

#include "PellmarPrintBaseApi.h"
#include "PrintData.h"

#include <cstdint>
#include <string>

class prtdev;

class PELLMAR_PRINT_API prtfield_RFID {
public:
    // device: the device whose page the field is added to.
    prtfield_RFID(const RFIDData& data, const prtdev& device);
    virtual ~prtfield_RFID();

    int32_t GetAction() const { return m_object.Action; }
    bool IsRead() const { return m_object.Action == RFIDData::ActionRead; }
    const std::string& GetData() const { return m_object.Data; }
    int32_t GetBytesToRead() const { return m_object.BytesToRead; }
    int32_t GetSegment() const { return m_object.Segment; }
    int32_t GetStartingBlock() const { return m_object.StartingBlock; }
    int32_t GetTagType() const { return m_object.TagType; }
    int32_t GetTagFormat() const { return m_object.TagFormat; }
    bool IsEPCGen2() const { return m_object.EPCGen2; }
    bool IsISO15693() const { return m_object.ISO15693; }
    bool IsWriteProtect() const { return m_object.WriteProtect; }
    const RFIDSettings& GetRFIDSettings() const { return m_object.Settings; }
    const RFIDData& GetObject() const { return m_object; }

    // Among the RFID fields of the page: whether this is the first (last) one, and the first
    // field of a segment (null when the page has none).
    bool IsFirstRFIDField() const;
    bool IsLastRFIDField() const;
    const prtfield_RFID* FindSegment(int32_t segment) const;

private:
    RFIDData m_object;
    const prtdev& m_device;
};
