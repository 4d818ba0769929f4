// Helpers of the information-query and file-system tests.
#include "query_test_support.h"

#include "extmodel.h"

#include "DriverFactory.h"
#include "ModelDatabase.h"
#include "fake_printer_log.h"
#include "test_env.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace querytest {

const wchar_t kZplModel[] = L"ZPL Printer";
const wchar_t kRamModel[] = L"RAM Printer";
const wchar_t kKorrandModel[] = L"Korrand Printer";
const wchar_t kEscModel[] = L"ESC Printer";
const wchar_t kCwc4000Model[] = L"CW-C4000 Printer";
const wchar_t kCwc6000Model[] = L"CW-C6000 Printer";

namespace {
const char kModels[] = R"({"format": 1, "models": {
  "ZPL Printer": {"Model": {}, "Features": {"~Memory.Options": ["E"]}},
  "RAM Printer": {"Model": {}, "Features": {"~Memory.Options": ["R", "E"]}},
  "Korrand Printer": {"Model": {}, "Features": {"~Language.KorrandZPL": true}},
  "ESC Printer": {"Model": {}, "Features": {"~Language.ESCLabel": true,
                                            "~Memory.Options": ["E"]}},
  "CW-C4000 Printer": {"inherits": "ESC Printer", "Model": {"~CWC4xxxModel": true}},
  "CW-C6000 Printer": {"inherits": "ESC Printer", "Model": {"~CWC6xxxModel": true}}}})";

std::shared_ptr<const ModelDatabase> Database() {
    static std::shared_ptr<const ModelDatabase> db = ModelDatabase::FromJson(kModels);
    return db;
}

}  // namespace

TestPrinter::TestPrinter(const wchar_t* model, const OString& port, SpoolerInterface* sink) {
    if (!DriverFactory::IsRegistered(PrinterModel::kConfigModelKey))
        DriverFactory::Register(PrinterModel::kConfigModelKey, &extmodel::Create);
    PrinterInfo info;
    info.ModelName = model;
    info.PortName = port;
    info.Database = Database();
    ui.SetPortSink(sink);
    ui.init(&info, nullptr, 0, 0);
    ui.InitEx();
    stream.SetModel(ui.GetModel());
    stream.Init(ui.GetSpoolerInterface());
    stream.SetQueryTimeout(5000);
}

OString FakePort(const char* replySet) {
    return OString(fakeprinter::Port(replySet));
}

OString ClosedPort() {
    return L"127.0.0.1:" + OString::FromInt(testenv::UnusedLoopbackPort());
}

std::string FakeLog(const char* replySet) {
    return fakeprinter::Log(replySet);
}

std::string Template(const char* replySet, const char* name) {
    return testenv::ReadFileBytes(testenv::FixturesDir() + L"\\replies\\" +
                                  OString::FromUtf8(replySet).str() + L"\\" +
                                  OString::FromUtf8(name).str() + L".bin");
}

GuardedBlock::GuardedBlock(const std::string& bytes) : m_size(bytes.size()) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    m_span = ((m_size + page - 1) / page + 1) * page;
    m_base =
        static_cast<char*>(VirtualAlloc(nullptr, m_span, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(m_base + m_span - page, page, PAGE_NOACCESS, &old);
    m_data = m_base + m_span - page - m_size;
    if (m_size)
        memcpy(m_data, bytes.data(), m_size);
}

GuardedBlock::~GuardedBlock() {
    VirtualFree(m_base, 0, MEM_RELEASE);
}

}  // namespace querytest
