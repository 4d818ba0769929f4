// ProtocolInterface_ZPL: print data with retries and the RFID read-back.
#include "ProtocolInterface_ZPL.h"

#include "CommandPrefixes.h"
#include "extmodel.h"

#include <algorithm>
#include <cctype>
#include <string_view>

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
    m_replies.clear();
}

namespace {
// The bank a reply's header names: its text up to the first space, "-" or ":".
std::string BankOf(const std::string& header) {
    const size_t end = header.find_first_of(" -:");
    std::string bank = header.substr(0, end);
    for (char& c : bank)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return bank;
}

const std::string kNoReply;
}  // namespace

const std::string& ProtocolInterface_ZPL::GetStoredReply() const {
    for (const std::string& reply : m_replies)
        if (BankOf(reply) == kTagIdentifier)
            return reply;
    for (const std::string& reply : m_replies)
        if (reply.find(kTagIdentifier) != std::string::npos)
            return reply;
    return m_replies.empty() ? kNoReply : m_replies.back();
}

void ProtocolInterface_ZPL::Keep(const std::string& reply) {
    const std::string bank = BankOf(reply);
    for (std::string& kept : m_replies)
        if (BankOf(kept) == bank) {
            kept = reply;
            return;
        }
    m_replies.push_back(reply);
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

std::vector<ProtocolInterface_ZPL::ReadBack>
ProtocolInterface_ZPL::FindReadBacks(const char* data, uint32_t length, char formatPrefix) {
    const std::string_view bytes(data, length);
    const std::string command = std::string(1, formatPrefix) + "HV";
    std::vector<ReadBack> found;
    for (size_t at = bytes.find(command); at != std::string_view::npos;
         at = bytes.find(command, at + command.size())) {
        // The field's own text: up to the next command (its end of field) or the data's end.
        std::string_view field = bytes.substr(at + command.size());
        field = field.substr(0, std::min(field.find(formatPrefix), field.find('\0')));
        const std::string text = command + std::string(field);
        ReadBack readBack;
        uint32_t count = kReadBackDefaultCount;
        FindReadBackCommand(text.data(), static_cast<uint32_t>(text.size()), command,
                            readBack.Header, count);
        readBack.Characters = count;
        // The read field of the same ^FN number: hexadecimal unless its format says ASCII or
        // EPC (^RFo,f,...; H when no format is given).
        size_t digits = 0;
        while (digits < field.size() && field[digits] >= '0' && field[digits] <= '9')
            ++digits;
        const std::string fn =
            std::string(1, formatPrefix) + "FN" + std::string(field.substr(0, digits));
        const std::string rf = std::string(1, formatPrefix) + "RF";
        for (size_t f = digits ? bytes.find(fn) : std::string_view::npos; f < at;
             f = bytes.find(fn, f + fn.size())) {
            const size_t after = f + fn.size();
            if (after < bytes.size() && bytes[after] >= '0' && bytes[after] <= '9')
                continue;
            const size_t rfAt = bytes.rfind(rf, f);
            if (rfAt == std::string_view::npos)
                continue;
            const size_t comma = bytes.find(',', rfAt);
            const char letter =
                comma != std::string_view::npos && comma + 1 < f ? bytes[comma + 1] : 'H';
            const bool hex = letter == 'H' || letter == 'h' || letter == ',';
            readBack.Characters = hex ? std::min<uint32_t>(count * 2, kReadBackBufferBytes) : count;
        }
        found.push_back(readBack);
    }
    return found;
}

bool ProtocolInterface_ZPL::SendData(const void* data, uint32_t length, uint32_t& written) {
    written = 0;
    if (!data || length == 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (!WriteWithRetries(bytes, length, written))
        return false;
    // Each reply whole, in the order the fields were written; a reply that does not come
    // whole, or under another header, ends the reading (its bank keeps what it had).
    char buffer[kReadBackBufferBytes];
    for (const ReadBack& readBack : FindReadBacks(bytes, length, m_formatPrefix)) {
        const size_t wanted =
            std::min<size_t>(readBack.Header.size() + readBack.Characters, kReadBackBufferBytes);
        std::string collected;
        bool whole = false;
        for (uint32_t i = 0; i < kReadBackReads && !whole; ++i) {
            uint32_t received = 0, flags = 0;
            const bool full = ReadBytes(buffer, static_cast<uint32_t>(wanted - collected.size()),
                                        kReadBackWaitMs, received, flags);
            collected.append(buffer, std::min<size_t>(received, wanted - collected.size()));
            whole = full || collected.size() >= wanted;
            if (!whole && (flags & CommunicationLayer::ReadTimedOut))
                break;
        }
        if (!whole || collected.compare(0, readBack.Header.size(), readBack.Header) != 0) {
            AbandonReply();  // the replies still owed would meet the next exchange
            break;
        }
        Keep(collected);
    }
    return true;
}

uint32_t ProtocolInterface_ZPL::SendDriverCommand(const OString& command, const void* /*input*/,
                                                  uint32_t size, void* output) {
    if (command.Left(4) != OString::FromLatin1(kRfidCommandPrefix))
        return 0;
    // "RFID<bank>Data" names a bank; any other RFID command asks for the TID.
    std::string bank = command.ToUtf8().substr(4);
    const size_t suffix = bank.size() >= 4 ? bank.size() - 4 : std::string::npos;
    bank = suffix != std::string::npos && bank.compare(suffix, 4, "Data") == 0 && suffix > 0
               ? bank.substr(0, suffix)
               : std::string(kTagIdentifier);
    for (char& c : bank)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string* reply = nullptr;
    for (const std::string& kept : m_replies)
        if (BankOf(kept) == bank)
            reply = &kept;
    for (const std::string& kept : m_replies)
        if (!reply && bank == kTagIdentifier && kept.find(kTagIdentifier) != std::string::npos)
            reply = &kept;
    if (!reply)
        return 0;
    const size_t colon = reply->find(':');
    const std::string tag = colon == std::string::npos ? *reply : reply->substr(colon + 1);
    if (tag.empty() || !output)
        return 0;
    const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(tag.size()));
    std::copy(tag.data(), tag.data() + n, static_cast<char*>(output));
    return n;
}
