// The program's printer work: the network search and the install jobs (CNetPrinterJobs).
#include <winsock2.h>  // before any windows.h: the search's header needs it

#include "CPrinterJobs.h"

#include "CNetPrinterJobs.h"

CPrinterJobs::~CPrinterJobs() {}

std::unique_ptr<CPrinterJobs> CreatePrinterJobs() {
    return std::make_unique<CNetPrinterJobs>();
}
