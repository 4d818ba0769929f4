// CommunicationInterface_ZPL: status queries, reply completeness and reply parsing. Every
// parser reads printer bytes through At(), which answers 0 outside the reply.
#include "CommunicationInterface_ZPL.h"

#include "CommandPrefixes.h"
#include "PrinterQuery.h"
#include "StatusCodes.h"
#include "extmodel.h"

#include "RegEx.h"

#include <algorithm>
#include <iterator>

using CommunicationLayer::QueryCommand;
using CommunicationLayer::QueryResponse;
using CommunicationLayer::StatusResponse;
using namespace StatusCode;

namespace {
const char kSTX = 0x02;
const char kETX = 0x03;
const wchar_t kFeatures[] = L"Features";

const char kHostStatusQuery[] = "~HS";
const char kEscLabelStatusQuery[] = "~H(SEA,E ~H(SPA,P ~H(SMA,S ~H(QWN";
const char kLanguageSetting[] = "! U1 setvar \"device.languages\" \"zpl\"\r\n";
const char kExtendedStatusQuery[] = "~HQES";
// The getvar text is 41 characters; the 42nd byte of its array is the terminating zero.
const char kOdometerQuery[] = "! U1 getvar \"odometer.total_label_count\" ";
static_assert(sizeof(kLanguageSetting) - 1 == 38, "the language setting is 38 bytes");
static_assert(sizeof(kOdometerQuery) - 1 == 41, "the getvar text is 41 bytes");
const char kHostListingQuery[] = "^XA^HH^XZ";
const wchar_t kOdometerCount[] = L"\"\\d+\"";
const wchar_t kOdometerUnknown[] = L"\"?\"";
const char kCoverOpen[] = "CoverOpen";

// ~HS positions, from each string's STX.
const size_t kS1PaperOut = 5;
const size_t kS1Pause = 7;
const size_t kS1BufferFull = 18;
const size_t kS1PartialFormat = 22;
const size_t kS1CorruptRam = 28;
const size_t kS1UnderTemperature = 30;
const size_t kS1OverTemperature = 32;
const size_t kS2HeadUp = 7;
const size_t kS2RibbonOut = 9;
const size_t kS2ThermalTransfer = 11;
const size_t kS2LabelWaiting = 17;
const size_t kS2LabelsRemaining = 19;
const size_t kLabelsRemainingDigits = 8;

// ESC/Label fields.
const char kEscError[] = "^S(SEA,E,";
const char kEscPaper[] = "^S(SPA,P,";
const char kEscMechanism[] = "^S(SMA,S,";
const char kEscWarningKey[] = "WN";
const char kEscWarning[] = "WN,";
const size_t kEscFieldBytes = 9;  // the keys above
const size_t kEscMinReply = 15;
const size_t kEscFieldMargin = 10;   // a field starts before L - 10
const size_t kEscWarningMargin = 5;  // "WN," starts before L - 5

struct EscPair {
    const char* pair;
    uint32_t code;
};
const EscPair kEscErrors[] = {
    {"CF", EscCutterError},  {"CS", EscCutterError},    {"CI", EscPaperFault},
    {"CM", EscPaperFault},   {"CO", StatusCoverOpen},   {"FE", EscFatalError},
    {"IE", EscPaperFault},   {"LT", EscMediaError},     {"MF", EscMediaError},
    {"MN", EscMediaError},   {"NI", EscMechanismError}, {"SE", StatusPaperOut},
    {"SR", StatusPaperOut},  {"SJ", EscPaperJam},       {"SS", EscServiceError},
    {"ST", EscServiceError},
};
const EscPair kEscMechanisms[] = {
    {"ER", EscMechanismError},    {"WT", EscMechanismError},  {"FC", EscMechanismError},
    {"CL", EscMechanismError},    {"UP", EscMechanismError},  {"SP", EscMechanismStopped},
    {"PR", EscMechanismPrinting}, {"PS", EscMechanismPaused}, {"OF", EscMechanismOff},
};

// ~HQES: the flag, a blank and two 8-digit hexadecimal groups.
const size_t kHqesFieldBytes = 19;
const uint32_t kHqesErrorBits[] = {
    StatusPaperOut,           StatusRibbonOut,          StatusHeadOpen,
    StatusCutterFault,        StatusHeadTooHot,         StatusMotorTooHot,
    StatusBadHeadElement,     StatusHeadDetectionError, StatusInvalidFirmwareConfig,
    StatusHeadThermistorOpen,
};
const uint32_t kHqesWarningBits[] = {WarningCalibrateMedia, WarningCleanHead, WarningReplaceHead,
                                     WarningMediaNearEnd};

const char kNonResetCounter[] = "NONRESET CNTR";
const char kLabelsUnit[] = "LABELS";

// Parallel port state bits of CheckState.
const uint32_t kParallelQueryReset = 2;
const uint32_t kParallelQueryState = 0x30001;
const uint32_t kParallelBitOffline = 0x1;
const uint32_t kParallelBitPaperOut = 0x20000;
const uint32_t kParallelBitError = 0x10000;

char At(std::string_view s, size_t i) {
    return i < s.size() ? s[i] : 0;
}
bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsSpace(char c) {
    return IsBlank(c) || c == '\r' || c == '\n';
}

const EscPair* FindPair(const EscPair* begin, const EscPair* end, char a, char b) {
    for (const EscPair* p = begin; p != end; ++p)
        if (p->pair[0] == a && p->pair[1] == b)
            return p;
    return nullptr;
}

// The ~HQES field after word: the word and its blanks skipped, then a ":" and its blanks
// (printers write "ERRORS:"), then at most 19 characters.
std::string_view HqesField(std::string_view text, std::string_view word, size_t from) {
    size_t pos = text.find(word, from);
    if (pos == std::string_view::npos)
        return {};
    pos += word.size();
    while (IsBlank(At(text, pos)))
        ++pos;
    if (At(text, pos) == ':')
        for (++pos; IsBlank(At(text, pos));)
            ++pos;
    return text.substr(std::min(pos, text.size()), kHqesFieldBytes);
}

// The second hexadecimal group of a field "1 xxxxxxxx yyyyyyyy"; false for none.
bool HqesBits(std::string_view field, uint32_t& bits) {
    if (field.empty() || field[0] == '0' || field.size() < 2)
        return false;
    std::string_view rest = field.substr(2);
    std::string_view groups[3];
    size_t count = 0;
    for (size_t i = 0; i < rest.size();) {
        while (i < rest.size() && IsSpace(rest[i]))
            ++i;
        size_t start = i;
        while (i < rest.size() && !IsSpace(rest[i]))
            ++i;
        if (i > start) {
            if (count == 2)
                return false;
            groups[count++] = rest.substr(start, i - start);
        }
    }
    if (count != 2 || groups[1].size() > 8)
        return false;
    bits = 0;
    for (char c : groups[1]) {
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
        if (v < 0)
            return false;
        bits = bits << 4 | static_cast<uint32_t>(v);
    }
    return true;
}

void AddBits(uint32_t bits, const uint32_t* codes, size_t count, StatusResponse& status) {
    for (size_t i = 0; i < count; ++i)
        if (bits & (1u << i))
            status.AddStatus(codes[i]);
}

// Where the first STX ... ETX frame of s ends (one past the ETX), or 0 while it is open.
size_t CompleteFrameEnd(std::string_view s) {
    size_t stx = s.find(kSTX);
    if (stx == std::string_view::npos)
        return 0;
    size_t etx = s.find(kETX, stx + 1);
    return etx == std::string_view::npos ? 0 : etx + 1;
}
}  // namespace

void* CommunicationInterface_ZPL::Create() {
    return static_cast<CommunicationLayer::CommunicationInterface*>(
        new CommunicationInterface_ZPL());
}

CommunicationInterface_ZPL::CommunicationInterface_ZPL() : m_labelWaitingCode(StatusLabelWaiting) {}
CommunicationInterface_ZPL::~CommunicationInterface_ZPL() = default;

extmodel* CommunicationInterface_ZPL::Model() const {
    return dynamic_cast<extmodel*>(GetModel());
}

bool CommunicationInterface_ZPL::Initialize(const PrinterInfo& info) {
    if (!CommunicationInterface::Initialize(info) || !Model())
        return false;
    const extmodel& model = *Model();
    m_escLabel = model.GetPropertyBool(kFeatures, L"~Language.ESCLabel", false);
    m_korrandZpl = model.GetPropertyBool(kFeatures, L"~Language.KorrandZPL", false);
    m_gzpl = model.GetPropertyBool(kFeatures, L"~Language.GZPL", false);
    m_nativeZpl = model.IsNativeZPL();
    m_hasTotalCount = model.HasStatusTotalCount();
    m_extendedStatusSupported = model.GetPropertyBool(kFeatures, L"~Command.HQ", false);
    m_odometerSupported =
        model.GetPropertyBool(kFeatures, L"~Command.SGD.odometer.total_label_count", false);
    m_xmlStatus = false;
    if (!model.IsConnectorDriver()) {
        m_counterMethod = CounterNone;
        m_extendedStatusOff = true;
    } else if (m_hasTotalCount) {
        m_counterMethod = m_odometerSupported ? CounterGetvar : CounterHostListing;
    }
    m_labelWaitingCode = model.GetLabelWaitingStatus() == OString::FromLatin1(kCoverOpen)
                             ? StatusCoverOpen
                             : StatusLabelWaiting;
    m_initializeLanguage = model.GetPropertyBool(kFeatures, L"~Language.Initialize", false);
    RefreshPrefixes();
    return true;
}

void CommunicationInterface_ZPL::RefreshPrefixes() {
    if (const extmodel* model = Model()) {
        m_formatPrefix = static_cast<char>(model->GetFormatPrefix());
        m_controlPrefix = static_cast<char>(model->GetControlPrefix());
    }
}

std::string CommunicationInterface_ZPL::ApplyInstructionPrefixes(const std::string& text) const {
    return WithCommandPrefixes(text, m_formatPrefix, m_controlPrefix);
}

void CommunicationInterface_ZPL::GetStatusQuery(QueryCommand& command) {
    RefreshPrefixes();
    command.Command = OString::FromLatin1(
        ApplyInstructionPrefixes(m_escLabel ? kEscLabelStatusQuery : kHostStatusQuery));
}

bool CommunicationInterface_ZPL::WriteAll(const std::string& bytes) {
    const uint32_t start = GetClock().NowMs();
    size_t done = 0;
    while (done < bytes.size()) {
        int32_t n = Write(bytes.data() + done, static_cast<uint32_t>(bytes.size() - done));
        if (n < 0)
            return false;
        if (n == 0) {
            if (GetClock().NowMs() - start >= kReplyWaitMs)
                return false;
            GetClock().SleepMs(kSettleMs);
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void CommunicationInterface_ZPL::WriteLanguageSetting() {
    if (m_nativeZpl && m_initializeLanguage)
        WriteAll(kLanguageSetting);
}

void CommunicationInterface_ZPL::OnPreStatus() {
    WriteLanguageSetting();
}

void CommunicationInterface_ZPL::OnPreQuery(const QueryCommand& command) {
    RefreshPrefixes();
    WriteLanguageSetting();
    m_queryKind = Classify(command.Command.ToLatin1());
}

int32_t CommunicationInterface_ZPL::Classify(const std::string& command) const {
    auto is = [&](const char* text) { return command == ApplyInstructionPrefixes(text); };
    if (is("~HI"))
        return KindFramed;
    if (is("~HS"))
        return KindHostStatus;
    if (is("~HM"))
        return KindFramed;
    const std::string hw = std::string(1, m_formatPrefix) + "HW";
    const std::string xaHw = std::string(1, m_formatPrefix) + "XA" + hw;
    if (is("^XA^HW^XZ") ||
        (command.size() > 4 && ((command[0] == kSTX && command.compare(1, hw.size(), hw) == 0) ||
                                command.compare(0, xaHw.size(), xaHw) == 0)))
        return KindFramed;
    if (is("^XA^HH^XZ") || is("~HB"))
        return KindFramed;
    if (is("^XA^HZa^XZ") || is("^XA^HZf^XZ") || is("^XA^HZl^XZ") || is("^XA^HZr^XZ"))
        return KindPersonality;
    if (is("~H(IMM,I"))
        return KindEscInkModel;
    for (const char* set : kEscLabelMediaQueries)
        if (is(set))
            return KindEscMedia;
    for (const char* upload : {"HG", "HY", "HF"})
        if (command.size() > 4 && command[0] == kSTX && command[1] == m_formatPrefix &&
            command.compare(2, 2, upload) == 0)
            return KindUpload;
    return KindOther;
}

int32_t CommunicationInterface_ZPL::IsResponseComplete(const QueryResponse& reply) {
    return IsResponseComplete(std::string_view(reply.Bytes));
}

int32_t CommunicationInterface_ZPL::IsResponseComplete(std::string_view r) const {
    using CommunicationLayer::ResponseComplete;
    using CommunicationLayer::ResponseIncomplete;
    using CommunicationLayer::ResponseUndecided;
    auto answer = [](bool whole) { return whole ? ResponseComplete : ResponseIncomplete; };
    switch (m_queryKind) {
    case KindFramed:
        if (EndsWith(r, "\x03") || EndsWith(r, "\x03\r\n"))
            return ResponseComplete;
        if (m_gzpl)
            return answer(EndsWith(r, "\x03\r\n\r\n"));
        return m_korrandZpl ? ResponseUndecided : ResponseIncomplete;
    case KindHostStatus: {
        size_t etx = 0;
        for (char c : r)
            etx += c == kETX;
        return answer(etx == 3);
    }
    case KindPersonality:
        return answer(EndsWith(r, "</PRINTER-PERSONALITY>\r\n"));
    case KindEscMedia:
        if (r.substr(0, 10) != std::string_view("\x02^S(CLM,D,", 10))
            return ResponseIncomplete;
        return answer(EndsWith(r, "^S(CWR,P,N\x03\r\n") || EndsWith(r, "^S(CWR,P,Y\x03\r\n"));
    case KindEscInkModel:
        if (r.substr(0, 9) != std::string_view("\x02^S(IMM,I", 9))
            return ResponseIncomplete;
        return answer(EndsWith(r, "\x03\r\n"));
    case KindUpload:
        return answer(IsUploadWhole(r));
    default:
        return ResponseUndecided;
    }
}

bool CommunicationInterface_ZPL::IsUploadWhole(std::string_view r) const {
    // A graphic comes back as a download whose header announces its byte count (two hex
    // digits a byte): whole once that much data and the closing ETX are in. Anything else
    // read back is framed by STX .. ETX.
    const bool framed = EndsWith(r, "\x03") || EndsWith(r, "\x03\r\n");
    std::string_view body = r.substr(0, 1) == "\x02" ? r.substr(1) : r;
    if (body.size() < 3 || body[0] != m_controlPrefix || body.substr(1, 2) != "DG")
        return framed;
    // ~DG name , total , per row , data
    const size_t nameEnd = body.find(',');
    const size_t totalEnd =
        nameEnd == std::string_view::npos ? nameEnd : body.find(',', nameEnd + 1);
    const size_t rowEnd =
        totalEnd == std::string_view::npos ? totalEnd : body.find(',', totalEnd + 1);
    if (rowEnd == std::string_view::npos)
        return false;  // the header itself is still coming
    uint64_t total = 0;
    const std::string_view digits = body.substr(nameEnd + 1, totalEnd - nameEnd - 1);
    // A download header without a count is no graphic: never whole.
    if (digits.empty() || digits.size() > kMaxUploadDigits)
        return false;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        total = total * 10 + static_cast<uint64_t>(c - '0');
    }
    const std::string_view data = body.substr(rowEnd + 1);
    return data.size() > 2 * total && data.find('\x03', 2 * total) != std::string_view::npos;
}

uint32_t CommunicationInterface_ZPL::ParseStatusResponse(const QueryResponse& reply,
                                                         StatusResponse& status) {
    return m_escLabel ? ParseEscLabelStatus(reply.Bytes, status)
                      : ParseHostStatus(reply.Bytes, status);
}

uint32_t CommunicationInterface_ZPL::ParseHostStatus(std::string_view r, StatusResponse& status) {
    const size_t s1 = r.find(kSTX);
    if (s1 == std::string_view::npos || r.size() - s1 < kHostStatusMinBytes)
        return 0;
    const size_t s2 = s1 + kHostStatusStringBytes;
    const size_t s3 = s2 + kHostStatusStringBytes;
    if (At(r, s2) == kSTX && At(r, s3) == kSTX) {
        status.SetStatus(StatusReady);
        int32_t labels = 0;
        for (size_t i = 0; i < kLabelsRemainingDigits; ++i) {
            char c = At(r, s2 + kS2LabelsRemaining + i);
            if (c < '0' || c > '9')
                break;
            labels = labels * 10 + (c - '0');
        }
        status.SetLabelsRemaining(labels);
        if (At(r, s1 + kS1Pause) == '1')
            status.SetStatus(StatusPaused);
        else if (At(r, s1 + kS1PartialFormat) != '0' || labels > 0)
            status.SetStatus(StatusBusy);
        if (At(r, s2 + kS2LabelWaiting) != '0')
            status.AddStatus(m_labelWaitingCode);
        const struct {
            size_t at;
            uint32_t code;
        } flags[] = {
            {s1 + kS1PaperOut, StatusPaperOut},
            {s1 + kS1BufferFull, StatusBufferFull},
            {s1 + kS1CorruptRam, StatusCorruptRam},
            {s1 + kS1UnderTemperature, StatusHeadTooCold},
            {s1 + kS1OverTemperature, StatusHeadTooHot},
            {s2 + kS2HeadUp, StatusHeadOpen},
        };
        for (const auto& f : flags)
            if (At(r, f.at) == '1')
                status.AddStatus(f.code);
        if (At(r, s2 + kS2ThermalTransfer) == '1' && At(r, s2 + kS2RibbonOut) == '1')
            status.AddStatus(StatusRibbonOut);
    }
    QueryExtendedStatus(status);
    QueryTotalLabelCount(status);
    return static_cast<uint32_t>(r.size());
}

uint32_t CommunicationInterface_ZPL::ParseEscLabelStatus(std::string_view r,
                                                         StatusResponse& status) const {
    const size_t npos = std::string_view::npos;
    if (r.size() < kEscMinReply || !EndsWith(r, "\x03\r\n"))
        return 0;
    const size_t error = r.find(kEscError);
    const size_t paper = error == npos ? npos : r.find(kEscPaper, error + kEscFieldBytes);
    const size_t mechanism = paper == npos ? npos : r.find(kEscMechanism, paper + kEscFieldBytes);
    if (mechanism == npos || r.find(kEscWarningKey, mechanism + kEscFieldBytes) == npos)
        return 0;
    const size_t length = r.size();
    const size_t limit = length - kEscFieldMargin;
    status.SetStatus(StatusReady);
    bool anyError = false;
    bool skipPaper = false;
    if (error < limit) {
        const EscPair* e =
            FindPair(std::begin(kEscErrors), std::end(kEscErrors), At(r, error + kEscFieldBytes),
                     At(r, error + kEscFieldBytes + 1));
        if (e) {
            status.AddStatus(e->code);
            anyError = true;
            skipPaper = e->code == StatusCoverOpen;
        }
    }
    if (!skipPaper && paper < limit && At(r, paper + kEscFieldBytes) == 'T') {
        status.AddStatus(StatusPaperOut);
        anyError = true;
    }
    if (mechanism < limit) {
        const EscPair* m =
            FindPair(std::begin(kEscMechanisms), std::end(kEscMechanisms),
                     At(r, mechanism + kEscFieldBytes), At(r, mechanism + kEscFieldBytes + 1));
        if (m) {
            status.AddStatus(m->code);
            return static_cast<uint32_t>(length);
        }
    }
    if (!anyError) {
        const size_t warning = r.find(kEscWarning);
        const bool inkLow = warning != npos && warning < length - kEscWarningMargin &&
                            At(r, warning + 3) == 'I' && At(r, warning + 5) == '1';
        status.AddStatus(inkLow ? EscWarningInkLow : EscWarningOther);
    }
    return static_cast<uint32_t>(length);
}

bool CommunicationInterface_ZPL::GetParallelPortStatus(StatusResponse& status) {
    if (!IsPortParallel())
        return false;
    CheckState(kParallelQueryReset);  // its answer means nothing here
    const uint32_t state = CheckState(kParallelQueryState);
    status.SetStatus(state & kParallelBitOffline    ? ParallelOffline
                     : state & kParallelBitPaperOut ? ParallelPaperOut
                     : state & kParallelBitError    ? ParallelError
                                                    : StatusReady);
    return true;
}

// --- extended status ----------------------------------------------------------------------

void CommunicationInterface_ZPL::QueryExtendedStatus(StatusResponse& status) {
    if (!m_extendedStatusSupported || m_extendedStatusOff)
        return;
    if (!WriteAll(ApplyInstructionPrefixes(kExtendedStatusQuery)))
        return;
    GetClock().SleepMs(kSettleMs);
    std::string buffer;
    const uint32_t start = GetClock().NowMs();
    char chunk[kHqesBufferBytes];
    while (buffer.size() < kHqesBufferBytes) {
        const uint32_t elapsed = GetClock().NowMs() - start;
        if (elapsed >= kReplyWaitMs) {
            AbandonReply();
            if (!m_extendedStatusAnswered)
                m_extendedStatusOff = true;
            return;
        }
        int32_t n = Read(chunk, static_cast<uint32_t>(kHqesBufferBytes - buffer.size()),
                         kReplyWaitMs - elapsed);
        if (n < 0)
            return;
        buffer.append(chunk, static_cast<size_t>(n));
        const size_t stx = buffer.find(kSTX);
        if (stx == std::string::npos)
            continue;
        if (At(buffer, stx + 1) == kETX)
            return;  // an empty frame: nothing to say this time
        for (size_t etx = buffer.find(kETX, stx + 1); etx != std::string::npos;
             etx = buffer.find(kETX, etx + 1)) {
            if (etx - stx + 1 > kHqesMinFrame) {
                const std::string_view frame(buffer.data() + stx, etx - stx + 1);
                m_extendedStatusAnswered = true;
                ParseHqesErrors(frame, status);
                ParseHqesWarnings(frame, status);
                return;
            }
        }
    }
    AbandonReply();  // a full buffer and still no frame
}

void CommunicationInterface_ZPL::ParseHqesErrors(std::string_view text, StatusResponse& status) {
    const size_t errors = text.find("ERRORS");
    if (errors == std::string_view::npos || text.find("WARNINGS", errors) == std::string_view::npos)
        return;
    uint32_t bits = 0;
    if (HqesBits(HqesField(text, "ERRORS", errors), bits))
        AddBits(bits, kHqesErrorBits, std::size(kHqesErrorBits), status);
}

void CommunicationInterface_ZPL::ParseHqesWarnings(std::string_view text, StatusResponse& status) {
    const size_t errors = text.find("ERRORS");
    const size_t warnings =
        errors == std::string_view::npos ? errors : text.find("WARNINGS", errors);
    if (warnings == std::string_view::npos)
        return;
    uint32_t bits = 0;
    if (HqesBits(HqesField(text, "WARNINGS", warnings), bits))
        AddBits(bits, kHqesWarningBits, std::size(kHqesWarningBits), status);
}

// --- total label count --------------------------------------------------------------------

void CommunicationInterface_ZPL::QueryTotalLabelCount(StatusResponse& status) {
    if (m_counterMethod == CounterGetvar) {
        if (WriteAll(kOdometerQuery)) {
            GetClock().SleepMs(kSettleMs);
            ReadOdometerReply(status);
        }
    } else if (m_counterMethod == CounterHostListing) {
        if (WriteAll(ApplyInstructionPrefixes(kHostListingQuery))) {
            GetClock().SleepMs(kSettleMs);
            ReadHostListing(status);
        }
    }
}

void CommunicationInterface_ZPL::ReadOdometerReply(StatusResponse& status) {
    std::string buffer;
    char chunk[kOdometerBufferBytes];
    const uint32_t start = GetClock().NowMs();
    size_t first = std::string::npos, second = std::string::npos;
    while (second == std::string::npos && buffer.size() < kOdometerBufferBytes) {
        const uint32_t elapsed = GetClock().NowMs() - start;
        if (elapsed >= kReplyWaitMs)
            break;
        int32_t n = Read(chunk, static_cast<uint32_t>(kOdometerBufferBytes - buffer.size()),
                         kReplyWaitMs - elapsed);
        if (n < 0)
            return;
        buffer.append(chunk, static_cast<size_t>(n));
        first = buffer.find('"');
        second = first == std::string::npos ? first : buffer.find('"', first + 1);
    }
    if (second == std::string::npos)
        AbandonReply();
    if (second != std::string::npos) {
        const OString quoted = OString::FromLatin1(buffer.substr(first, second - first + 1));
        if (RegEx::Match(quoted, kOdometerCount, 0)) {
            status.SetTotalLabelCount(
                OString::FromLatin1(buffer.substr(first + 1, second - first - 1)));
            m_counterAnswered = true;
            return;
        }
        if (!RegEx::Match(quoted, kOdometerUnknown, 0))
            return;
    }
    if (!m_counterAnswered)
        m_counterMethod = CounterHostListing;
}

void CommunicationInterface_ZPL::ReadHostListing(StatusResponse& status) {
    std::string buffer;
    std::string chunk(kHostListingBufferBytes, '\0');
    const uint32_t start = GetClock().NowMs();
    // The frame is looked for after every read, the one that fills the buffer too.
    for (;;) {
        if (buffer.size() >= kHostListingMinBytes) {
            if (size_t end = CompleteFrameEnd(buffer)) {
                if (ParseHostConfigCounter(std::string_view(buffer).substr(0, end), status))
                    m_counterAnswered = true;
                else if (!m_counterAnswered)
                    m_counterMethod = CounterNone;
                return;
            }
        }
        const uint32_t elapsed = GetClock().NowMs() - start;
        if (buffer.size() >= kHostListingBufferBytes || elapsed >= kReplyWaitMs)
            break;
        int32_t n = Read(&chunk[0], static_cast<uint32_t>(kHostListingBufferBytes - buffer.size()),
                         kReplyWaitMs - elapsed);
        if (n < 0)
            return;
        buffer.append(chunk.data(), static_cast<size_t>(n));
    }
    AbandonReply();
    if (!m_counterAnswered)
        m_counterMethod = CounterNone;
}

bool CommunicationInterface_ZPL::ParseHostConfigCounter(std::string_view text,
                                                        StatusResponse& status) {
    const std::string_view unit(kLabelsUnit);
    for (size_t at = text.find(kNonResetCounter); at != std::string_view::npos;
         at = text.find(kNonResetCounter, at + 1)) {
        size_t end = at;
        while (end > 0 && IsBlank(text[end - 1]))
            --end;
        if (end < unit.size() + 1 || text.substr(end - unit.size(), unit.size()) != unit ||
            !IsBlank(text[end - unit.size() - 1]))
            continue;
        size_t wordEnd = end - unit.size() - 1;
        while (wordEnd > 0 && IsBlank(text[wordEnd - 1]))
            --wordEnd;
        size_t wordStart = wordEnd;
        while (wordStart > 0 && !IsSpace(text[wordStart - 1]) && text[wordStart - 1] != kSTX)
            --wordStart;
        std::string number(text.substr(wordStart, wordEnd - wordStart));
        for (char drop : {',', '.', ' '}) {
            if (number.find(drop) != std::string::npos) {
                number.erase(std::remove(number.begin(), number.end(), drop), number.end());
                break;
            }
        }
        if (!number.empty()) {
            status.SetTotalLabelCount(OString::FromLatin1(number));
            return true;
        }
    }
    return false;
}
