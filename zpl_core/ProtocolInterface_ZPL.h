// ProtocolInterface_ZPL: the ZPL protocol object that the framework's port monitor creates
// through "CONFIG_ZPL:ProtocolInterface". It writes print data with bounded retries, each
// pass going on from the first byte the port has not taken, and when the data carries the
// read-back field (^HV, with the printer's format prefix) it reads the printer's answer and
// keeps it until the next page, for the driver command "RFIDTIDData". Every ^HV of the data
// gets its own reply, read in the order written: its header and as many characters as the
// header announces (two hex digits a byte when the read field is hexadecimal), and no more,
// so nothing of it is left for the next status reply. Each bank's reply (EPC, TID, User)
// is kept whole; "RFID<bank>Data" answers it ("RFIDTIDData" the TID).
//
// Runs on the monitor's thread; its waits (100 ms between writes, 2000 ms per read) block
// that thread and go through the base's clock. No locks.
#pragma once

#include "CommunicationLayer/ProtocolInterface.h"

#include "OString.h"

#include <cstdint>
#include <string>
#include <vector>

class ProtocolInterface_ZPL : public CommunicationLayer::ProtocolInterface {
public:
    enum : uint32_t {
        kPasses = 5,
        kFailuresPerPass = 5,
        kPassSilenceMs = 5000,
        kRetryWaitMs = 100,
        kReadBackReads = 5,
        kReadBackWaitMs = 2000,
        kReadBackBufferBytes = 4096,
        kReadBackDefaultCount = 8,
    };
    static const uint32_t kPortStateQuery = 1;

    // Creator registered with the framework's factory.
    static void* Create();

    ProtocolInterface_ZPL();
    ~ProtocolInterface_ZPL() override;

    // The base's, then the printer's two prefixes.
    bool Initialize(const PrinterInfo& info) override;
    bool SendData(const void* data, uint32_t length, uint32_t& written) override;
    uint32_t SendDriverCommand(const OString& command, const void* input, uint32_t size,
                               void* output) override;
    void OnStartPage() override;
    void OnEndPage() override;

    std::string ApplyPrefixes(const std::string& text) const;
    bool WriteWithRetries(const char* data, uint32_t length, uint32_t& written);
    // Looks for command in the length bytes of data. header: what follows it, after ",,"
    // and up to and with the first ":"; count: the number between "-" and that ":" (else
    // unchanged).
    static bool FindReadBackCommand(const char* data, uint32_t length, const std::string& command,
                                    std::string& header, uint32_t& count);

    // One read-back field of the data: the reply's header and the characters after it.
    struct ReadBack {
        std::string Header;
        uint32_t Characters = kReadBackDefaultCount;
    };
    // Every read-back field of the data, in order. Each header ends at the field's end; a
    // count is the read field's byte count, twice that when that field (^RF with the same
    // ^FN number) reads hexadecimal.
    static std::vector<ReadBack> FindReadBacks(const char* data, uint32_t length,
                                               char formatPrefix);

    // The TID reply (else the last one kept), and every kept reply, whole.
    const std::string& GetStoredReply() const;
    const std::vector<std::string>& GetStoredReplies() const { return m_replies; }

private:
    // Keeps a whole reply in place of the one of its bank.
    void Keep(const std::string& reply);

    char m_formatPrefix = '^';
    char m_controlPrefix = '~';
    std::vector<std::string> m_replies;  // the last answer of each bank, until the next page
};
