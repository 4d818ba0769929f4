// ScopedFlag: sets a page's flag for as long as it lives, so that the notifications a page
// raises while it fills its own items are told from the user's input.
#pragma once

namespace pages {

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& m_flag;
};

}  // namespace pages
