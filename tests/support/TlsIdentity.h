// A server identity made for one test: a new key and a self-signed certificate for it, in memory, with the
// key's pin as the client computes it; written out as PEM files for servers that read them.
#pragma once
#include <string>

class TlsIdentity
{
public:
    TlsIdentity();
    ~TlsIdentity();
    TlsIdentity(const TlsIdentity&) = delete;
    TlsIdentity& operator=(const TlsIdentity&) = delete;
    const std::string& Pin() const { return m_pin; }
    // Writes certificate and key (0600) as PEM; false when a file cannot be written.
    bool WritePem(const std::string& certPath, const std::string& keyPath) const;
    // The GnuTLS certificate credentials holding the pair (for a server session).
    void* Credentials() const { return m_credentials; }

private:
    void* m_key = nullptr;
    void* m_cert = nullptr;
    void* m_credentials = nullptr;
    std::string m_pin;
};
