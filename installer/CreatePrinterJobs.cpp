// The program's printer work. Until the network search and the install jobs are built in,
// a search finds no printer and the jobs have nothing to do.
#include "CPrinterJobs.h"

CPrinterJobs::~CPrinterJobs() {}

namespace {

class CNoPrinterJobs : public CPrinterJobs {
public:
    void FindPrinters(CTrellmontDlg&) override {}
    void AddPorts(CTrellmontDlg&) override {}
    void InstallPrinters(CTrellmontDlg&) override {}
    void UninstallPrinters(CTrellmontDlg&) override {}
};

}  // namespace

std::unique_ptr<CPrinterJobs> CreatePrinterJobs() {
    return std::unique_ptr<CPrinterJobs>(new CNoPrinterJobs());
}
