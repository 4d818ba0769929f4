// Test double of a device port: WritePort answers from a script and records chunk sizes;
// ReadPort hands out blocks the test delivers; the connect-mode probe can be answered.
#pragma once

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "CPortInterface.h"

class ScriptedPort : public CPortInterface {
public:
    ~ScriptedPort() override { ClosePort(); }

    bool OpenPort() override {
        if (!CPortInterface::OpenPort())
            return false;
        m_bOpen = true;
        m_nStatus = PORTSTAT_ONLINE;
        StartReadThread();
        CheckConnectionMode();
        return true;
    }
    void ClosePort() override {
        m_bOpen = false;
        CPortInterface::ClosePort();
    }
    int ReadPort(uint8_t* buffer, int length) override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_readCalls;
        if (m_incoming.empty())
            return 0;
        std::string block = m_incoming.front();
        m_incoming.pop_front();
        const int n = std::min(length, static_cast<int>(block.size()));
        std::memcpy(buffer, block.data(), n);
        return n;
    }
    int WritePort(const uint8_t* buffer, int length, int) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_chunks.push_back(length);
        if (length == 3 && std::memcmp(buffer, "\x1D\x49\x04", 3) == 0 && !m_probeAnswer.empty()) {
            m_incoming.push_back(m_probeAnswer);
        }
        if (m_script.empty())
            return length;
        const int r = m_script.front();
        if (m_script.size() > 1 || !m_repeatLast)
            m_script.pop_front();
        return r;
    }

    void ScriptWrites(std::vector<int> results, bool repeatLast = false) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_script.assign(results.begin(), results.end());
        m_repeatLast = repeatLast;
        m_chunks.clear();
    }
    void Deliver(const std::string& block) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_incoming.push_back(block);
    }
    void SetProbeAnswer(const std::string& answer) { m_probeAnswer = answer; }
    std::vector<int> Chunks() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_chunks;
    }
    int ReadCalls() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_readCalls;
    }

private:
    std::mutex m_lock;  // guards everything below: test thread and read thread
    std::deque<int> m_script;
    bool m_repeatLast = false;
    std::vector<int> m_chunks;
    std::deque<std::string> m_incoming;
    std::string m_probeAnswer;
    int m_readCalls = 0;
};
