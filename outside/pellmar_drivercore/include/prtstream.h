// prtstream: ordered byte output to one printer. Everything written between StartJob and
// EndJob is buffered and handed to the sink (SpoolerInterface) in order; the buffer is
// flushed to the sink when it grows past kFlushSize and at EndJob. A sink failure at any
// point marks the job failed, and EndJob answers false: no byte is dropped silently.
// Bytes written outside a job stay buffered and go out with the next job.
//
// Every byte passes through the virtual write_packet (subclasses add prefixes or escapes
// there); endl writes CR LF through the virtual write_endl. Texts: narrow texts are written
// as their bytes; wide texts (wchar_t, OString) as UTF-8.
// While a cache is open (CacheStart .. CacheStop), bytes go to the cache instead of the job.
//
// Query batch (printer queries over a two-way sink):
//   h = QueryStart(name); QueryRequest(req, endText) or QueryRequestWriteOnly(req); then the
//   request's bytes through the usual writers; more requests; QueryEnd();
//   QueryExecute(name, h, window, showProgress) sends the requests in order and collects the
//   replies; QueryResponseString(req, bytes) gives each reply.
// One stream is used by one thread at a time.
#pragma once

#include "OString.h"

#include <windows.h>

#include <string>

class PrinterModel;
class SpoolerInterface;
class OEventLog;

// A cache action handed to the framework's cache engine (kind 16-bit, value 32-bit).
struct CacheActionRecord {
    uint16_t Kind;
    uint32_t Value;
};

class PELLMAR_CORE_API prtstream {
public:
    enum : size_t { kFlushSize = 64 * 1024 };

    prtstream();
    virtual ~prtstream();
    prtstream(const prtstream&) = delete;
    prtstream& operator=(const prtstream&) = delete;

    // The sink (not owned; null: no delivery, EndJob fails if there is anything to send).
    void Init(SpoolerInterface* spooler);
    SpoolerInterface* GetSpooler() const { return m_spooler; }
    void SetModel(PrinterModel* model) { m_model = model; }
    PrinterModel* GetModel() const { return m_model; }
    void SetEventLog(OEventLog* log) { m_eventLog = log; }
    OEventLog* GetEventLog() const { return m_eventLog; }

    // Opens a job (a job already open is ended first). flags are reserved (pass 0).
    virtual bool StartJob(const OString& name, uint32_t flags = 0);
    // Delivers what is buffered and closes the job; false when any part failed.
    virtual bool EndJob();
    // Drops the job's buffered bytes and aborts the sink's document.
    virtual void AbortJob();
    bool IsJobOpen() const { return m_jobOpen; }
    bool HasJobFailed() const { return m_jobFailed; }

    // --- the virtual output path ----------------------------------------------------
    virtual void write_packet(const void* data, size_t length);
    virtual void CacheStart();
    bool IsCaching() const { return m_caching; }
    virtual void CacheStop();
    virtual ByteBuffer GetCachedMemory() const;
    virtual void write_endl();

    // --- writers ----------------------------------------------------------------------
    void write(const void* bytes, size_t length) { write_packet(bytes, length); }
    void write_raw(const void* bytes, size_t length) { write_packet(bytes, length); }
    void write_hex(const void* bytes, size_t length);  // upper-case, two digits per byte
    void WriteBYTE(uint8_t byte) { write_packet(&byte, 1); }

    prtstream& operator<<(char ch) {
        write_packet(&ch, 1);
        return *this;
    }
    prtstream& operator<<(signed char ch) {
        write_packet(&ch, 1);
        return *this;
    }
    prtstream& operator<<(unsigned char ch) {
        write_packet(&ch, 1);
        return *this;
    }
    prtstream& operator<<(wchar_t ch);
    prtstream& operator<<(const char* text);
    prtstream& operator<<(const std::string& text) {
        write_packet(text.data(), text.size());
        return *this;
    }
    prtstream& operator<<(const wchar_t* text);
    prtstream& operator<<(const OString& text);
    prtstream& operator<<(short value) { return WriteNumber(value); }
    prtstream& operator<<(unsigned short value) { return WriteUnsigned(value); }
    prtstream& operator<<(int value) { return WriteNumber(value); }
    prtstream& operator<<(unsigned int value) { return WriteUnsigned(value); }
    prtstream& operator<<(long value) { return WriteNumber(value); }
    prtstream& operator<<(unsigned long value) { return WriteUnsigned(value); }
    prtstream& operator<<(long long value) { return WriteNumber(value); }
    prtstream& operator<<(unsigned long long value) { return WriteUnsigned(value); }
    prtstream& operator<<(prtstream& (*manipulator)(prtstream&)) { return manipulator(*this); }

    // --- framework services used by drivers -----------------------------------------------
    // The framework's own configuration commands before an action; none in this framework.
    virtual bool SendConfiguration();
    virtual void CacheAction(const CacheActionRecord& action);
    const std::vector<CacheActionRecord>& GetCacheActions() const { return m_cacheActions; }
    // Vertical position of the page in dots as the printer takes it (unchanged here).
    virtual int32_t TranslateVerticalPositionDots(int32_t y) const { return y; }
    // Texts to print for a batch count or copy count (plain decimal here).
    virtual OString Tag_BatchCount(int32_t count) const;
    virtual OString Tag_Copies(int32_t count) const;

    // --- query batch ------------------------------------------------------------------------
    // Opens a batch; answers its handle (> 0). A batch already open is discarded.
    int QueryStart(const OString& name);
    // Starts a request whose reply ends with endText (empty: ends when the printer has been
    // quiet for a moment after the request).
    bool QueryRequest(const OString& requestName, const OString& endText);
    bool QueryRequestWriteOnly(const OString& requestName);
    bool QueryEnd();
    // Sends the batch and reads the replies (window and showProgress are for a progress
    // display, which this framework does not show). False when the handle is not the last
    // batch's, there is no sink, or the printer cannot be reached or written to; a reply that
    // does not arrive within the time limit is missing (QueryResponseString false).
    bool QueryExecute(const OString& name, int handle, HWND window, bool showProgress);
    bool QueryExecuteSilently(uint32_t timeoutMs);
    // The reply of a request of the last executed batch; false when it has none.
    bool QueryResponseString(const OString& requestName, std::string& bytes) const;
    bool QueryResponseString(const OString& requestName, OString& text) const;  // Latin-1
    void SetQueryTimeout(uint32_t ms) { m_queryTimeoutMs = ms; }

    // Bytes handed to the sink since construction (for diagnostics).
    uint64_t GetBytesDelivered() const { return m_bytesDelivered; }

private:
    template <class T>
    prtstream& WriteNumber(T value) {
        return WriteSigned(static_cast<long long>(value));
    }
    prtstream& WriteSigned(long long value);
    prtstream& WriteUnsigned(unsigned long long value);
    bool Flush();
    bool RunBatch(uint32_t timeoutMs);

    struct QueryRequestEntry {
        OString Name;
        std::string EndText;
        bool WriteOnly;
        std::string Bytes;
    };

    SpoolerInterface* m_spooler = nullptr;
    PrinterModel* m_model = nullptr;
    OEventLog* m_eventLog = nullptr;
    OString m_jobName;
    bool m_jobOpen = false;
    bool m_docStarted = false;  // the sink's StartDoc ran for this job
    bool m_jobFailed = false;
    std::string m_buffer;  // job bytes not yet delivered
    bool m_caching = false;
    ByteBuffer m_cache;
    std::vector<CacheActionRecord> m_cacheActions;
    // query batch state
    int m_batchHandle = 0;
    int m_nextHandle = 1;
    bool m_batchOpen = false;   // between QueryStart and QueryEnd: writes go to requests
    bool m_batchReady = false;  // QueryEnd ran
    OString m_batchName;
    std::vector<QueryRequestEntry> m_requests;
    std::vector<std::pair<OString, std::string>> m_replies;
    uint32_t m_queryTimeoutMs = 10000;
    uint64_t m_bytesDelivered = 0;
};

// End of line on a prtstream: CR LF through write_endl.
PELLMAR_CORE_API prtstream& endl(prtstream& stream);
