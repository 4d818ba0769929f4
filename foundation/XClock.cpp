// Local wall-clock time: the system's clock or one that a test installed.
#include "XClock.h"

#include <atomic>

namespace {
XSystemClock g_systemClock;
// Written by a test before its traces run, read by every tracing thread.
std::atomic<XClock*> g_clock{nullptr};
}  // namespace

void XSystemClock::Now(SYSTEMTIME* localTime) {
    GetLocalTime(localTime);
}

XClock& XClock::Current() {
    XClock* clock = g_clock.load();
    return clock ? *clock : g_systemClock;
}

void XClock::SetCurrent(XClock* clock) {
    g_clock.store(clock);
}

uint64_t XClock::ToTicks(const FILETIME& fileTime) {
    return (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

uint64_t XClock::ToTicks(const SYSTEMTIME& localTime) {
    FILETIME ft = {};
    if (!SystemTimeToFileTime(&localTime, &ft))
        return 0;
    return ToTicks(ft);
}

uint64_t XClock::NowTicks() {
    SYSTEMTIME now = {};
    Current().Now(&now);
    return ToTicks(now);
}
