// CommunicationInterface_ZPL: the ZPL status-communication object that the framework's port
// monitor creates through "CONFIG_ZPL:CommunicationInterface". It builds the status query
// (~HS, or the ESC/Label status queries), tells the query reader when a reply is whole,
// turns replies into the framework's status codes (StatusCodes.h) and, after a ~HS reply,
// asks the extended status (~HQES) and the total label count (SGD getvar, then the ^HH
// listing) where the printer has them. The extended status and the counter only ever step
// down, and only while nothing was ever read from them.
//
// Runs on the monitor's thread; its waits (100 ms, 5000 ms) block that thread and go through
// the base's clock. No locks.
#pragma once

#include "CommunicationLayer/CommunicationInterface.h"

#include <cstdint>
#include <string>
#include <string_view>

class extmodel;

class CommunicationInterface_ZPL : public CommunicationLayer::CommunicationInterface {
public:
    // What the reply being read answers (set by OnPreQuery).
    enum QueryKind : int32_t {
        KindFramed = 0,       // STX ... ETX listings
        KindHostStatus = 1,   // three ~HS strings
        KindPersonality = 2,  // XML personality
        KindEscMedia = 3,     // ESC/Label media configuration
        KindEscInkModel = 4,  // ESC/Label ink model
        KindOther = 5,        // the reader decides
        KindUpload = 6,       // a stored graphic or format read back (^HG, ^HY, ^HF)
    };
    // How the total label count is read.
    enum CounterMethod : int32_t { CounterGetvar = 0, CounterHostListing = 1, CounterNone = 2 };

    enum : uint32_t {
        kReplyWaitMs = 5000,  // a reply of the extended status or the counter
        kSettleMs = 100,      // between a query and its first read
        kHqesBufferBytes = 1024,
        kHqesMinFrame = 100,  // a longer STX ... ETX frame is an ~HQES reply
        kOdometerBufferBytes = 128,
        kHostListingBufferBytes = 16385,
        kHostListingMinBytes = 128,
        kHostStatusMinBytes = 80,  // from the first STX
        kHostStatusStringBytes = 36,
        kMaxUploadDigits = 10,  // an announced byte count longer than this is no count
    };

    // Creator registered with the framework's factory.
    static void* Create();

    CommunicationInterface_ZPL();
    ~CommunicationInterface_ZPL() override;

    bool Initialize(const PrinterInfo& info) override;
    void GetStatusQuery(CommunicationLayer::QueryCommand& command) override;
    uint32_t ParseStatusResponse(const CommunicationLayer::QueryResponse& reply,
                                 CommunicationLayer::StatusResponse& status) override;
    int32_t IsResponseComplete(const CommunicationLayer::QueryResponse& reply) override;
    bool GetParallelPortStatus(CommunicationLayer::StatusResponse& status) override;
    void OnPreStatus() override;
    void OnPreQuery(const CommunicationLayer::QueryCommand& command) override;

    // The parsers over reply bytes (public for the tests that feed them cut replies).
    uint32_t ParseHostStatus(std::string_view reply, CommunicationLayer::StatusResponse& status);
    uint32_t ParseEscLabelStatus(std::string_view reply,
                                 CommunicationLayer::StatusResponse& status) const;
    static void ParseHqesErrors(std::string_view text, CommunicationLayer::StatusResponse& status);
    static void ParseHqesWarnings(std::string_view text,
                                  CommunicationLayer::StatusResponse& status);
    // True when a line gave a count (stored in status).
    static bool ParseHostConfigCounter(std::string_view text,
                                       CommunicationLayer::StatusResponse& status);
    int32_t IsResponseComplete(std::string_view reply) const;

    void RefreshPrefixes();
    std::string ApplyInstructionPrefixes(const std::string& text) const;

    int32_t GetQueryKind() const { return m_queryKind; }
    int32_t GetCounterMethod() const { return m_counterMethod; }
    bool IsExtendedStatusOff() const { return m_extendedStatusOff; }

private:
    void QueryExtendedStatus(CommunicationLayer::StatusResponse& status);
    void QueryTotalLabelCount(CommunicationLayer::StatusResponse& status);
    void ReadOdometerReply(CommunicationLayer::StatusResponse& status);
    void ReadHostListing(CommunicationLayer::StatusResponse& status);
    // All bytes or false (a port error, or nothing taken within kReplyWaitMs).
    bool WriteAll(const std::string& bytes);
    void WriteLanguageSetting();
    int32_t Classify(const std::string& command) const;
    // Whether a graphic or format read back is all there (KindUpload).
    bool IsUploadWhole(std::string_view reply) const;
    extmodel* Model() const;

    bool m_escLabel = false;
    bool m_korrandZpl = false;
    bool m_gzpl = false;
    bool m_nativeZpl = true;
    bool m_initializeLanguage = false;
    bool m_hasTotalCount = false;
    bool m_extendedStatusSupported = false;
    bool m_xmlStatus = false;  // no path of this system selects the XML personality
    bool m_odometerSupported = false;
    bool m_extendedStatusOff = false;
    bool m_extendedStatusAnswered = false;
    bool m_counterAnswered = false;
    // Completeness can be asked before any query was classified: the reader decides then.
    int32_t m_queryKind = KindOther;
    uint32_t m_labelWaitingCode;
    int32_t m_counterMethod = CounterNone;
    char m_formatPrefix = '^';
    char m_controlPrefix = '~';
};
