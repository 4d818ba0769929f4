// Local wall-clock time of the foundation library. Trace time stamps, trace file names and
// the age of trace files all come through here, so that a test can put a clock of its own in
// place of the system's (XClock::SetCurrent) and move time forward without waiting.
#pragma once
#include <windows.h>
#include <cstdint>

class XClock {
public:
    virtual ~XClock() {}
    // Present local time.
    virtual void Now(SYSTEMTIME* localTime) = 0;

    // The clock in use: the system's unless a test installed another one.
    static XClock& Current();
    // Installs a clock (not owned; it must outlive its use); null restores the system clock.
    // Meant to be called while no other thread reads the clock.
    static void SetCurrent(XClock* clock);

    // Present local time as 100-ns units since 1601 (FILETIME scale).
    static uint64_t NowTicks();
    static uint64_t ToTicks(const SYSTEMTIME& localTime);
    static uint64_t ToTicks(const FILETIME& fileTime);
};

// The system's local time (GetLocalTime).
class XSystemClock : public XClock {
public:
    void Now(SYSTEMTIME* localTime) override;
};
