// SpoolerInterface: where a prtstream delivers its jobs, and the sinks of this framework:
// memory (tests), a file, raw TCP to a printer, and the Windows spooler in RAW mode.
//
// A job is StartDocument, WriteData (any number), EndDocument. A false answer ends the job as failed;
// the stream then reports failure from EndJob. Transact sends request bytes and, when asked,
// reads the reply (for query batches); only the memory and TCP sinks implement it. A reply
// that does not come is no failure of the exchange: Transact fails only when the printer
// cannot be reached or the request cannot be written.
// Sinks are used by one thread at a time (the stream's owner).
#pragma once

#include "OString.h"

#include <map>
#include <memory>
#include <string>

// Judges a query reply while it is read (the driver's status object stands behind it): told
// of each request, then asked after each read whether the reply is whole.
class PELLMAR_CORE_API ReplyJudge {
public:
    enum Verdict : int32_t { Undecided = 0, Complete = 1, Incomplete = 2 };
    virtual ~ReplyJudge() = default;
    virtual void BeforeRequest(const std::string& request) = 0;
    virtual Verdict Judge(const std::string& reply) = 0;
};

class PELLMAR_CORE_API SpoolerInterface {
public:
    virtual ~SpoolerInterface() = default;
    virtual bool StartDocument(const OString& jobName) = 0;
    virtual bool WriteData(const void* data, size_t length) = 0;  // all bytes or false
    virtual bool EndDocument() = 0;
    virtual void AbortDocument() {}
    // Sends request; when readReply, reads until endText has arrived (empty endText: until
    // the printer has been quiet for a moment after the reply's last byte) or timeoutMs
    // passed. answered: a complete reply is in reply (with readReply false: true); a reply
    // the judge still calls incomplete when the printer closes is none.
    // False only when the printer cannot be reached or the request cannot be written.
    virtual bool Transact(const std::string& request, const std::string& endText, bool readReply,
                          uint32_t timeoutMs, std::string& reply, bool& answered);
    // Whether Transact can answer queries at all.
    virtual bool CanTransact() const { return false; }
    // What ended the last Transact's reading: its end text, the judge's Complete, the quiet
    // line, the printer's close, the time limit, or a reply past its size. None: no reply
    // was read (a command, a failure before it, or a sink that does not read).
    enum class ReplyEnd { None, EndText, Judged, Quiet, Closed, TimedOut, Oversized };
    ReplyEnd GetReplyEnd() const { return m_replyEnd; }
    OString GetErrorText() const { return m_lastError; }
    // The size of the job StartDocument opened, when the caller knows it before writing it in
    // parts (for a failure's text, "after N of M bytes"). Sinks that do not tell ignore it.
    virtual void SetJobBytes(uint64_t /*bytes*/) {}
    // What the sink could not confirm of the job or command it took last (empty: nothing), as
    // a printer that kept the connection open and silent and never said it had the job.
    OString GetNoteText() const { return m_note; }
    // Who judges the replies of Transact (not owned; null: the end text or the quiet line
    // alone). Complete ends a reply, Incomplete reads on through quiet, Undecided leaves it
    // to the end text and the quiet line. Sinks that do not read ignore it.
    void SetReplyJudge(ReplyJudge* judge) { m_judge = judge; }
    // An event (a HANDLE, not owned; null: none) that, once set, ends a Transact at once
    // (false, nothing answered) and fails the ones after it. Sinks that do not wait ignore it.
    void SetCancelEvent(void* event) { m_cancelEvent = event; }
    void* GetCancelEvent() const { return m_cancelEvent; }

protected:
    OString m_lastError;
    OString m_note;
    ReplyJudge* m_judge = nullptr;
    void* m_cancelEvent = nullptr;
    ReplyEnd m_replyEnd = ReplyEnd::None;
};

// Keeps every finished job in memory; replies to Transact come from a table of canned
// replies keyed by the exact request bytes (a request without one gets no reply).
class PELLMAR_CORE_API MemorySpooler : public SpoolerInterface {
public:
    struct Job {
        OString Name;
        std::string Bytes;
        bool Finished = false;
    };
    bool StartDocument(const OString& jobName) override;
    bool WriteData(const void* data, size_t length) override;
    bool EndDocument() override;
    void AbortDocument() override;
    bool Transact(const std::string& request, const std::string& endText, bool readReply,
                  uint32_t timeoutMs, std::string& reply, bool& answered) override;
    bool CanTransact() const override { return true; }

    void SetReply(const std::string& request, const std::string& reply) {
        m_replies[request] = reply;
    }
    void FailNextWrites(bool fail) { m_failWrites = fail; }
    // Transact fails as for a printer that cannot be reached.
    void SetUnreachable(bool unreachable) { m_unreachable = unreachable; }
    const std::vector<Job>& Jobs() const { return m_jobs; }
    const std::vector<std::string>& Requests() const { return m_requests; }
    std::string AllBytes() const;  // every finished job's bytes, in order

private:
    std::vector<Job> m_jobs;
    std::vector<std::string> m_requests;
    std::map<std::string, std::string> m_replies;
    bool m_open = false;
    bool m_failWrites = false;
    bool m_unreachable = false;
};

// Appends (or, with append false, writes each job anew) to a file.
class PELLMAR_CORE_API FileSpooler : public SpoolerInterface {
public:
    explicit FileSpooler(const OString& path, bool append = true)
        : m_path(path), m_append(append) {}
    ~FileSpooler() override;
    bool StartDocument(const OString& jobName) override;
    bool WriteData(const void* data, size_t length) override;
    bool EndDocument() override;
    void AbortDocument() override;

private:
    OString m_path;
    bool m_append;
    void* m_file = nullptr;  // HANDLE while a job is open
};

// Raw TCP to a printer ("host" is a name or an IPv4/IPv6 address; port 9100 by default).
// Each job and each query is one connection. A job or a command is taken only when the
// printer read it whole and closed in order (or stayed open and silent past the close limit:
// the note then says it never confirmed); a printer that drops the connection before that,
// however early, fails it as a reset. Texts name an IPv6 address in brackets.
class PELLMAR_CORE_API TcpSpooler : public SpoolerInterface {
public:
    enum : uint16_t { kDefaultPort = 9100 };
    explicit TcpSpooler(const OString& host, uint16_t port = kDefaultPort,
                        uint32_t connectTimeoutMs = 5000);
    // "host" or "host:port" (IPv6 as "[addr]:port").
    static TcpSpooler* FromAddress(const OString& address);
    ~TcpSpooler() override;
    bool StartDocument(const OString& jobName) override;
    bool WriteData(const void* data, size_t length) override;
    bool EndDocument() override;
    void AbortDocument() override;
    bool Transact(const std::string& request, const std::string& endText, bool readReply,
                  uint32_t timeoutMs, std::string& reply, bool& answered) override;
    bool CanTransact() const override { return true; }

    // Quiet time after a reply's last byte that ends it without end text (default 500 ms;
    // a reply not yet begun waits for the caller's limit). A reply beyond
    // kMaxReplyBytes is dropped: no reply.
    enum : size_t { kMaxReplyBytes = 16u << 20 };
    void SetReplyIdleMs(uint32_t ms) { m_idleMs = ms; }
    void SetJobBytes(uint64_t bytes) override { m_jobBytes = bytes; }
    // Longest the printer may take no bytes of a job before it fails (default 5000 ms).
    void SetWriteTimeoutMs(uint32_t ms) { m_writeTimeoutMs = ms; }
    // "host:port", or "[host]:port" for an IPv6 address.
    OString AddressText() const;

    // A socket and what the verdict on it needs, taken while it can still be read.
    struct Connection;

private:
    bool Connect(Connection& c);
    // Sends all bytes; false with m_lastError naming the address when the printer stalls,
    // closes or fails.
    bool Send(Connection& c, const char* data, size_t length);
    // Ends a job or a command (quietMs: a command's wait for the close); false with
    // m_lastError when the printer did not take it.
    bool Finish(Connection& c, uint32_t quietMs);
    // m_lastError for a failed send or close: a reset names the bytes the printer is known
    // to have had.
    void SetFailure(const Connection& c, int error);
    OString m_host;
    uint16_t m_port;
    uint32_t m_connectTimeoutMs;
    uint32_t m_idleMs = 500;
    uint32_t m_writeTimeoutMs = 5000;
    std::unique_ptr<Connection> m_job;  // the open job's connection
    uint64_t m_jobBytes = 0;            // the job's announced size (0: not announced)
    uint64_t m_givenBytes = 0;          // bytes handed to WriteData in this job
};

// The Windows spooler in RAW mode (OpenPrinter, StartDocPrinter, WritePrinter).
class PELLMAR_CORE_API WindowsSpooler : public SpoolerInterface {
public:
    explicit WindowsSpooler(const OString& printerName) : m_printer(printerName) {}
    ~WindowsSpooler() override;
    bool StartDocument(const OString& jobName) override;
    bool WriteData(const void* data, size_t length) override;
    bool EndDocument() override;
    void AbortDocument() override;

private:
    void Close();
    OString m_printer;
    void* m_handle = nullptr;  // HANDLE of the open printer
    bool m_docStarted = false;
};
