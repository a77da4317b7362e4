// The test's TLS client.
#include "TlsProbe.h"
#include "NetworkKey.h"
#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// Keeps the GnuTLS types out of the header. The object is owned by TlsProbe and freed only in
// Close.
struct TlsProbe::Session
{
    gnutls_session_t session = nullptr;
    gnutls_certificate_credentials_t credentials = nullptr;
};

TlsProbe::~TlsProbe() { Close(); }

// Close can be called any number of times, because each step checks whether there is something to
// free. m_pin and m_error keep their values.
void TlsProbe::Close()
{
    if (m_session)
    {
        if (m_session->session)
            gnutls_deinit(m_session->session);
        if (m_session->credentials)
            gnutls_certificate_free_credentials(m_session->credentials);
        delete m_session;
        m_session = nullptr;
    }
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

bool TlsProbe::Connect(const std::string& address, uint16_t port, int timeoutMs, const char* from)
{
    // Each Connect begins from nothing: any earlier connection is closed first.
    Close();
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{}, local{};
    sa.sin_family = local.sin_family = AF_INET;
    // Binding before connect chooses the source address. inet_pton returns 1 only for a valid
    // dotted IPv4 address.
    if (from && (inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
                 bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0))
        return m_error = std::string("cannot bind ") + from, false;
    sa.sin_port = htons(port);
    // A timeoutMs of 2500 becomes {2, 500000}. The limit applies to every blocking read and write,
    // and so to each step of the handshake.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (m_fd < 0 || inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 ||
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0 ||
        connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return m_error = "cannot connect to " + address + ":" + std::to_string(port), false;
    // The Session is allocated before the GnuTLS calls, so when one of them fails, Close frees
    // whatever part was already set up.
    m_session = new Session();
    // No trust list is loaded and no verification is requested. The server's certificate is only
    // read after the handshake, to compute its pin.
    if (gnutls_certificate_allocate_credentials(&m_session->credentials) != 0 ||
        gnutls_init(&m_session->session, GNUTLS_CLIENT) != 0 ||
        gnutls_set_default_priority(m_session->session) != 0 ||
        gnutls_credentials_set(m_session->session, GNUTLS_CRD_CERTIFICATE, m_session->credentials) != 0)
        return m_error = "cannot set up a TLS session", false;
    gnutls_transport_set_int(m_session->session, m_fd);
    gnutls_handshake_set_timeout(m_session->session, static_cast<unsigned>(timeoutMs));
    int result;
    do
        result = gnutls_handshake(m_session->session);
    while (result < 0 && !gnutls_error_is_fatal(result));
    if (result < 0)
        return m_error = std::string("handshake failed: ") + gnutls_strerror(result), false;
    unsigned count = 0;
    // The first entry of the chain is the server's own certificate, in DER form. It is converted
    // to PEM text because that is what CertificatePin is given.
    const gnutls_datum_t* chain = gnutls_certificate_get_peers(m_session->session, &count);
    gnutls_x509_crt_t crt = nullptr;
    gnutls_datum_t pem{};
    if (count > 0 && gnutls_x509_crt_init(&crt) == 0 &&
        gnutls_x509_crt_import(crt, &chain[0], GNUTLS_X509_FMT_DER) == 0 &&
        gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &pem) == 0)
        m_pin = NetworkKey::CertificatePin(std::string(reinterpret_cast<char*>(pem.data), pem.size));
    // pem and crt are released whichever step failed.
    gnutls_free(pem.data);
    if (crt)
        gnutls_x509_crt_deinit(crt);
    // A missing or unreadable certificate leaves the pin empty and ends here as an error.
    if (m_pin.empty())
        return m_error = "the server presented no certificate", false;
    return true;
}

bool TlsProbe::Send(const std::string& bytes)
{
    for (size_t done = 0; m_session && done < bytes.size();)
    {
        ssize_t n = gnutls_record_send(m_session->session, bytes.data() + done, bytes.size() - done);
        // Interrupted or would-block results repeat the send without moving the offset.
        if (n == GNUTLS_E_INTERRUPTED || n == GNUTLS_E_AGAIN)
            continue;
        if (n <= 0)
            return m_error = "send failed", false;
        done += static_cast<size_t>(n);
    }
    // Returns false when there is no session, even for empty bytes.
    return m_session != nullptr;
}

std::string TlsProbe::Receive(const std::string& until, size_t maxBytes)
{
    std::string got;
    char buffer[16384];
    // The loop stops when until appears anywhere in what has arrived, or once maxBytes is reached.
    // A single read can go past maxBytes by up to one 16384-byte buffer.
    while (m_session && got.size() < maxBytes && (until.empty() || got.find(until) == std::string::npos))
    {
        ssize_t n = gnutls_record_recv(m_session->session, buffer, sizeof buffer);
        if (n == GNUTLS_E_INTERRUPTED)
            continue;
        // A timeout (GNUTLS_E_AGAIN from the socket's limit), the end or an error.
        if (n <= 0)
            break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}
