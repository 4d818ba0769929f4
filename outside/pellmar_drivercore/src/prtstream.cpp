// prtstream: buffered ordered output to a sink, cache capture and the query batch.
#include "prtstream.h"

#include "SpoolerInterface.h"

namespace {
const char kEndOfLine[] = "\r\n";
const char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

prtstream& endl(prtstream& stream) {
    stream.write_endl();
    return stream;
}

prtstream::prtstream() = default;

prtstream::~prtstream() {
    if (m_jobOpen)
        EndJob();
}

void prtstream::Init(SpoolerInterface* spooler) {
    m_spooler = spooler;
}

bool prtstream::StartJob(const OString& name, uint32_t /*flags*/) {
    if (m_jobOpen)
        EndJob();
    m_jobName = name;
    m_jobOpen = true;
    m_docStarted = false;
    m_jobFailed = false;
    return m_spooler != nullptr;
}

bool prtstream::Flush() {
    if (m_buffer.empty() || m_jobFailed)
        return !m_jobFailed;
    if (!m_spooler) {
        m_jobFailed = true;
        return false;
    }
    if (!m_docStarted) {
        if (!m_spooler->StartDocument(m_jobName)) {
            m_jobFailed = true;
            return false;
        }
        m_docStarted = true;
    }
    if (!m_spooler->WriteData(m_buffer.data(), m_buffer.size())) {
        m_jobFailed = true;
        return false;
    }
    m_bytesDelivered += m_buffer.size();
    m_buffer.clear();
    return true;
}

bool prtstream::EndJob() {
    if (!m_jobOpen)
        return false;
    Flush();
    if (m_docStarted) {
        if (m_jobFailed) {
            m_spooler->AbortDocument();
        } else if (!m_spooler->EndDocument()) {
            m_jobFailed = true;
        }
    } else if (!m_spooler) {
        m_jobFailed = true;
    }
    // A failed job's bytes are not kept for the next job: the caller was told.
    m_buffer.clear();
    m_jobOpen = false;
    m_docStarted = false;
    return !m_jobFailed;
}

void prtstream::AbortJob() {
    if (m_docStarted && m_spooler)
        m_spooler->AbortDocument();
    m_buffer.clear();
    m_jobOpen = false;
    m_docStarted = false;
}

void prtstream::write_packet(const void* data, size_t length) {
    if (!length)
        return;
    const char* p = static_cast<const char*>(data);
    if (m_caching) {
        m_cache.insert(m_cache.end(), p, p + length);
        return;
    }
    if (m_batchOpen) {
        if (m_requests.empty())
            m_requests.push_back(QueryRequestEntry{OString(), std::string(), true, std::string()});
        m_requests.back().Bytes.append(p, length);
        return;
    }
    m_buffer.append(p, length);
    if (m_jobOpen && m_buffer.size() >= kFlushSize)
        Flush();
}

void prtstream::CacheStart() {
    m_cache.clear();
    m_caching = true;
}

void prtstream::CacheStop() {
    m_caching = false;
}
ByteBuffer prtstream::GetCachedMemory() const {
    return m_cache;
}
void prtstream::write_endl() {
    write_packet(kEndOfLine, 2);
}

void prtstream::write_hex(const void* bytes, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    std::string s;
    s.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        s += kHexDigits[p[i] >> 4];
        s += kHexDigits[p[i] & 15];
    }
    write_packet(s.data(), s.size());
}

prtstream& prtstream::operator<<(wchar_t ch) {
    return *this << OString(1, ch);
}

prtstream& prtstream::operator<<(const char* text) {
    if (text)
        write_packet(text, std::char_traits<char>::length(text));
    return *this;
}

prtstream& prtstream::operator<<(const wchar_t* text) {
    return *this << OString(text);
}

prtstream& prtstream::operator<<(const OString& text) {
    std::string bytes = text.ToUtf8();
    write_packet(bytes.data(), bytes.size());
    return *this;
}

prtstream& prtstream::WriteSigned(long long value) {
    std::string s = std::to_string(value);
    write_packet(s.data(), s.size());
    return *this;
}

prtstream& prtstream::WriteUnsigned(unsigned long long value) {
    std::string s = std::to_string(value);
    write_packet(s.data(), s.size());
    return *this;
}

bool prtstream::SendConfiguration() {
    return true;
}
void prtstream::CacheAction(const CacheActionRecord& action) {
    m_cacheActions.push_back(action);
}
OString prtstream::Tag_BatchCount(int32_t count) const {
    return OString::FromInt(count);
}
OString prtstream::Tag_Copies(int32_t count) const {
    return OString::FromInt(count);
}

int prtstream::QueryStart(const OString& name) {
    m_batchName = name;
    m_requests.clear();
    m_batchOpen = true;
    m_batchReady = false;
    m_batchHandle = m_nextHandle++;
    if (m_nextHandle <= 0)
        m_nextHandle = 1;
    return m_batchHandle;
}

bool prtstream::QueryRequest(const OString& requestName, const OString& endText) {
    if (!m_batchOpen)
        return false;
    m_requests.push_back(QueryRequestEntry{requestName, endText.ToLatin1(), false, std::string()});
    return true;
}

bool prtstream::QueryRequestWriteOnly(const OString& requestName) {
    if (!m_batchOpen)
        return false;
    m_requests.push_back(QueryRequestEntry{requestName, std::string(), true, std::string()});
    return true;
}

bool prtstream::QueryEnd() {
    if (!m_batchOpen)
        return false;
    m_batchOpen = false;
    m_batchReady = true;
    return true;
}

bool prtstream::RunBatch(uint32_t timeoutMs) {
    if (!m_batchReady || !m_spooler)
        return false;
    m_batchReady = false;
    m_replies.clear();
    // A reply that does not come leaves its request without one; only a printer that
    // cannot be reached or written to fails the batch.
    bool ok = true;
    for (const QueryRequestEntry& r : m_requests) {
        std::string reply;
        bool answered = false;
        if (!m_spooler->Transact(r.Bytes, r.EndText, !r.WriteOnly, timeoutMs, reply, answered)) {
            ok = false;
            break;
        }
        m_bytesDelivered += r.Bytes.size();
        if (!r.WriteOnly && answered)
            m_replies.emplace_back(r.Name, reply);
    }
    m_requests.clear();
    return ok;
}

bool prtstream::QueryExecute(const OString& /*name*/, int handle, HWND /*window*/,
                             bool /*showProgress*/) {
    if (handle != m_batchHandle)
        return false;
    return RunBatch(m_queryTimeoutMs);
}

bool prtstream::QueryExecuteSilently(uint32_t timeoutMs) {
    return RunBatch(timeoutMs);
}

bool prtstream::QueryResponseString(const OString& requestName, std::string& bytes) const {
    for (const auto& r : m_replies)
        if (r.first == requestName) {
            bytes = r.second;
            return true;
        }
    bytes.clear();
    return false;
}

bool prtstream::QueryResponseString(const OString& requestName, OString& text) const {
    std::string bytes;
    bool found = QueryResponseString(requestName, bytes);
    text = OString::FromLatin1(bytes);
    return found;
}
