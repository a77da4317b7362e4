// A blocking GnuTLS client for tests of the servers' TLS listeners: connects to a loopback address,
// completes the handshake without trusting any certificate, and tells the pin of the key the server
// presented; then sends and reads bytes inside TLS. Every wait is bounded by a timeout.
#pragma once
#include <cstdint>
#include <string>

class TlsProbe
{
public:
    TlsProbe() = default;
    ~TlsProbe();
    TlsProbe(const TlsProbe&) = delete;
    TlsProbe& operator=(const TlsProbe&) = delete;

    // Connects (from the local address when given) and shakes hands; false with Error() when either fails
    // (a plain server included).
    bool Connect(const std::string& address, uint16_t port, int timeoutMs = 5000, const char* from = nullptr);
    // "sha256/<base64>" of the server certificate's SubjectPublicKeyInfo.
    const std::string& PeerPin() const { return m_pin; }
    bool Send(const std::string& bytes);
    // Reads until until appears in what arrived (empty: until the server closes), at most maxBytes or
    // until the timeout passes.
    std::string Receive(const std::string& until, size_t maxBytes = 64 * 1024 * 1024);
    void Close();
    const std::string& Error() const { return m_error; }

private:
    struct Session;
    Session* m_session = nullptr;
    int m_fd = -1;
    std::string m_pin;
    std::string m_error;
};
