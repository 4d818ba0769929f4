// OEventLog: the framework's event log of a stream. Messages are kept in memory (and sent to
// OutputDebugString) when their category bit is enabled.
#pragma once

#include "OString.h"

#include <mutex>

class PELLMAR_CORE_API OEventLog {
public:
    enum : uint32_t { kErrors = 0x80000000u };

    explicit OEventLog(uint32_t enabledMask = kErrors) : m_mask(enabledMask) {}
    bool IsLogEnabled(uint32_t category) const { return (m_mask & category) != 0; }
    void SetEnabled(uint32_t mask) { m_mask = mask; }
    void LogErrorEvent(const OString& message);
    void GetEvents(OStringArray& out) const;  // out cleared first

private:
    uint32_t m_mask;
    mutable std::mutex m_mutex;  // guards m_events
    OStringArray m_events;
};
