// ProtocolInterface_ZPL: print data with retries and the RFID read-back.
#include "ProtocolInterface_ZPL.h"

#include "CommandPrefixes.h"
#include "extmodel.h"

#include <algorithm>

namespace {
const char kReadBackCommand[] = "^HV";
const char kRfidCommandPrefix[] = "RFID";
const char kTagIdentifier[] = "TID";
}  // namespace

void* ProtocolInterface_ZPL::Create() {
    return static_cast<CommunicationLayer::ProtocolInterface*>(new ProtocolInterface_ZPL());
}

ProtocolInterface_ZPL::ProtocolInterface_ZPL() = default;
ProtocolInterface_ZPL::~ProtocolInterface_ZPL() = default;

bool ProtocolInterface_ZPL::Initialize(const PrinterInfo& info) {
    if (!ProtocolInterface::Initialize(info))
        return false;
    // The print module writes every command with the printer's prefixes: so is ^HV found.
    if (const extmodel* model = dynamic_cast<const extmodel*>(GetModel())) {
        m_formatPrefix = static_cast<char>(model->GetFormatPrefix());
        m_controlPrefix = static_cast<char>(model->GetControlPrefix());
    }
    return true;
}

std::string ProtocolInterface_ZPL::ApplyPrefixes(const std::string& text) const {
    return WithCommandPrefixes(text, m_formatPrefix, m_controlPrefix);
}

void ProtocolInterface_ZPL::OnStartPage() {
    m_reply.clear();
}

void ProtocolInterface_ZPL::OnEndPage() {}

bool ProtocolInterface_ZPL::WriteWithRetries(const char* data, uint32_t length, uint32_t& written) {
    written = 0;
    if (length == 0)
        return true;
    CommunicationLayer::Clock& clock = GetClock();
    // Each pass goes on from the first byte not yet taken: what the printer took is never
    // sent twice.
    for (uint32_t pass = 0; pass < kPasses; ++pass) {
        uint32_t passStart = clock.NowMs();
        uint32_t failures = 0;
        for (;;) {
            int32_t n = Write(data + written, length - written);
            if (n > 0) {
                written += static_cast<uint32_t>(n);
                if (written >= length)
                    return true;
                passStart = clock.NowMs();
                continue;
            }
            if (CheckState(kPortStateQuery) != 0)
                return false;
            if (clock.NowMs() - passStart >= kPassSilenceMs || ++failures >= kFailuresPerPass)
                break;
            clock.SleepMs(kRetryWaitMs);
        }
    }
    return false;
}

bool ProtocolInterface_ZPL::FindReadBackCommand(const char* data, uint32_t length,
                                                const std::string& command, std::string& header,
                                                uint32_t& count) {
    const std::string_view bytes(data, length);
    const size_t at = command.empty() ? std::string_view::npos : bytes.find(command);
    if (at == std::string_view::npos)
        return false;
    // The data's length ends the header as well as a zero in it.
    std::string_view rest = bytes.substr(at + command.size());
    rest = rest.substr(0, rest.find('\0'));
    size_t pairs = rest.find(",,", 1);
    if (pairs != std::string_view::npos)
        rest = rest.substr(pairs + 2);
    size_t colon = rest.find(':', 1);
    if (colon != std::string_view::npos)
        rest = rest.substr(0, colon + 1);
    header.assign(rest.data(), rest.size());
    size_t dash = rest.find('-', 1);
    if (dash != std::string_view::npos) {
        size_t end = rest.find(':', dash + 1);
        if (end != std::string_view::npos) {
            uint32_t value = 0;
            for (size_t i = dash + 1; i < end && rest[i] >= '0' && rest[i] <= '9'; ++i)
                value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(rest[i] - '0'),
                                           kReadBackBufferBytes);
            count = value;
        }
    }
    return true;
}

bool ProtocolInterface_ZPL::SendData(const void* data, uint32_t length, uint32_t& written) {
    written = 0;
    if (!data || length == 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (!WriteWithRetries(bytes, length, written))
        return false;
    std::string header;
    uint32_t count = kReadBackDefaultCount;
    if (!FindReadBackCommand(bytes, length, ApplyPrefixes(kReadBackCommand), header, count))
        return true;
    // The answer may come in pieces: gather it across the reads, within the buffer.
    const size_t wanted = std::min<size_t>(header.size() + count, kReadBackBufferBytes);
    std::string collected;
    char buffer[kReadBackBufferBytes];
    for (uint32_t i = 0; i < kReadBackReads; ++i) {
        uint32_t received = 0, flags = 0;
        const bool full = ReadBytes(buffer, static_cast<uint32_t>(wanted - collected.size()),
                                    kReadBackWaitMs, received, flags);
        collected.append(buffer, received);
        if (full || collected.size() >= wanted) {
            m_reply = collected;
            break;
        }
        if (flags & CommunicationLayer::ReadTimedOut)
            break;
    }
    return true;
}

uint32_t ProtocolInterface_ZPL::SendDriverCommand(const OString& command, const void* /*input*/,
                                                  uint32_t size, void* output) {
    if (command.Left(4) != OString::FromLatin1(kRfidCommandPrefix))
        return 0;
    if (m_reply.find(kTagIdentifier) == std::string::npos)
        return 0;
    const size_t colon = m_reply.find(':');
    const std::string tag = colon == std::string::npos ? m_reply : m_reply.substr(colon + 1);
    if (tag.empty() || !output)
        return 0;
    const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(tag.size()));
    std::copy(tag.data(), tag.data() + n, static_cast<char*>(output));
    return n;
}
