// The network's TLS key and self-signed certificate: made once in the state folder beside the network's
// secrets (both owner-only, copied with them to the network's other machines), loaded at every later start.
// The key is never printed or logged; the pin (SHA-256 of the certificate's SubjectPublicKeyInfo) is what
// players compare.
#pragma once
#include <string>

class NetworkKey
{
public:
    static constexpr const char* cKeyFile = "network-tls.key";
    static constexpr const char* cCertificateFile = "network-tls.crt";
    static constexpr size_t cMaxFile = 16 * 1024;

    std::string keyPath;
    std::string certificatePath;
    // PEM texts and the pin ("sha256/<base64>").
    std::string key;
    std::string certificate;
    std::string pin;

    // Reads the key and certificate from folder; when neither exists, makes both (mode 0600). False with
    // error when one is missing, damaged, open to others, or the two do not belong together.
    bool LoadOrCreate(const std::string& folder, std::string& error);
    // The well-known 2048-bit DH group (RFC 7919) as PKCS#3 PEM, for servers that would otherwise make new
    // parameters at every start; empty when GnuTLS fails.
    static std::string DhParameters();
    // The pin of a PEM certificate; empty when it does not parse.
    static std::string CertificatePin(const std::string& certificatePem);
    // The pin of a DER SubjectPublicKeyInfo.
    static std::string PublicKeyPin(const unsigned char* der, size_t size);
};
