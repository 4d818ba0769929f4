// The program's printer work: the network search and the install jobs (CNetPrinterJobs).
#include "CPrinterJobs.h"

#include "CNetPrinterJobs.h"

CPrinterJobs::~CPrinterJobs() {}

std::unique_ptr<CPrinterJobs> CreatePrinterJobs() {
    return std::make_unique<CNetPrinterJobs>();
}
