// Test helper: a loopback printer for the model queries (Winsock, one serving thread,
// one connection at a time). m_data is guarded by m_lock; the flags are atomics written by
// the serving thread.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

const std::string kQueryOtherKind("\x1D\x49\x43", 3);
const std::string kQueryStatus("^cp\r\n");
const std::string kQueryModel("^PI0\r\n");
const std::string kStatusOk("\0\0\x01", 3);

// One-connection-at-a-time TCP printer on 127.0.0.1: when what arrived (NUL link checks
// left out) ends with a query, its reply goes back. Records whether the peer closed.
class QueryPrinter {
public:
    explicit QueryPrinter(std::map<std::string, std::string> replies)
        : m_replies(std::move(replies)) {
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        int len = sizeof(a);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 4);
        m_thread = std::thread([this]() { Serve(); });
    }
    ~QueryPrinter() {
        m_stop = true;
        closesocket(m_listen);
        m_thread.join();
    }
    int Port() const { return m_port; }
    bool PeerClosed() const { return m_closed; }
    std::string Data() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_data;
    }
    bool WaitClosed(DWORD ms) const {
        DWORD start = GetTickCount();
        while (!m_closed && GetTickCount() - start < ms)
            Sleep(20);
        return m_closed;
    }

private:
    void Serve() {
        while (!m_stop) {
            SOCKET c = accept(m_listen, nullptr, nullptr);
            if (c == INVALID_SOCKET)
                return;
            std::string tail;
            char buffer[256];
            for (;;) {
                int n = recv(c, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                for (int i = 0; i < n; ++i) {
                    if (buffer[i] == 0)
                        continue;
                    tail += buffer[i];
                    std::lock_guard<std::mutex> lock(m_lock);
                    m_data += buffer[i];
                }
                for (const auto& r : m_replies) {
                    if (tail.size() >= r.first.size() &&
                        tail.compare(tail.size() - r.first.size(), r.first.size(), r.first) == 0) {
                        send(c, r.second.data(), static_cast<int>(r.second.size()), 0);
                        tail.clear();
                    }
                }
            }
            closesocket(c);
            m_closed = true;
        }
    }

    std::map<std::string, std::string> m_replies;
    SOCKET m_listen;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    std::mutex m_lock;  // guards m_data
    std::string m_data;
    std::thread m_thread;
};
