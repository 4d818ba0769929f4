// ConfigHostJobs: the port sink ConfigHost hands the UI object, so that it can say what each
// action sent. It passes every call on to the sink of the printer's own port and notes each
// job: its name, the bytes the port took, and whether it went out whole (else why not).
// Threads: jobs come from the stream's thread (the UI thread); queries may also come from the
// module's ink-model thread and pass straight through. The notes are kept under m_mutex.
#pragma once

#include "SpoolerInterface.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace confighost {

struct SentJob {
    std::wstring Name;
    size_t Bytes = 0;  // taken by the port
    bool Sent = false;
    std::wstring Failure;  // why not, when not sent
};

class JobRecorder : public SpoolerInterface {
public:
    // Takes the port's own sink.
    explicit JobRecorder(SpoolerInterface* port);

    bool StartDocument(const OString& jobName) override;
    bool WriteData(const void* data, size_t length) override;
    bool EndDocument() override;
    void AbortDocument() override;
    bool Transact(const std::string& request, const std::string& endText, bool readReply,
                  uint32_t timeoutMs, std::string& reply, bool& answered) override;
    bool CanTransact() const override;

    // The jobs finished or abandoned since the last call, in order.
    std::vector<SentJob> TakeJobs();

private:
    void Finish(bool sent, const std::wstring& failure);

    std::unique_ptr<SpoolerInterface> m_port;
    std::mutex m_mutex;  // guards everything below
    bool m_open = false;
    SentJob m_current;
    std::vector<SentJob> m_done;
};

}  // namespace confighost
