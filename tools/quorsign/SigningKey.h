// An Ed25519 key pair that signs program updates. The secret key is kept as hexadecimal text in a file
// only its owner may read; the public key file holds the 64 hexadecimal digits the client is built with
// (QUOR_UPDATE_PUBLIC_KEY); a signature is FILE.sig, the 64 bytes the client checks beside a download.
#pragma once
#include <cstdint>
#include <string>

class SigningKey
{
public:
    static constexpr size_t cSecretBytes = 64;

    SigningKey() = default;
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;
    // Wipes the secret key from memory.
    ~SigningKey();

    // Makes a new pair: secretFile is created (never over an existing file or link) with mode 0600, then
    // publicFile, likewise new. False with error when either cannot be made (nothing is left behind).
    static bool Generate(const std::string& secretFile, const std::string& publicFile, std::string& error);
    // Reads a secret key file; one that is a link, not its user's own or readable by others is refused.
    bool Load(const std::string& secretFile, std::string& error);
    // Writes the signature of file's bytes, as the content of a file of its name, to file + ".sig".
    bool SignFile(const std::string& file, std::string& error) const;
    // True when file + ".sig" is a valid signature of file under this key.
    bool Signed(const std::string& file) const;
    // The public half as 64 hexadecimal digits.
    std::string PublicKeyHex() const;

    // True when file + ".sig" is a valid signature of file under the key in publicFile; error says why not.
    static bool Verify(const std::string& publicFile, const std::string& file, std::string& error);

private:
    unsigned char m_secret[cSecretBytes] = {};
    bool m_loaded = false;
};
