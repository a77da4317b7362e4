// Ed25519 signatures through libsodium.
#include "XPlat/X/xSignature.h"
#include <cctype>
#include <fstream>
#include <iterator>
#include <sodium.h>
#include <vector>

namespace
{
bool sTestKeySet = false;
uint8_t sTestKey[cSignatureKeyBytes];

// Reads the whole file as bytes; a file that cannot be opened fails, and an empty one gives an
// empty vector and true.
bool ReadAll(const char* path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace

bool xSignatureKeyFromHex(const std::string& hex, uint8_t key[cSignatureKeyBytes])
{
    // Two digits make one byte, in order and in either case: "0aFF" would give the bytes 10 and
    // 255.
    if (hex.size() != 2 * cSignatureKeyBytes)
        return false;
    for (size_t i = 0; i < cSignatureKeyBytes; ++i)
    {
        int value = 0;
        for (int k = 0; k < 2; ++k)
        {
            char c = hex[2 * i + static_cast<size_t>(k)];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        key[i] = static_cast<uint8_t>(value);
    }
    return true;
}

const uint8_t* xSignatureKey()
{
    if (sTestKeySet)
        return sTestKey;
    static uint8_t key[cSignatureKeyBytes];
    // Parsed once, on the first call that finds no test key; text that is not 64 hex digits makes
    // every later call return nullptr.
    static const bool have = xSignatureKeyFromHex(QUOR_UPDATE_PUBLIC_KEY, key);
    return have ? key : nullptr;
}

void xSignatureSetKeyForTests(const uint8_t* key)
{
    sTestKeySet = key != nullptr;
    if (key)
        std::copy(key, key + cSignatureKeyBytes, sTestKey);
}

std::string xSignaturePrefix(const std::string& forFile)
{
    // With no '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole string is kept:
    // "dl/Setup.EXE" and "setup.exe" both become "setup".
    std::string name = forFile.substr(forFile.find_last_of('/') + 1);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return "Quorumatic update of " + name + std::string(1, '\0');
}

bool xSignatureVerifyFile(const char* file, const char* signatureFile, const char* forFile,
                          const uint8_t* key)
{
    // sodium_init may be called again on every verification; only a negative result means the
    // library could not start.
    if (!key || !file || !signatureFile || !forFile || sodium_init() < 0)
        return false;
    std::vector<unsigned char> bytes, signature;
    // A signature file of any length but 64 bytes fails before any check is made.
    if (!ReadAll(file, bytes) || !ReadAll(signatureFile, signature) || signature.size() != cSignatureBytes)
        return false;
    std::string prefix = xSignaturePrefix(forFile);
    // The message checked is the prefix followed at once by the file's bytes.
    std::vector<unsigned char> message(prefix.begin(), prefix.end());
    message.insert(message.end(), bytes.begin(), bytes.end());
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key) == 0;
}
