// The framework's RFID field: its place among the RFID fields of its device's page.
#include "prtfield_RFID.h"

#include "prtdev.h"

prtfield_RFID::prtfield_RFID(const RFIDData& data, const prtdev& device)
    : m_object(data), m_device(device) {}

prtfield_RFID::~prtfield_RFID() = default;

// Compares addresses in the device's current list, so the answer is false until AddField has taken
// this field. A lone field is both first and last.
bool prtfield_RFID::IsFirstRFIDField() const {
    const auto& fields = m_device.GetRFIDFields();
    return !fields.empty() && fields.front() == this;
}

bool prtfield_RFID::IsLastRFIDField() const {
    const auto& fields = m_device.GetRFIDFields();
    return !fields.empty() && fields.back() == this;
}

// With duplicate segment numbers the field added earliest wins; null means none matches.
const prtfield_RFID* prtfield_RFID::FindSegment(int32_t segment) const {
    for (const prtfield_RFID* field : m_device.GetRFIDFields())
        if (field->GetSegment() == segment)
            return field;
    return nullptr;
}
