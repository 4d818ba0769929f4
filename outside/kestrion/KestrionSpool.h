// Stand-in of the driver maker's installation tool: the spooler work behind its commands,
// also used by tests to set up printers. Refuses what Windows refuses and wine accepts: a
// second printer of one name, a port the spooler does not know, removing a driver in use;
// names compared without regard to case, as the spooler compares them.
// No state; any thread.
#pragma once

#include <string>

namespace kestrion {

// Installs the driver entry model when missing (a small file of the tool as its driver
// files), then adds printer name on port. checkPort: the port must exist. 0 or a Win32 error.
unsigned long InstallPrinter(const std::wstring& name, const std::wstring& model,
                             const std::wstring& port, bool checkPort = true);
unsigned long RemovePrinter(const std::wstring& name);
unsigned long RemoveDriver(const std::wstring& driver);
bool PortExists(const std::wstring& port);

}  // namespace kestrion
