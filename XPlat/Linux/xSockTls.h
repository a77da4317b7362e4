// One client TLS session over a non-blocking socket: handshake and record I/O that never wait, and the
// server key's pin ("sha256/" and the base64 of the SHA-256 of its SubjectPublicKeyInfo).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct gnutls_session_int;

class xSockTls
{
public:
    // Results of the steps: done, wait for the socket (see WantsWrite), or failed.
    enum Step
    {
        eDone,
        eAgain,
        eFailed,
    };

    xSockTls(int fd, const std::string& peer);
    ~xSockTls();
    xSockTls(const xSockTls&) = delete;
    xSockTls& operator=(const xSockTls&) = delete;

    bool Ready() const { return m_session != nullptr; }
    const std::string& Peer() const { return m_peer; }
    Step Handshake();
    // The pin of the key the server presented; empty before the handshake or without a certificate.
    std::string PeerPin() const;
    // Decrypts what has arrived into the receive buffer; bytes > 0, 0 at end of stream, or -1 (again or
    // failed: see *step).
    long Fill(Step* step);
    // Takes from the receive buffer first, then from the socket; as Fill for the result.
    long Recv(void* buffer, size_t size, Step* step);
    bool HasBuffered() const;
    // Bytes taken, or -1 (again or failed). A record that the socket did not take whole stays pending and
    // goes out through Flush before any new data is taken.
    long Send(const void* data, size_t size, Step* step);
    Step Flush();
    bool FlushPending() const { return m_flushPending; }
    // Which way the pending operation waits: true for writing.
    bool WantsWrite() const;
    // Sends the closing alert if the socket takes it at once.
    void Bye();
    // The last failure, as GnuTLS words it.
    const char* LastError() const { return m_lastError; }

    // The pin of a DER-encoded certificate's key; empty when it cannot be read.
    static std::string PinOfCertificate(const void* der, size_t size);

private:
    Step Classify(int rc);

    gnutls_session_int* m_session = nullptr;
    std::string m_peer;
    std::vector<char> m_in;
    size_t m_inStart = 0;
    bool m_flushPending = false;
    const char* m_lastError = "";
};
