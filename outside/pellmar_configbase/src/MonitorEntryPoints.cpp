// The port monitor's entry points over PortMonitor, and the two statics that hand them out.
#include "CommunicationLayer/MonitorEntryPoints.h"

#include "CommunicationLayer/CommunicationInterface.h"
#include "CommunicationLayer/PortMonitor.h"
#include "CommunicationLayer/ProtocolInterface.h"

namespace CommunicationLayer {

namespace {

// Lets a caller drive a PortMonitor through plain function pointers and an opaque handle. Both
// public statics go through Fill, so they hand out the same functions. OpenMonitor makes the
// handle and gives its ownership to the caller, who passes it to the other functions and at the
// end to CloseMonitor, which deletes it.
PortMonitor* AsMonitor(void* monitor) {
    return static_cast<PortMonitor*>(monitor);
}

void* OpenMonitor(const PrinterInfo* info) {
    if (!info)
        return nullptr;
    auto monitor = std::make_unique<PortMonitor>(*info, PortMonitor::ConfigModule());
    // Ownership leaves the unique_ptr only after Open succeeds; otherwise the monitor is destroyed
    // here and the caller gets null.
    return monitor->Open() ? monitor.release() : nullptr;
}

bool PollMonitor(void* monitor, StatusResponse* status) {
    return monitor && status && AsMonitor(monitor)->Poll(*status);
}

bool SendMonitorData(void* monitor, const void* data, uint32_t length, uint32_t* written) {
    uint32_t taken = 0;
    // Null data is accepted only with a zero length. taken stays 0 when a check fails, so written
    // is filled in on failure too.
    const bool ok = monitor && (data || !length) && AsMonitor(monitor)->Print(data, length, taken);
    if (written)
        *written = taken;
    return ok;
}

uint32_t RunDriverCommand(void* monitor, const wchar_t* command, void* output, uint32_t size) {
    return monitor && command ? AsMonitor(monitor)->DriverCommand(command, output, size) : 0;
}

void CloseMonitor(void* monitor) {
    delete AsMonitor(monitor);
}

bool Fill(uint32_t version, PortMonitorEntryPoints* entryPoints) {
    // Only an exact version match fills the table; otherwise it is left untouched.
    if (version != kMonitorInterfaceVersion || !entryPoints)
        return false;
    entryPoints->Open = &OpenMonitor;
    entryPoints->Poll = &PollMonitor;
    entryPoints->SendData = &SendMonitorData;
    entryPoints->DriverCommand = &RunDriverCommand;
    entryPoints->Close = &CloseMonitor;
    return true;
}

}  // namespace

bool CommunicationInterface::MonitorInterface(uint32_t version, MONITOR_INTERFACE* entryPoints) {
    return Fill(version, entryPoints);
}

bool ProtocolInterface::InitializeProtocolInterface(uint32_t version,
                                                    PROTOCOL_INTERFACE* entryPoints) {
    return Fill(version, entryPoints);
}

}  // namespace CommunicationLayer
