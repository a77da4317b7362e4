// The loopback TLS server of the socket tests.
#include "TlsPeer.h"
#include "LoopbackListen.h"
#include <arpa/inet.h>
#include <chrono>
#include <gnutls/gnutls.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TlsPeer::TlsPeer(std::string greeting, int watchdogMs)
    : m_greeting(std::move(greeting)), m_watchdogMs(watchdogMs)
{
    // The listening socket is open and m_port is filled before the serving thread starts, so
    // Port() can be handed to a client as soon as the constructor returns.
    m_listen = ListenOnLoopback(2, SOCK_CLOEXEC, &m_port);
    m_thread = std::thread([this] { Serve(); });
}

TlsPeer::~TlsPeer()
{
    // Serve checks m_stop between its 20 ms polls and between handshake attempts, so setting it
    // ends the thread well before the watchdog would.
    m_stop = true;
    m_thread.join();
    // The listening socket is closed only after the join, because Serve polls and accepts on it
    // until it returns.
    close(m_listen);
}

std::string TlsPeer::Received()
{
    // Returns a copy taken under the lock, because Serve appends to m_received on its own thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void TlsPeer::Send(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SendLocked(bytes);
}

// The caller must hold m_mutex. Nothing is sent while m_session is null, that is, before the
// handshake is done and after the connection has ended.
void TlsPeer::SendLocked(const std::string& bytes)
{
    // One call sends at most one record.
    for (size_t sent = 0; m_session && sent < bytes.size();)
    {
        ssize_t n = gnutls_record_send(static_cast<gnutls_session_t>(m_session), bytes.data() + sent,
                                       bytes.size() - sent);
        // On a fatal error the rest of the bytes is dropped. A non-fatal result such as
        // GNUTLS_E_AGAIN repeats the send from the same offset.
        if (n < 0 && gnutls_error_is_fatal(static_cast<int>(n)))
            break;
        sent += n > 0 ? static_cast<size_t>(n) : 0;
    }
}

void TlsPeer::Serve()
{
    // The deadline is fixed once, so a single watchdog covers waiting for the client, the
    // handshake and all the reading together.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_watchdogMs);
    auto expired = [&] { return m_stop || std::chrono::steady_clock::now() > deadline; };
    pollfd p{m_listen, POLLIN, 0};
    while (!expired() && poll(&p, 1, 20) == 0)
    {
    }
    // No client came before the deadline or before m_stop was set, so the thread ends without a
    // session.
    if (expired())
    {
        m_finished = true;
        return;
    }
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    // Reads give up after a while, so a client that stalls mid-record cannot outlast the watchdog.
    timeval tick{0, 100000};
    // A read that times out comes back from GnuTLS as a retryable error, which both the handshake
    // loop and the receive loop answer by checking expired() again.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    gnutls_session_t session = nullptr;
    gnutls_init(&session, GNUTLS_SERVER);
    gnutls_set_default_priority(session);
    gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE,
                           static_cast<gnutls_certificate_credentials_t>(m_identity.Credentials()));
    gnutls_transport_set_int(session, fd);
    // The handshake may take the whole watchdog, measured from this point.
    gnutls_handshake_set_timeout(session, static_cast<unsigned>(m_watchdogMs));
    int rc;
    do
        rc = gnutls_handshake(session);
    while (rc < 0 && !gnutls_error_is_fatal(rc) && !expired());
    // When the handshake fails, cleanup follows directly: HandshakeDone() stays false and
    // Finished() becomes true.
    if (rc == GNUTLS_E_SUCCESS)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The session is published and the greeting sent under a single lock, so a Send from
            // the test's thread cannot reach the client before the greeting.
            m_session = session;
            SendLocked(m_greeting);
        }
        // This is set only after the greeting has been sent, so a test that sees HandshakeDone()
        // can expect the greeting to be on its way.
        m_handshakeDone = true;
        char buffer[4096];
        while (!expired())
        {
            pollfd q{fd, POLLIN, 0};
            // Data that GnuTLS has already decrypted and buffered does not make the socket
            // readable, so it is checked first. Without that check it would wait until more bytes
            // arrived.
            if (gnutls_record_check_pending(session) == 0 && poll(&q, 1, 20) == 0)
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            ssize_t n = gnutls_record_recv(session, buffer, sizeof buffer);
            if (n > 0)
            {
                m_received.append(buffer, static_cast<size_t>(n));
                // Each "\r\n\r\n" found after m_answered completes one request. For example, two
                // headers that arrive in one read send m_answer twice. When m_answer is empty,
                // nothing is answered.
                for (size_t end; !m_answer.empty() &&
                                 (end = m_received.find("\r\n\r\n", m_answered)) != std::string::npos;)
                {
                    // If the empty line starts at offset 20, the next search starts at 24, so the
                    // same request is never answered twice.
                    m_answered = end + 4;
                    SendLocked(m_answer);
                }
            }
            else if (n != GNUTLS_E_AGAIN && n != GNUTLS_E_INTERRUPTED)
                break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_session is cleared under the lock before gnutls_deinit, so a later Send does nothing
        // instead of using the freed session.
        m_session = nullptr;
    }
    m_finished = true;
    gnutls_deinit(session);
    close(fd);
}
