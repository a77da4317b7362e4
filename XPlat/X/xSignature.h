// Detached Ed25519 signatures of downloaded program files: a file is accepted only when the 64-byte
// signature beside it verifies against the public key this build was made with (none: nothing verifies).
#pragma once
#include <cstdint>
#include <string>

constexpr size_t cSignatureKeyBytes = 32;
constexpr size_t cSignatureBytes = 64;

// The build's public key (nullptr when the build has none); tests may put their own in place.
const uint8_t* xSignatureKey();
void xSignatureSetKeyForTests(const uint8_t* key);
// Parses 64 hexadecimal digits into key; false for anything else.
bool xSignatureKeyFromHex(const std::string& hex, uint8_t key[cSignatureKeyBytes]);

// True when signatureFile holds exactly a valid signature of file's bytes under key (nullptr: false).
bool xSignatureVerifyFile(const char* file, const char* signatureFile, const uint8_t* key);
