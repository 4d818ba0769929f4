// A loopback printer of one behaviour on 127.0.0.1 or ::1, for the TCP spooler's tests and
// its benchmark: it resets or closes at the accept, reads part of a job and resets (SO_LINGER
// 0), reads exactly the job and closes first (at once or after a pause), reads all and waits
// for the sender's close, never closes, or reads a little at a time. Every connection is served on a thread of its
// own, so that several senders can be served at once.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedPrinter {
public:
    enum Behaviour {
        ResetAtAccept,
        CloseAtAccept,
        ReadHalfAndReset,
        ReadAllButOneAndReset,
        ReadJobAndClose,
        ReadJobPauseAndClose,
        ReadAllAndWaitForClose,
        NeverClose,
        ReadSlowly,
    };
    static const char* Name(Behaviour b) {
        static const char* const names[] = {
            "resets at accept",
            "closes at accept without reading",
            "reads half and resets",
            "reads all but one and resets",
            "reads the job and closes first",
            "reads the job, pauses and closes first",
            "reads all and waits for the close",
            "never closes",
            "reads slowly",
        };
        return names[b];
    }
    // jobBytes: the size of the jobs it is sent; a slow printer reads slowBytes every slowMs,
    // one that pauses before its close pauses slowMs; receiveBuffer > 0 sets SO_RCVBUF of its connections (a printer's small buffer: its
    // window reopens in small steps, where loopback's own steps are 64 KB).
    ScriptedPrinter(int family, Behaviour behaviour, size_t jobBytes, int slowBytes = 2048,
                    DWORD slowMs = 100, int receiveBuffer = 0)
        : m_family(family), m_behaviour(behaviour), m_jobBytes(jobBytes), m_slowBytes(slowBytes),
          m_slowMs(slowMs), m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listen = socket(family, SOCK_STREAM, IPPROTO_TCP);
        // Set on the listener, so that the window is small from the handshake on.
        if (receiveBuffer > 0)
            setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF,
                       reinterpret_cast<const char*>(&receiveBuffer), sizeof(receiveBuffer));
        sockaddr_storage a{};
        int length = 0;
        if (family == AF_INET6) {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
            v6.sin6_family = AF_INET6;
            v6.sin6_addr = in6addr_loopback;
            length = sizeof(v6);
        } else {
            auto& v4 = reinterpret_cast<sockaddr_in&>(a);
            v4.sin_family = AF_INET;
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof(v4);
        }
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), length);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(a).sin6_port
                                          : reinterpret_cast<sockaddr_in&>(a).sin_port);
        listen(m_listen, 64);
        m_accept = std::thread([this] { Accept(); });
    }
    ~ScriptedPrinter() {
        SetEvent(m_release);
        closesocket(m_listen);  // ends the accept
        m_accept.join();
        for (std::thread& t : m_served)
            t.join();
        CloseHandle(m_release);
    }
    ScriptedPrinter(const ScriptedPrinter&) = delete;
    ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

    uint16_t Port() const { return m_port; }
    // As the spooler's texts write it: "127.0.0.1:PORT" or "[::1]:PORT".
    std::string Address() const {
        return (m_family == AF_INET6 ? "[::1]:" : "127.0.0.1:") + std::to_string(m_port);
    }
    // The bytes read on the connection that ended last.
    size_t LastRead() const { return m_lastRead; }

private:
    void Accept() {
        for (;;) {
            SOCKET c = accept(m_listen, nullptr, nullptr);
            if (c == INVALID_SOCKET)
                return;
            std::lock_guard<std::mutex> hold(m_lock);
            m_served.emplace_back([this, c] { Serve(c); });
        }
    }
    static const size_t kAll = ~size_t{0};
    // Reads up to limit bytes (kAll: until the sender's close), in pieces of at most piece.
    static size_t Read(SOCKET c, size_t limit, int piece, DWORD pauseMs) {
        std::vector<char> buffer(static_cast<size_t>(piece));
        size_t got = 0;
        while (got < limit) {
            const int want = static_cast<int>(std::min<size_t>(buffer.size(), limit - got));
            const int n = recv(c, buffer.data(), want, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
            if (pauseMs)
                Sleep(pauseMs);
        }
        return got;
    }
    static void Reset(SOCKET c) {
        linger now{1, 0};
        setsockopt(c, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof(now));
        closesocket(c);
    }
    void Serve(SOCKET c) {
        // What it read is noted before it closes: the sender's verdict may come at once.
        const auto done = [&](size_t got, bool reset) {
            m_lastRead = got;
            if (reset)
                Reset(c);
            else
                closesocket(c);
        };
        switch (m_behaviour) {
        case ResetAtAccept:
            return done(0, true);
        case CloseAtAccept:
            return done(0, false);
        case ReadHalfAndReset:
            return done(Read(c, m_jobBytes / 2, 65536, 0), true);
        case ReadAllButOneAndReset:
            return done(Read(c, m_jobBytes - 1, 65536, 0), true);
        case ReadJobAndClose:
            return done(Read(c, m_jobBytes, 65536, 0), false);
        case ReadJobPauseAndClose: {
            const size_t got = Read(c, m_jobBytes, 65536, 0);
            Sleep(m_slowMs);
            return done(got, false);
        }
        case ReadAllAndWaitForClose:
            return done(Read(c, kAll, 65536, 0), false);
        case NeverClose: {
            const size_t got = Read(c, m_jobBytes, 65536, 0);
            WaitForSingleObject(m_release, INFINITE);
            return done(got, false);
        }
        case ReadSlowly:
            return done(Read(c, kAll, m_slowBytes, m_slowMs), false);
        }
    }

    int m_family;
    Behaviour m_behaviour;
    size_t m_jobBytes;
    int m_slowBytes;
    DWORD m_slowMs;
    HANDLE m_release;  // set at the end: a printer that never closes lets go
    SOCKET m_listen;
    uint16_t m_port = 0;
    std::thread m_accept;
    std::mutex m_lock;  // guards m_served
    std::vector<std::thread> m_served;
    std::atomic<size_t> m_lastRead{0};
};
