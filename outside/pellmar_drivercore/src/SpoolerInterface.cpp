// SpoolerInterface: default of the two-way call for sinks that only print.
#include "SpoolerInterface.h"

bool SpoolerInterface::Transact(const std::string& /*request*/, const std::string& /*endText*/,
                                bool /*readReply*/, uint32_t /*timeoutMs*/, std::string& reply,
                                bool& answered) {
    reply.clear();
    answered = false;
    m_lastError = L"this connection cannot answer queries";
    return false;
}
