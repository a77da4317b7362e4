// A TLS server on a free loopback port, for one connection at a time: its own key and self-signed
// certificate made at start, the handshake and record I/O on a thread of its own (blocking, bounded by
// a watchdog), a greeting sent once the handshake is done and what the client sent collected.
#pragma once
#include "TlsIdentity.h"
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class TlsPeer
{
public:
    // The connection ends at the latest watchdogMs after the start.
    explicit TlsPeer(std::string greeting = {}, int watchdogMs = 10000);
    ~TlsPeer();
    uint16_t Port() const { return m_port; }
    // The pin of this server's key, as the client computes it.
    const std::string& Pin() const { return m_identity.Pin(); }
    bool HandshakeDone() const { return m_handshakeDone; }
    // True once the client closed (or the watchdog ended the connection).
    bool Finished() const { return m_finished; }
    std::string Received();
    // Before the client connects: every request (a header ending in an empty line) is answered with these
    // bytes, as a keep-alive HTTP server would.
    void AnswerEveryRequest(const std::string& answer) { m_answer = answer; }
    // Sends more bytes on the open connection (from the test's thread).
    void Send(const std::string& bytes);

private:
    void Serve();
    void SendLocked(const std::string& bytes);

    int m_listen = -1;
    uint16_t m_port = 0;
    std::string m_greeting;
    int m_watchdogMs;
    TlsIdentity m_identity;
    void* m_session = nullptr;
    std::mutex m_mutex;
    std::string m_received;
    std::string m_answer;
    size_t m_answered = 0;
    std::atomic<bool> m_handshakeDone{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
