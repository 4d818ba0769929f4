// DriverFactory: the process-wide table of creators. The table is a function-local static
// so that plug-ins registering from their static initialisers find it built; its mutex
// guards every access. Creators run outside the lock (they may register in turn).
#include "DriverFactory.h"

#include <map>
#include <mutex>

namespace {
struct Table {
    std::mutex mutex;  // guards creators
    std::map<std::wstring, DriverFactory::Creator> creators;
    DriverFactory::Listener listener = nullptr;  // guarded by mutex; called under it
};
Table& GetTable() {
    static Table table;
    return table;
}
}  // namespace

bool DriverFactory::Register(const OString& key, Creator creator) {
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    bool fresh = t.creators.count(key.str()) == 0;
    t.creators[key.str()] = creator;
    if (t.listener)
        t.listener(key, true);
    return fresh;
}

bool DriverFactory::Unregister(const OString& key) {
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    bool removed = t.creators.erase(key.str()) != 0;
    if (removed && t.listener)
        t.listener(key, false);
    return removed;
}

void DriverFactory::SetListener(Listener listener) {
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.listener = listener;
}

bool DriverFactory::IsRegistered(const OString& key) {
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.creators.count(key.str()) != 0;
}

void* DriverFactory::Create(const OString& key) {
    Creator creator = nullptr;
    {
        Table& t = GetTable();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.creators.find(key.str());
        if (it != t.creators.end())
            creator = it->second;
    }
    return creator ? creator() : nullptr;
}
