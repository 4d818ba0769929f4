// Test helper: records the power callbacks of a port (1 online, 0 offline) from any thread.
#pragma once

#include <mutex>
#include <vector>

struct PowerLog {
    std::mutex lock;
    std::vector<int> events;
    static void OnPower(int online, void* ctx) {
        PowerLog* log = static_cast<PowerLog*>(ctx);
        std::lock_guard<std::mutex> g(log->lock);
        log->events.push_back(online);
    }
    int Count(int value) {
        std::lock_guard<std::mutex> g(lock);
        int n = 0;
        for (int e : events)
            n += e == value;
        return n;
    }
    bool Has(int value) { return Count(value) > 0; }
};
