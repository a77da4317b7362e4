// Key and self-signed certificate made with the GnuTLS API.
#include "TlsIdentity.h"
#include "XPlat/Linux/xSockTls.h"
#include <ctime>
#include <fcntl.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <unistd.h>

namespace
{
bool WriteDatum(const std::string& path, const gnutls_datum_t& d, mode_t mode)
{
    // O_TRUNC replaces old content; mode applies only when the file is created, so an existing
    // file keeps its permissions.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // A single write; a short write counts as failure, and close must succeed too.
    bool ok = write(fd, d.data, d.size) == static_cast<ssize_t>(d.size);
    return close(fd) == 0 && ok;
}
} // namespace

TlsIdentity::TlsIdentity()
{
    gnutls_x509_privkey_t key = nullptr;
    gnutls_x509_crt_t cert = nullptr;
    gnutls_certificate_credentials_t credentials = nullptr;
    gnutls_x509_privkey_init(&key);
    // An ECDSA key on the P-256 curve.
    gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0);
    gnutls_x509_crt_init(&cert);
    gnutls_x509_crt_set_version(cert, 3);
    unsigned char serial[] = {1};
    gnutls_x509_crt_set_serial(cert, serial, sizeof serial);
    std::time_t now = std::time(nullptr);
    // Valid from a minute ago to an hour ahead, so small clock differences do not reject it.
    gnutls_x509_crt_set_activation_time(cert, now - 60);
    gnutls_x509_crt_set_expiration_time(cert, now + 3600);
    gnutls_x509_crt_set_dn_by_oid(cert, GNUTLS_OID_X520_COMMON_NAME, 0, "loopback", 8);
    gnutls_x509_crt_set_key(cert, key);
    // Self-signed: the certificate is its own issuer and is signed with its own key over SHA-256.
    gnutls_x509_crt_sign2(cert, cert, key, GNUTLS_DIG_SHA256, 0);
    gnutls_datum_t der{};
    // The pin is taken over the whole certificate's DER encoding, then the export buffer is freed.
    gnutls_x509_crt_export2(cert, GNUTLS_X509_FMT_DER, &der);
    m_pin = xSockTls::PinOfCertificate(der.data, der.size);
    gnutls_free(der.data);
    gnutls_certificate_allocate_credentials(&credentials);
    // The credentials hold the pair for server sessions; key and certificate stay in members until
    // the destructor.
    gnutls_certificate_set_x509_key(credentials, &cert, 1, key);
    m_key = key;
    m_cert = cert;
    m_credentials = credentials;
}

TlsIdentity::~TlsIdentity()
{
    // Freed in reverse of use: credentials first, then certificate, then key.
    gnutls_certificate_free_credentials(static_cast<gnutls_certificate_credentials_t>(m_credentials));
    gnutls_x509_crt_deinit(static_cast<gnutls_x509_crt_t>(m_cert));
    gnutls_x509_privkey_deinit(static_cast<gnutls_x509_privkey_t>(m_key));
}

bool TlsIdentity::WritePem(const std::string& certPath, const std::string& keyPath) const
{
    gnutls_datum_t cert{}, key{};
    // The chain stops at the first failing step; the datums start zeroed, so both can be passed to
    // gnutls_free whichever step stopped it.
    bool ok =
        gnutls_x509_crt_export2(static_cast<gnutls_x509_crt_t>(m_cert), GNUTLS_X509_FMT_PEM, &cert) == 0 &&
        gnutls_x509_privkey_export2(static_cast<gnutls_x509_privkey_t>(m_key), GNUTLS_X509_FMT_PEM, &key) ==
            0 &&
        WriteDatum(certPath, cert, 0644) && WriteDatum(keyPath, key, 0600);
    gnutls_free(cert.data);
    gnutls_free(key.data);
    return ok;
}
