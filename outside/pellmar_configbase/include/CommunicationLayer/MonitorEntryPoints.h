// The port monitor's entry points as the framework hands them to a driver's exports: open a
// monitor for a printer, poll its status, send print data, run a driver command, close.
// MonitorInterface (the status side) and InitializeProtocolInterface (the protocol side)
// fill the same table; the version argument must be kMonitorInterfaceVersion, else the
// table is left as it was and the answer is false.
//
// A monitor handle belongs to one thread at a time (the monitor's), like the monitor itself.
#pragma once
#include "QueryTypes.h"

#include "PrinterModel.h"

#include <cstdint>

namespace CommunicationLayer {

enum : uint32_t { kMonitorInterfaceVersion = 1 };

struct PortMonitorEntryPoints {
    // A connected monitor with the driver's status and protocol objects; null when the port
    // cannot be reached or an object cannot be made.
    void* (*Open)(const PrinterInfo* info);
    // One status poll into status; false when no reply was taken.
    bool (*Poll)(void* monitor, StatusResponse* status);
    // One page of print data through the protocol object; written gets what the port took.
    bool (*SendData)(void* monitor, const void* data, uint32_t length, uint32_t* written);
    // A command of the protocol object (e.g. "RFIDTIDData"): bytes placed in output.
    uint32_t (*DriverCommand)(void* monitor, const wchar_t* command, void* output, uint32_t size);
    void (*Close)(void* monitor);
};

}  // namespace CommunicationLayer

typedef CommunicationLayer::PortMonitorEntryPoints MONITOR_INTERFACE;
typedef CommunicationLayer::PortMonitorEntryPoints PROTOCOL_INTERFACE;
