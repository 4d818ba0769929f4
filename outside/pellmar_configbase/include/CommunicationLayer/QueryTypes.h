// What passes between the port monitor and a status object: the query to send, the reply
// read so far, and the status the object makes of it (the framework's state and condition
// codes, the labels remaining and the total label count).
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CommunicationLayer {

struct QueryCommand {
    OString Command;
};

struct QueryResponse {
    std::string Bytes;
};

class PELLMAR_CONFIGBASE_API StatusResponse {
public:
    void SetStatus(uint32_t state) {
        m_state = state;
        m_stateSet = true;
    }
    // Whether a state was set: a reply taken without one told nothing.
    bool HasStatus() const { return m_stateSet; }
    void AddStatus(uint32_t condition) { m_conditions.push_back(condition); }
    void SetLabelsRemaining(int32_t count) { m_labelsRemaining = count; }
    void SetTotalLabelCount(const OString& count) { m_totalLabelCount = count; }
    uint32_t GetStatus() const { return m_state; }
    const std::vector<uint32_t>& GetConditions() const { return m_conditions; }
    int32_t GetLabelsRemaining() const { return m_labelsRemaining; }
    const OString& GetTotalLabelCount() const { return m_totalLabelCount; }

private:
    uint32_t m_state = 0;
    bool m_stateSet = false;
    std::vector<uint32_t> m_conditions;
    int32_t m_labelsRemaining = 0;
    OString m_totalLabelCount;
};

}  // namespace CommunicationLayer
