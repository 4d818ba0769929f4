// OEventLog: in-memory event log of a stream.
#include "OEventLog.h"

#include <windows.h>

void OEventLog::LogErrorEvent(const OString& message) {
    if (!IsLogEnabled(kErrors))
        return;
    OutputDebugStringW((message + OString::EndOfLine).c_str());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.Add(message);
}

void OEventLog::GetEvents(OStringArray& out) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    out = m_events;
}
