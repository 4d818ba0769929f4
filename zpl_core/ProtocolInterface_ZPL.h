// ProtocolInterface_ZPL: the ZPL protocol object that the framework's port monitor creates
// through "CONFIG_ZPL:ProtocolInterface". It writes print data with bounded retries, each
// pass going on from the first byte the port has not taken, and when the data carries the
// read-back field (^HV, with the printer's format prefix) it reads the printer's answer and
// keeps it until the next page, for the driver command "RFIDTIDData".
//
// Runs on the monitor's thread; its waits (100 ms between writes, 2000 ms per read) block
// that thread and go through the base's clock. No locks.
#pragma once

#include "CommunicationLayer/ProtocolInterface.h"

#include "OString.h"

#include <cstdint>
#include <string>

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

    const std::string& GetStoredReply() const { return m_reply; }

private:
    char m_formatPrefix = '^';
    char m_controlPrefix = '~';
    std::string m_reply;  // the last read-back answer, until the next page
};
