// PortUser: the bases' calls on the monitor's port, timed by their clock.
#include "CommunicationLayer/PortAccess.h"

#include <windows.h>

namespace CommunicationLayer {

namespace {
// Forwards reads and writes to whichever port is attached and measures time through a replaceable
// Clock. With no port attached, the calls report failure or do nothing, so a PortUser can exist
// before a connection and between two. ReadBytes repeats the port's Read until it has the full
// count, the time is up or the port fails.
class SystemClock : public Clock {
public:
    uint32_t NowMs() override { return GetTickCount(); }
    void SleepMs(uint32_t ms) override { Sleep(ms); }
};
}  // namespace

Clock::~Clock() = default;

Clock& Clock::System() {
    static SystemClock clock;
    return clock;
}

PortAccess::~PortAccess() = default;

int32_t PortUser::Write(const void* data, uint32_t length) {
    return m_port ? m_port->Write(data, length) : -1;
}

int32_t PortUser::Read(void* buffer, uint32_t size, uint32_t timeoutMs) {
    uint32_t flags = 0;
    return Read(buffer, size, timeoutMs, flags);
}

int32_t PortUser::Read(void* buffer, uint32_t size, uint32_t timeoutMs, uint32_t& flags) {
    flags = 0;
    if (!m_port) {
        flags = ReadPortError;
        return -1;
    }
    return m_port->Read(buffer, size, timeoutMs, flags);
}

bool PortUser::ReadBytes(void* buffer, uint32_t size, uint32_t timeoutMs, uint32_t& received,
                         uint32_t& flags) {
    received = 0;
    flags = 0;
    if (!m_port) {
        flags = ReadPortError;
        return false;
    }
    const uint32_t start = m_clock->NowMs();
    while (received < size) {
        // Unsigned subtraction survives the wrap of the millisecond count: from 0xFFFFFFF0 to 0x10
        // gives 32.
        const uint32_t elapsed = m_clock->NowMs() - start;
        // The limit covers the whole loop, not each read. A timeout of 0 fails without reading,
        // unless size is 0 too.
        if (elapsed >= timeoutMs) {
            flags |= ReadTimedOut;
            return false;
        }
        uint32_t readFlags = 0;
        int32_t n = m_port->Read(static_cast<char*>(buffer) + received, size - received,
                                 timeoutMs - elapsed, readFlags);
        // Bytes that came earlier stay in the buffer, counted by received. A read of 0 bytes is no
        // error; the loop goes on with the time left.
        if (n < 0 || (readFlags & ReadPortError)) {
            flags |= ReadPortError;
            return false;
        }
        received += static_cast<uint32_t>(n);
    }
    return true;
}

uint32_t PortUser::CheckState(uint32_t what) {
    return m_port ? m_port->CheckState(what) : ReadPortError;
}

void PortUser::AbandonReply() {
    if (m_port)
        m_port->AbandonReply();
}

bool PortUser::IsPortParallel() const {
    return m_port && m_port->IsParallel();
}

}  // namespace CommunicationLayer
