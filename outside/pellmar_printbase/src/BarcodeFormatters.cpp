// Code 128, MaxiCode and UPC-E formatters of the printing base.
#include "BarcodeFormatters.h"

#include <cstring>

namespace {

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

const uint8_t kGS = 0x1D;
const char kMaxiHeader[] = "[)>\x1E"
                           "01\x1D";
const size_t kMaxiHeaderLength = sizeof(kMaxiHeader) - 1 + 2;  // and the two-digit year

std::string Padded(const std::string& text, size_t width, char pad, bool left) {
    if (text.size() >= width)
        return text.substr(0, width);
    const std::string fill(width - text.size(), pad);
    return left ? fill + text : text + fill;
}

}  // namespace

void FormatCode128::SetInvocation(Invocation which, const std::string& text) {
    m_invocations[which] = text;
}

const std::string& FormatCode128::GetInvocation(Invocation which) const {
    return m_invocations[which];
}

void FormatCode128::Clear() {
    m_startingCodeSet = 0;
    for (std::string& text : m_invocations)
        text.clear();
    m_rule = nullptr;
}

bool FormatCode128::Encode(const std::string& text, std::string& out) const {
    if (text.empty())
        return false;
    out.clear();
    uint32_t set = m_startingCodeSet ? m_startingCodeSet : static_cast<uint32_t>(CodeSetB);
    bool shifted = false;
    auto switchTo = [&](uint32_t to) {
        out += m_invocations[to == CodeSetA ? SwitchA : to == CodeSetB ? SwitchB : SwitchC];
        set = to;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        switch (b) {
        case kStartA:
        case kStartB:
        case kStartC:
            out += m_invocations[StartA + (b - kStartA)];
            set = CodeSetA + (b - kStartA) * 0x1000u;
            continue;
        case kCodeA:
            if (set == CodeSetA)
                out += m_invocations[FNC4InA];
            else
                switchTo(CodeSetA);
            continue;
        case kCodeB:
            if (set == CodeSetB)
                out += m_invocations[FNC4InB];
            else
                switchTo(CodeSetB);
            continue;
        case kCodeC:
            if (set != CodeSetC)
                switchTo(CodeSetC);
            continue;
        case kShift:
            out += m_invocations[Shift];
            shifted = set != CodeSetC;
            continue;
        case kFNC1:
            out += m_invocations[FNC1];
            continue;
        case kFNC2:
            out += m_invocations[FNC2];
            continue;
        case kFNC3:
            out += m_invocations[FNC3];
            continue;
        default:
            break;
        }
        if (set == CodeSetC) {
            if (IsDigit(b) && i + 1 < text.size() && IsDigit(static_cast<uint8_t>(text[i + 1]))) {
                out += text.substr(i, 2);
                ++i;
                continue;
            }
            switchTo(CodeSetB);
        }
        // Lower-case letters and the last punctuation exist in subset B only.
        if (set == CodeSetA && !shifted && b >= 96 && b < 128)
            switchTo(CodeSetB);
        const uint32_t effective =
            shifted ? (set == CodeSetA ? static_cast<uint32_t>(CodeSetB) : CodeSetA) : set;
        shifted = false;
        if (!m_rule) {
            out += static_cast<char>(b);
            continue;
        }
        std::string piece;
        if (!m_rule(effective, b, piece)) {
            switchTo(CodeSetA);
            piece.clear();
            if (!m_rule(CodeSetA, b, piece))
                continue;  // a rule that refuses subset A too: the character is left out
        }
        out += piece;
    }
    return true;
}

FormatMaxiCode::FormatMaxiCode(const std::string& data, int32_t mode) : m_mode(mode) {
    std::string* fields[] = {&m_postal, &m_country, &m_class};
    size_t start = 0;
    for (std::string* field : fields) {
        const size_t end = data.find(static_cast<char>(kGS), start);
        if (end == std::string::npos) {
            *field = data.substr(start);
            start = data.size();
            break;
        }
        *field = data.substr(start, end - start);
        start = end + 1;
    }
    const std::string message = start < data.size() ? data.substr(start) : std::string();
    if (message.size() >= kMaxiHeaderLength &&
        message.compare(0, sizeof(kMaxiHeader) - 1, kMaxiHeader) == 0) {
        m_header = message.substr(0, kMaxiHeaderLength);
        m_message = message.substr(kMaxiHeaderLength);
    } else {
        m_message = message;
    }
}

std::string FormatMaxiCode::Format(const char* format) const {
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (std::strncmp(p, "%cs", 3) == 0) {
            out += Padded(m_class, 3, '0', true);
            p += 2;
        } else if (std::strncmp(p, "%cc", 3) == 0) {
            out += Padded(m_country, 3, '0', true);
            p += 2;
        } else if (std::strncmp(p, "%sm", 3) == 0) {
            out += m_message;
            p += 2;
        } else if (p[1] == 'p') {
            out += m_mode == 2 ? Padded(m_postal, 9, '0', false) : Padded(m_postal, 6, ' ', false);
            ++p;
        } else if (p[1] == 'h') {
            out += m_header;
            ++p;
        } else if (p[1] == '%') {
            out += '%';
            ++p;
        }
    }
    return out;
}

bool UPCE_Expand(const char* upce, char* out, size_t size) {
    const size_t length = std::strlen(upce);
    for (size_t i = 0; i < length; ++i)
        if (!IsDigit(static_cast<uint8_t>(upce[i])))
            return false;
    char system = '0';
    const char* d = upce;
    if (length == 7 || length == 8) {
        system = upce[0];
        d = upce + 1;
    } else if (length != 6) {
        return false;
    }
    if (system != '0' && system != '1')
        return false;
    std::string a(1, system);
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        a += std::string{d[0], d[1], d[5], '0', '0', '0', '0', d[2], d[3], d[4]};
        break;
    case '3':
        a += std::string{d[0], d[1], d[2], '0', '0', '0', '0', '0', d[3], d[4]};
        break;
    case '4':
        a += std::string{d[0], d[1], d[2], d[3], '0', '0', '0', '0', '0', d[4]};
        break;
    default:
        a += std::string{d[0], d[1], d[2], d[3], d[4], '0', '0', '0', '0', d[5]};
        break;
    }
    if (length == 8)
        a += upce[7];
    if (a.size() + 1 > size)
        return false;
    std::memcpy(out, a.c_str(), a.size() + 1);
    return true;
}
