// Helpers of the status and protocol tests.
#include "status_test_support.h"

#include "extmodel.h"

#include "DriverFactory.h"
#include "ModelDatabase.h"
#include "ORegistry.h"
#include "test_env.h"

#include <algorithm>
#include <cstring>

namespace statustest {

const wchar_t kPlainModel[] = L"Plain";
const wchar_t kFullModel[] = L"Full";
const wchar_t kListingModel[] = L"Listing";
const wchar_t kEscModel[] = L"Esc";
const wchar_t kGzplModel[] = L"Gzpl";
const wchar_t kKorrandModel[] = L"Korrand";
const wchar_t kLanguageModel[] = L"Language";
const wchar_t kCoverModel[] = L"Cover";

namespace {
const char kModels[] = R"({"format": 1, "models": {
  "Plain": {"Model": {}, "Features": {}},
  "Full": {"Model": {"StatusTotalCount": true},
           "Features": {"~Command.HQ": true, "~Command.SGD.odometer.total_label_count": true}},
  "Listing": {"Model": {"StatusTotalCount": true}, "Features": {"~Command.HQ": true}},
  "Esc": {"Model": {}, "Features": {"~Language.ESCLabel": true}},
  "Gzpl": {"Model": {}, "Features": {"~Language.GZPL": true}},
  "Korrand": {"Model": {}, "Features": {"~Language.KorrandZPL": true}},
  "Language": {"Model": {}, "Features": {"~Language.Initialize": true}},
  "Cover": {"Model": {}, "Features": {"~Status.LabelWaiting": "CoverOpen"}}}})";

std::shared_ptr<const ModelDatabase> Database() {
    static std::shared_ptr<const ModelDatabase> db = ModelDatabase::FromJson(kModels);
    return db;
}

template <class T>
std::unique_ptr<T> Bind(std::unique_ptr<T> object, const PrinterInfo& info, ScriptedPort* port,
                        FakeClock* clock) {
    if (!DriverFactory::IsRegistered(PrinterModel::kConfigModelKey))
        DriverFactory::Register(PrinterModel::kConfigModelKey, &extmodel::Create);
    object->AttachPort(port);
    object->SetClock(clock);
    if (!object->Initialize(info))
        return nullptr;
    return object;
}
}  // namespace

void ScriptedPort::Answer(const std::string& query, std::vector<std::string> pieces, int times) {
    m_rules.push_back(Rule{query, std::move(pieces), times});
}

int32_t ScriptedPort::Write(const void* data, uint32_t length) {
    int32_t step = static_cast<int32_t>(length);
    if (!m_steps.empty()) {
        step = m_steps.front();
        m_steps.pop_front();
    }
    if (step == Fail)
        return -1;
    if (step == TakeNothing)
        return 0;
    const uint32_t taken = std::min<uint32_t>(length, static_cast<uint32_t>(step));
    m_written.append(static_cast<const char*>(data), taken);
    for (Rule& rule : m_rules) {
        if (rule.times == 0 || m_written.size() < rule.query.size() ||
            m_written.compare(m_written.size() - rule.query.size(), rule.query.size(),
                              rule.query) != 0)
            continue;
        if (rule.times > 0)
            --rule.times;
        for (const std::string& piece : rule.pieces)
            m_reads.push_back(piece);
        break;
    }
    return static_cast<int32_t>(taken);
}

int32_t ScriptedPort::Read(void* buffer, uint32_t size, uint32_t timeoutMs, uint32_t& flags) {
    flags = 0;
    m_readSizes.push_back(size);
    if (m_reads.empty() || m_reads.front().empty()) {
        if (!m_reads.empty())
            m_reads.pop_front();
        m_clock.m_now += timeoutMs;
        flags = CommunicationLayer::ReadTimedOut;
        return 0;
    }
    std::string& piece = m_reads.front();
    const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(piece.size()));
    memcpy(buffer, piece.data(), n);
    piece.erase(0, n);
    if (piece.empty())
        m_reads.pop_front();
    m_clock.m_now += m_msPerPiece;
    return static_cast<int32_t>(n);
}

TestPrinterInfo::TestPrinterInfo(const wchar_t* model, bool connector) {
    info.PrinterName = testenv::UniqueName(L"status-test");
    info.ModelName = model;
    info.PortName = L"127.0.0.1";
    info.ConnectorDriver = connector;
    info.Database = Database();
}

TestPrinterInfo::~TestPrinterInfo() {
    PrinterRegistry(info.PrinterName).DeletePattern(L"Settings:");
}

void TestPrinterInfo::SetPrefixes(char format, char control) {
    PrinterRegistry registry(info.PrinterName);
    registry.SetByte(L"Settings:Format Instruction Prefix", static_cast<uint8_t>(format));
    registry.SetByte(L"Settings:Control Instruction Prefix", static_cast<uint8_t>(control));
}

std::unique_ptr<CommunicationInterface_ZPL> MakeStatus(const PrinterInfo& info, ScriptedPort* port,
                                                       FakeClock* clock) {
    return Bind(std::make_unique<CommunicationInterface_ZPL>(), info, port, clock);
}

std::unique_ptr<ProtocolInterface_ZPL> MakeProtocol(const PrinterInfo& info, ScriptedPort* port,
                                                    FakeClock* clock) {
    return Bind(std::make_unique<ProtocolInterface_ZPL>(), info, port, clock);
}

std::string HostStatus(std::vector<HsChange> changes) {
    std::string s1 = "\x02"
                     "030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n";
    std::string s2 = "\x02"
                     "001,0,0,0,1,2,4,0,00000000,1,000\x03\r\n";
    std::string s3 = "\x02"
                     "1234,0\x03\r\n";
    std::string* strings[] = {&s1, &s2, &s3};
    for (const HsChange& c : changes)
        (*strings[c.string - 1])[c.position] = c.value;
    return s1 + s2 + s3;
}

std::string HqesFrame(const std::string& errors, const std::string& warnings) {
    return "\x02\r\n  PRINTER STATUS\r\n   ERRORS:         " + errors +
           "\r\n   WARNINGS:       " + warnings + "\r\n\x03";
}

std::string Describe(const CommunicationLayer::StatusResponse& status) {
    char text[64];
    snprintf(text, sizeof(text), "%u", status.GetStatus());
    std::string out = text;
    for (uint32_t c : status.GetConditions()) {
        snprintf(text, sizeof(text), " %#x", c);
        out += text;
    }
    snprintf(text, sizeof(text), " labels %d", status.GetLabelsRemaining());
    out += text;
    if (!status.GetTotalLabelCount().IsEmpty())
        out += " count " + status.GetTotalLabelCount().ToUtf8();
    return out;
}

}  // namespace statustest
