// The network's TLS key and certificate, made with GnuTLS.
#include "NetworkKey.h"
#include "PrivateFile.h"
#include <cstring>
#include <ctime>
#include <gnutls/abstract.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <sys/random.h>
#include <unistd.h>

namespace
{
constexpr const char* cCommonName = "Quorumatic network";
// The certificate stays valid for the life of a network; the pin, not the dates, is what clients check.
constexpr long cValidSeconds = 20L * 365 * 24 * 3600;

// Standard base64 with '=' padding, three bytes to four digits; a 32-byte digest makes 11 groups,
// 44 characters ending in one '='.
std::string Base64(const unsigned char* data, size_t size)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < size; i += 3)
    {
        unsigned value = data[i] << 16;
        if (i + 1 < size)
            value |= data[i + 1] << 8;
        if (i + 2 < size)
            value |= data[i + 2];
        out += digits[(value >> 18) & 63];
        out += digits[(value >> 12) & 63];
        out += i + 1 < size ? digits[(value >> 6) & 63] : '=';
        out += i + 2 < size ? digits[value & 63] : '=';
    }
    return out;
}

std::string Text(const gnutls_datum_t& datum)
{
    // Copies the datum's bytes; freeing the datum stays with the caller.
    return std::string(reinterpret_cast<const char*>(datum.data), datum.size);
}

gnutls_datum_t Datum(const std::string& text)
{
    // The datum points into the string without copying, so the string must outlive every use of
    // it.
    return {reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
            static_cast<unsigned>(text.size())};
}

// A new ECDSA P-256 key and a certificate it signs itself, for loopback names too (server links on one
// machine verify it); false when GnuTLS fails.
bool Make(std::string& keyPem, std::string& certificatePem)
{
    gnutls_x509_privkey_t key = nullptr;
    gnutls_x509_crt_t crt = nullptr;
    gnutls_datum_t keyOut{}, crtOut{};
    unsigned char serial[16];
    // A short read from getrandom leaves ok false, and the chain below is skipped.
    bool ok = getrandom(serial, sizeof serial, 0) == static_cast<ssize_t>(sizeof serial);
    // Clearing the top bit keeps the serial, read as a DER integer, positive.
    serial[0] &= 0x7F;
    std::time_t now = std::time(nullptr);
    const char ip[4] = {127, 0, 0, 1};
    // The && chain stops at the first failing call; key and crt stay null until their init
    // succeeds, so the cleanup below frees only what was made.
    ok = ok && gnutls_x509_privkey_init(&key) == 0 &&
         gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1),
                                      0) == 0 &&
         gnutls_x509_crt_init(&crt) == 0 && gnutls_x509_crt_set_version(crt, 3) == 0 &&
         gnutls_x509_crt_set_serial(crt, serial, sizeof serial) == 0 &&
         gnutls_x509_crt_set_activation_time(crt, now - 24 * 3600) == 0 &&
         gnutls_x509_crt_set_expiration_time(crt, now + cValidSeconds) == 0 &&
         gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, cCommonName,
                                       std::strlen(cCommonName)) == 0 &&
         gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, "localhost", 9, GNUTLS_FSAN_APPEND) ==
             0 &&
         gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, ip, sizeof ip, GNUTLS_FSAN_APPEND) ==
             0 &&
         gnutls_x509_crt_set_key(crt, key) == 0 && gnutls_x509_crt_set_basic_constraints(crt, 1, 0) == 0 &&
         gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE | GNUTLS_KEY_KEY_CERT_SIGN) == 0 &&
         gnutls_x509_crt_sign2(crt, crt, key, GNUTLS_DIG_SHA256, 0) == 0 &&
         gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &keyOut) == 0 &&
         gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &crtOut) == 0;
    if (ok)
    {
        keyPem = Text(keyOut);
        certificatePem = Text(crtOut);
    }
    // Only the key's PEM is zeroed before it is freed; the certificate holds nothing secret.
    if (keyOut.data)
    {
        gnutls_memset(keyOut.data, 0, keyOut.size);
        gnutls_free(keyOut.data);
    }
    gnutls_free(crtOut.data);
    if (crt)
        gnutls_x509_crt_deinit(crt);
    if (key)
        gnutls_x509_privkey_deinit(key);
    return ok;
}

// Whether the PEM key is the one the PEM certificate carries.
bool Matches(const std::string& keyPem, const std::string& certificatePem)
{
    gnutls_x509_privkey_t key = nullptr;
    gnutls_x509_crt_t crt = nullptr;
    // A SHA-256 key id takes 32 bytes, so 64 is room enough.
    unsigned char keyId[64], crtId[64];
    size_t keySize = sizeof keyId, crtSize = sizeof crtId;
    gnutls_datum_t keyData = Datum(keyPem), crtData = Datum(certificatePem);
    // Compares the SHA-256 key ids computed from the private key and from the certificate's public
    // key; an import that fails counts as no match.
    bool ok = gnutls_x509_privkey_init(&key) == 0 &&
              gnutls_x509_privkey_import(key, &keyData, GNUTLS_X509_FMT_PEM) == 0 &&
              gnutls_x509_crt_init(&crt) == 0 &&
              gnutls_x509_crt_import(crt, &crtData, GNUTLS_X509_FMT_PEM) == 0 &&
              gnutls_x509_privkey_get_key_id(key, GNUTLS_KEYID_USE_SHA256, keyId, &keySize) == 0 &&
              gnutls_x509_crt_get_key_id(crt, GNUTLS_KEYID_USE_SHA256, crtId, &crtSize) == 0 &&
              keySize == crtSize && std::memcmp(keyId, crtId, keySize) == 0;
    if (crt)
        gnutls_x509_crt_deinit(crt);
    if (key)
        gnutls_x509_privkey_deinit(key);
    return ok;
}
} // namespace

std::string NetworkKey::DhParameters()
{
    gnutls_dh_params_t parameters = nullptr;
    gnutls_datum_t pem{};
    std::string text;
    // Imports GnuTLS's built-in FFDHE 2048 prime and generator and exports them; nothing is
    // generated, so the call is fast.
    if (gnutls_dh_params_init(&parameters) == 0 &&
        gnutls_dh_params_import_raw2(parameters, &gnutls_ffdhe_2048_group_prime,
                                     &gnutls_ffdhe_2048_group_generator, gnutls_ffdhe_2048_key_bits) == 0 &&
        gnutls_dh_params_export2_pkcs3(parameters, GNUTLS_X509_FMT_PEM, &pem) == 0)
        text = Text(pem);
    gnutls_free(pem.data);
    if (parameters)
        gnutls_dh_params_deinit(parameters);
    return text;
}

std::string NetworkKey::PublicKeyPin(const unsigned char* der, size_t size)
{
    unsigned char digest[32];
    // The hash covers the DER bytes exactly as given, so the caller must pass the
    // SubjectPublicKeyInfo and nothing around it.
    if (gnutls_hash_fast(GNUTLS_DIG_SHA256, der, size, digest) != 0)
        return "";
    return "sha256/" + Base64(digest, sizeof digest);
}

std::string NetworkKey::CertificatePin(const std::string& certificatePem)
{
    gnutls_x509_crt_t crt = nullptr;
    gnutls_pubkey_t publicKey = nullptr;
    gnutls_datum_t data = Datum(certificatePem), der{};
    std::string pin;
    // The public key exported as DER is its SubjectPublicKeyInfo, which PublicKeyPin hashes.
    if (gnutls_x509_crt_init(&crt) == 0 && gnutls_x509_crt_import(crt, &data, GNUTLS_X509_FMT_PEM) == 0 &&
        gnutls_pubkey_init(&publicKey) == 0 && gnutls_pubkey_import_x509(publicKey, crt, 0) == 0 &&
        gnutls_pubkey_export2(publicKey, GNUTLS_X509_FMT_DER, &der) == 0)
        pin = PublicKeyPin(der.data, der.size);
    gnutls_free(der.data);
    if (publicKey)
        gnutls_pubkey_deinit(publicKey);
    if (crt)
        gnutls_x509_crt_deinit(crt);
    return pin;
}

bool NetworkKey::LoadOrCreate(const std::string& folder, std::string& error)
{
    keyPath = folder + "/" + cKeyFile;
    certificatePath = folder + "/" + cCertificateFile;
    // Only existence is tested here; reading and format are checked below.
    bool hasKey = ::access(keyPath.c_str(), F_OK) == 0,
         hasCertificate = ::access(certificatePath.c_str(), F_OK) == 0;
    if (!hasKey && !hasCertificate)
    {
        // The certificate goes last: a start that ends between the two finds the key alone and says so.
        if (!Make(key, certificate))
            return error = "cannot make the network's TLS key", false;
        if (!PrivateFile::Write(keyPath, key, 0600, error) ||
            !PrivateFile::Write(certificatePath, certificate, 0600, error))
            return false;
    }
    else if (!hasKey || !hasCertificate)
        return error = (hasKey ? certificatePath : keyPath) + " is missing: copy both " + cKeyFile + " and " +
                       cCertificateFile + " from the network's first machine, or remove the other one",
               false;
    else if (PrivateFile::Read(keyPath, key, error, cMaxFile) != PrivateFile::eRead ||
             PrivateFile::Read(certificatePath, certificate, error, cMaxFile) != PrivateFile::eRead)
        return false;
    // Computed for both new and loaded files; an empty pin means the certificate did not parse.
    pin = CertificatePin(certificate);
    if (pin.empty())
        return error = certificatePath + " is no certificate", false;
    // Checked last so that a key and a certificate copied from different machines are refused even
    // when each parses.
    if (!Matches(key, certificate))
        return error = keyPath + " is not the key of " + certificatePath, false;
    return true;
}
