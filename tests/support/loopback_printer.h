// The test bed's one loopback TCP printer: a network printer on 127.0.0.1 (Winsock, one
// accept/serve thread, the newest connection served). It records what arrives (NUL bytes,
// the link checks, counted apart), answers queries with their replies (whole, or in pieces
// with pauses between them, as a gateway's packets split across reads), can answer the
// connect-mode probe as a gateway does, can stop reading, can close its side of the current
// connection (FIN) and notes when the peer closed its side. It counts the replies it has
// sent whole, so that a test can have the reply in the port's socket before the port's read
// starts its clock: a fake slowed by a busy machine then slows the test but never fails it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "poll.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackPrinter {
public:
    // receiveBuffer > 0 sets SO_RCVBUF of the accepted connections (small: fills up fast).
    explicit LoopbackPrinter(int receiveBuffer = 0);
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    int Port() const { return m_port; }
    // When the bytes received on a connection end with query, reply is sent back. Set
    // replaces every query the printer answered so far; Add adds one (the first added that
    // matches answers).
    void SetReply(const std::string& query, const std::string& reply);
    void AddReply(const std::string& query, const std::string& reply);
    // The reply goes out piece by piece, with pauseMs between two pieces.
    void SetReplyInPieces(const std::string& query, const std::vector<std::string>& pieces,
                          DWORD pauseMs);
    // Whether a peer has closed its side of a connection (or it broke).
    bool PeerClosed() const { return m_peerClosed; }
    // The probe 1D 49 04 is answered with 5F xx xx xx 10 xx, as by a gateway.
    void SetAnswerGatewayProbe(bool answer) { m_answerProbe = answer; }
    // How long after the fake last saw its connection with nothing to read the last probe's
    // answer went out: the probe came after that, so the answer was in the port's socket at
    // most this long after the port asked. -1 when it answered none or cannot tell (the
    // probe was there before it ever looked, as when it was slowed).
    int ProbeAnswerLateMs() const { return m_probeAnswerLateMs; }
    void SetReading(bool reading) { m_reading = reading; }
    // Orderly close of the current connection (shutdown + close); the listener stays.
    void CloseConnection();
    // Each reply is followed at once by the orderly close of its connection, as by a printer
    // that answers one query per connection. ClosesAfterReply counts those closes.
    void SetCloseAfterReply(bool close) { m_closeAfterReply = close; }
    int ClosesAfterReply() const { return m_closesAfterReply; }
    int Connections() const { return m_connections; }
    // Replies to the query sent whole (all pieces), on every connection so far.
    int RepliesSent() const { return m_repliesSent; }
    bool WaitForRepliesSent(int count, DWORD timeoutMs) const;
    // Bytes received so far, NUL bytes left out, and the NUL count.
    std::string Data() const;
    int NulCount() const;
    bool WaitForData(size_t bytes, DWORD timeoutMs) const;
    bool WaitForConnections(int count, DWORD timeoutMs) const;

private:
    void Serve();

    SOCKET m_listen;
    int m_port;
    int m_receiveBuffer;
    std::atomic<bool> m_stop;
    std::atomic<bool> m_reading;
    std::atomic<bool> m_closeRequest;
    std::atomic<int> m_connections;
    std::atomic<int> m_repliesSent;
    std::atomic<int> m_probeAnswerLateMs;
    std::atomic<bool> m_answerProbe;
    std::atomic<bool> m_peerClosed{false};
    std::atomic<bool> m_closeAfterReply{false};
    std::atomic<int> m_closesAfterReply{0};
    mutable std::mutex m_lock;  // guards the fields below
    std::string m_data;
    int m_nulCount = 0;
    struct Reply {
        std::string query;
        std::vector<std::string> pieces;
        DWORD pauseMs;
    };
    std::vector<Reply> m_replies;
    std::string m_tail;
    std::thread m_thread;
};

using testsupport::kPatienceMs;
using testsupport::WaitUntil;
