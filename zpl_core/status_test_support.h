// Helpers of the status and protocol tests: a clock that moves only when waited on or read
// through, a scripted port that answers written queries with reply pieces, and status
// objects bound to test models.
#pragma once

#include "CommunicationInterface_ZPL.h"
#include "ProtocolInterface_ZPL.h"

#include "CommunicationLayer/PortAccess.h"
#include "CommunicationLayer/QueryTypes.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace statustest {

class FakeClock : public CommunicationLayer::Clock {
public:
    uint32_t NowMs() override { return m_now; }
    void SleepMs(uint32_t ms) override { m_now += ms; }
    uint32_t m_now = 1000;
};

// Reads come from a queue of pieces; a read with nothing queued (or at a silence mark)
// waits out its whole time on the clock and times out, a read of a piece takes
// m_msPerPiece. Writes take what the write steps
// allow (all when none are left); a query the port has been told about queues its reply.
class ScriptedPort : public CommunicationLayer::PortAccess {
public:
    enum : int32_t { TakeNothing = -1, Fail = -2 };
    explicit ScriptedPort(FakeClock& clock) : m_clock(clock) {}

    // Each time the written bytes end with query, pieces are queued (an empty piece is a
    // silence of one read). times: how often (-1: always).
    void Answer(const std::string& query, std::vector<std::string> pieces, int times = -1);
    void Queue(const std::string& piece) { m_reads.push_back(piece); }
    // The queued bytes no read has taken yet.
    std::string Unread() const {
        std::string rest;
        for (const std::string& piece : m_reads)
            rest += piece;
        return rest;
    }
    void WriteSteps(std::vector<int32_t> steps) { m_steps.assign(steps.begin(), steps.end()); }

    int32_t Write(const void* data, uint32_t length) override;
    int32_t Read(void* buffer, uint32_t size, uint32_t timeoutMs, uint32_t& flags) override;
    uint32_t CheckState(uint32_t) override { return m_state; }
    bool IsParallel() const override { return m_parallel; }
    void AbandonReply() override { m_abandonedAt.push_back(m_written.size()); }

    std::string m_written;
    std::vector<size_t> m_abandonedAt;  // how much had been written at each reply given up
    uint32_t m_msPerPiece = 0;          // clock time each read of a piece takes
    std::vector<uint32_t> m_readSizes;  // what each read asked for
    uint32_t m_state = 0;
    bool m_parallel = false;

private:
    struct Rule {
        std::string query;
        std::vector<std::string> pieces;
        int times;
    };
    FakeClock& m_clock;
    std::vector<Rule> m_rules;
    std::deque<std::string> m_reads;
    std::deque<int32_t> m_steps;
};

// Models of the test database, by what they have.
extern const wchar_t kPlainModel[];     // native ZPL, nothing more
extern const wchar_t kFullModel[];      // ~HQES, total count through getvar
extern const wchar_t kListingModel[];   // ~HQES, total count through the ^HH listing
extern const wchar_t kEscModel[];       // ESC/Label
extern const wchar_t kGzplModel[];      // GZPL
extern const wchar_t kKorrandModel[];   // Korrand ZPL
extern const wchar_t kLanguageModel[];  // native ZPL that wants its language set first
extern const wchar_t kCoverModel[];     // label waiting reads as cover open

// A printer of the test database with its own registry keys (removed again).
class TestPrinterInfo {
public:
    explicit TestPrinterInfo(const wchar_t* model, bool connector = true);
    ~TestPrinterInfo();
    TestPrinterInfo(const TestPrinterInfo&) = delete;
    TestPrinterInfo& operator=(const TestPrinterInfo&) = delete;
    void SetPrefixes(char format, char control);
    PrinterInfo info;
};

// A status object initialised for the printer, on the port and clock.
std::unique_ptr<CommunicationInterface_ZPL> MakeStatus(const PrinterInfo& info, ScriptedPort* port,
                                                       FakeClock* clock);
std::unique_ptr<ProtocolInterface_ZPL> MakeProtocol(const PrinterInfo& info, ScriptedPort* port,
                                                    FakeClock* clock);

// Golden ~HS reply: the three strings of the normal printer with the given characters put
// in place (string, position from its STX, character).
struct HsChange {
    int string;
    size_t position;
    char value;
};
std::string HostStatus(std::vector<HsChange> changes = {});
// An ~HQES frame of about 102 bytes with the two flag fields.
std::string HqesFrame(const std::string& errors, const std::string& warnings);

// Status as a text: "state [conditions...] labels count".
std::string Describe(const CommunicationLayer::StatusResponse& status);

}  // namespace statustest
