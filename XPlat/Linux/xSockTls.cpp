// Client TLS sessions over the platform's non-blocking sockets. No certificate chain is checked: the
// caller compares the key's pin with the one it trusts.
#include "XPlat/Linux/xSockTls.h"
#include <cstring>
#include <gnutls/abstract.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

namespace
{
// The most plaintext handled per call: Fill reserves this much room for each receive, and Send
// passes at most this much per call. It matches the TLS limit of 2^14 bytes of plaintext per
// record.
constexpr size_t cRecordSize = 16384;

// The credentials are allocated on the first call; C++ makes that initialisation thread-safe. If
// the allocation fails, the static stays null for good, so every later constructor returns without
// a session. No certificates or trust files are loaded into them.
gnutls_certificate_credentials_t Credentials()
{
    // One set of (empty) client credentials serves every session for the life of the process.
    static gnutls_certificate_credentials_t sCredentials = [] {
        gnutls_certificate_credentials_t c = nullptr;
        if (gnutls_certificate_allocate_credentials(&c) != GNUTLS_E_SUCCESS)
            return static_cast<gnutls_certificate_credentials_t>(nullptr);
        return c;
    }();
    return sCredentials;
}

bool IsNumericHost(const std::string& host)
{
    return !host.empty() && host.find_first_not_of("0123456789.:[]") == std::string::npos;
}
} // namespace

// Each failure below returns with m_session still null. Ready() then reports false, and Handshake
// fails with "no TLS session". The descriptor is only borrowed: the destructor frees the session
// but never closes fd.
xSockTls::xSockTls(int fd, const std::string& peer) : m_peer(peer)
{
    gnutls_certificate_credentials_t credentials = Credentials();
    if (!credentials)
        return;
    gnutls_session_t session = nullptr;
    // GNUTLS_NONBLOCK makes the library return GNUTLS_E_AGAIN instead of waiting on the socket.
    if (gnutls_init(&session, GNUTLS_CLIENT | GNUTLS_NONBLOCK) != GNUTLS_E_SUCCESS)
        return;
    if (gnutls_set_default_priority(session) != GNUTLS_E_SUCCESS ||
        gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials) != GNUTLS_E_SUCCESS)
    {
        // m_session is not set yet, so the destructor would not free this half-built session.
        gnutls_deinit(session);
        return;
    }
    // The host is everything before the last colon. "example.org:443" gives "example.org", and
    // "[::1]:443" gives "[::1]". With no colon at all, rfind yields npos and the whole string is
    // kept.
    std::string host = peer.substr(0, peer.rfind(':'));
    if (!IsNumericHost(host))
        gnutls_server_name_set(session, GNUTLS_NAME_DNS, host.data(), host.size());
    gnutls_transport_set_int(session, fd);
    // The session is stored only after every setup step has succeeded.
    m_session = session;
}

xSockTls::~xSockTls()
{
    if (m_session)
        gnutls_deinit(m_session);
}

// A non-negative rc maps to eDone. AGAIN, INTERRUPTED and any other non-fatal code, such as a
// warning alert, map to eAgain. A fatal code stores the library's message in m_lastError and maps
// to eFailed.
xSockTls::Step xSockTls::Classify(int rc)
{
    if (rc >= 0)
        return eDone;
    if (rc == GNUTLS_E_AGAIN || rc == GNUTLS_E_INTERRUPTED)
        return eAgain;
    if (!gnutls_error_is_fatal(rc))
        return eAgain;
    m_lastError = gnutls_strerror(rc);
    return eFailed;
}

xSockTls::Step xSockTls::Handshake()
{
    if (!m_session)
    {
        m_lastError = "no TLS session";
        return eFailed;
    }
    int rc = gnutls_handshake(m_session);
    if (rc == GNUTLS_E_SUCCESS)
        return eDone;
    Step step = Classify(rc);
    // A warning alert during the handshake does not end it.
    return step == eDone ? eAgain : step;
}

// The peer list starts with the server's own certificate, so only certs[0] is pinned.
std::string xSockTls::PeerPin() const
{
    if (!m_session)
        return {};
    unsigned int count = 0;
    const gnutls_datum_t* certs = gnutls_certificate_get_peers(m_session, &count);
    if (!certs || count == 0)
        return {};
    return PinOfCertificate(certs[0].data, certs[0].size);
}

// The pin is built in four steps: parse the DER certificate, export its SubjectPublicKeyInfo as
// DER, hash it with SHA-256 to 32 bytes, then base64-encode the hash. The result is 44 characters,
// so the pin is 51 characters with its prefix. Any failed step leaves the pin empty, and each
// buffer obtained is freed on the way out.
std::string xSockTls::PinOfCertificate(const void* der, size_t size)
{
    gnutls_pubkey_t key = nullptr;
    if (gnutls_pubkey_init(&key) != GNUTLS_E_SUCCESS)
        return {};
    // The datum type holds a non-const pointer, hence the cast.
    gnutls_datum_t cert{static_cast<unsigned char*>(const_cast<void*>(der)), static_cast<unsigned int>(size)};
    gnutls_datum_t spki{};
    std::string pin;
    if (gnutls_pubkey_import_x509_raw(key, &cert, GNUTLS_X509_FMT_DER, 0) == GNUTLS_E_SUCCESS &&
        gnutls_pubkey_export2(key, GNUTLS_X509_FMT_DER, &spki) == GNUTLS_E_SUCCESS)
    {
        unsigned char digest[32];
        gnutls_datum_t text{};
        // gnutls_hash_fast returns 0 on success.
        if (gnutls_hash_fast(GNUTLS_DIG_SHA256, spki.data, spki.size, digest) == 0)
        {
            gnutls_datum_t raw{digest, sizeof digest};
            if (gnutls_base64_encode2(&raw, &text) == GNUTLS_E_SUCCESS)
            {
                pin = "sha256/" + std::string(reinterpret_cast<const char*>(text.data), text.size);
                gnutls_free(text.data);
            }
        }
        gnutls_free(spki.data);
    }
    gnutls_pubkey_deinit(key);
    // The encoder may end its text with a line break.
    while (!pin.empty() && (pin.back() == '\n' || pin.back() == '\r'))
        pin.pop_back();
    return pin;
}

bool xSockTls::HasBuffered() const
{
    // Data already pulled off the socket, whether in m_in or still decrypted inside the session,
    // will not wake a poll on the socket. Callers must therefore check this before they wait.
    return m_inStart < m_in.size() || (m_session && gnutls_record_check_pending(m_session) > 0);
}

// Appends at most one cRecordSize read to m_in. When everything has been consumed, the buffer is
// first reset so it does not keep growing. For example, with 100 bytes held and 40 consumed, the
// buffer grows to 16484 bytes, and a 500-byte read shrinks it back to 600 bytes.
long xSockTls::Fill(Step* step)
{
    if (m_inStart == m_in.size())
    {
        m_in.clear();
        m_inStart = 0;
    }
    size_t old = m_in.size();
    m_in.resize(old + cRecordSize);
    ssize_t n = gnutls_record_recv(m_session, m_in.data() + old, cRecordSize);
    m_in.resize(old + (n > 0 ? static_cast<size_t>(n) : 0));
    *step = Classify(static_cast<int>(n < 0 ? n : 0));
    // Classify has already run on this code, so LastError keeps its message even though the stream
    // counts as ended.
    if (n == GNUTLS_E_PREMATURE_TERMINATION)
    {
        // A peer that closes without the closing alert still ended the stream.
        *step = eDone;
        return 0;
    }
    return n < 0 ? -1 : static_cast<long>(n);
}

// Buffered bytes are served first, without touching the socket. For example, with 30 bytes
// buffered and a size of 100, the call returns 30. Only when the buffer is empty does it read
// straight into the caller's memory.
long xSockTls::Recv(void* buffer, size_t size, Step* step)
{
    if (m_inStart < m_in.size())
    {
        size_t n = std::min(size, m_in.size() - m_inStart);
        std::memcpy(buffer, m_in.data() + m_inStart, n);
        m_inStart += n;
        *step = eDone;
        return static_cast<long>(n);
    }
    ssize_t n = gnutls_record_recv(m_session, buffer, size);
    if (n == GNUTLS_E_PREMATURE_TERMINATION)
    {
        *step = eDone;
        return 0;
    }
    *step = Classify(static_cast<int>(n < 0 ? n : 0));
    return n < 0 ? -1 : static_cast<long>(n);
}

// While a record is still held, nothing new is taken: the call returns -1, with Flush's result in
// *step.
long xSockTls::Send(const void* data, size_t size, Step* step)
{
    if (m_flushPending)
    {
        *step = Flush();
        if (*step != eDone)
            return -1;
    }
    // A large write goes out in pieces. For example, 40000 bytes takes three calls: 16384, 16384,
    // then 7232.
    size_t chunk = std::min(size, cRecordSize);
    ssize_t n = gnutls_record_send(m_session, data, chunk);
    if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED)
    {
        // The record is made and waits in the session; it counts as taken.
        m_flushPending = true;
        *step = eDone;
        return static_cast<long>(chunk);
    }
    *step = Classify(static_cast<int>(n < 0 ? n : 0));
    return n < 0 ? -1 : static_cast<long>(n);
}

// An empty send makes the session resume pushing the record it holds. The pending flag is cleared
// only once that succeeds.
xSockTls::Step xSockTls::Flush()
{
    if (!m_flushPending)
        return eDone;
    ssize_t n = gnutls_record_send(m_session, nullptr, 0);
    Step step = Classify(static_cast<int>(n < 0 ? n : 0));
    if (step == eDone)
        m_flushPending = false;
    return step;
}

// A direction of 1 means the interrupted operation was writing, so the caller should poll the
// socket for writability.
bool xSockTls::WantsWrite() const { return m_session && gnutls_record_get_direction(m_session) == 1; }

// GNUTLS_SHUT_WR sends the closing alert without waiting for the peer's reply, and its result is
// not checked. The alert is skipped entirely while an earlier record is still pending.
void xSockTls::Bye()
{
    if (m_session && !m_flushPending)
        gnutls_bye(m_session, GNUTLS_SHUT_WR);
}
