// PortAccess: the framework port monitor's open port, as the communication bases reach it.
// Write takes what the line accepts now: the bytes taken, 0 when it takes nothing yet, -1
// on a port error. Read waits at most timeoutMs for bytes. A reader whose exchange ends
// without its whole reply (its limit came, bytes still arriving or not) says so
// (AbandonReply): the rest may still come and must never be read as another request's, so
// the monitor leaves that connection. The monitor's thread is the only user.
//
// Clock: where the bases and their drivers take the time and wait (the system tick count
// and Sleep unless a test hands in its own), so time limits can be shown without waiting.
#pragma once
#include "pellmar_configbase_api.h"

#include <cstdint>

namespace CommunicationLayer {

// Flags of a read.
enum ReadFlags : uint32_t {
    ReadTimedOut = 1,   // the time limit ended the read
    ReadPortError = 2,  // the port failed
};

class PELLMAR_CONFIGBASE_API Clock {
public:
    virtual ~Clock();
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // The system's tick count and Sleep.
    static Clock& System();
};

class PELLMAR_CONFIGBASE_API PortAccess {
public:
    virtual ~PortAccess();
    virtual int32_t Write(const void* data, uint32_t length) = 0;
    // Bytes read (0 when none arrived in time, -1 on a port error); flags get ReadFlags.
    virtual int32_t Read(void* buffer, uint32_t size, uint32_t timeoutMs, uint32_t& flags) = 0;
    // The port's state for the framework's state code (0: no error).
    virtual uint32_t CheckState(uint32_t what) = 0;
    virtual bool IsParallel() const = 0;
    // The exchange in progress ended without its whole reply; the port carries no other.
    virtual void AbandonReply() {}
};

// The port access both bases share: a port handed in by the monitor (not owned; none:
// writes and reads fail) and the clock of its time limits (not owned).
class PELLMAR_CONFIGBASE_API PortUser {
public:
    void AttachPort(PortAccess* port) { m_port = port; }
    PortAccess* GetPort() const { return m_port; }
    void SetClock(Clock* clock) { m_clock = clock ? clock : &Clock::System(); }
    Clock& GetClock() const { return *m_clock; }

protected:
    int32_t Write(const void* data, uint32_t length);
    // One read of at most size bytes within timeoutMs: bytes read, 0 or -1 as the port's.
    int32_t Read(void* buffer, uint32_t size, uint32_t timeoutMs);
    int32_t Read(void* buffer, uint32_t size, uint32_t timeoutMs, uint32_t& flags);
    // Reads into buffer until size bytes arrived or timeoutMs passed; true when full.
    bool ReadBytes(void* buffer, uint32_t size, uint32_t timeoutMs, uint32_t& received,
                   uint32_t& flags);
    uint32_t CheckState(uint32_t what);
    bool IsPortParallel() const;
    // The reply being read will not be taken whole (see PortAccess::AbandonReply).
    void AbandonReply();

private:
    PortAccess* m_port = nullptr;
    Clock* m_clock = &Clock::System();
};

}  // namespace CommunicationLayer
