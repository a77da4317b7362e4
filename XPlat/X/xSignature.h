// Detached Ed25519 signatures of downloaded program files: a file is accepted only when the 64-byte
// signature beside it verifies against the public key this build was made with (none: nothing verifies).
// A signature covers the name of the file the bytes are for as well as the bytes, so that a signed file
// cannot take another file's place.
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

// What is signed before a file's bytes: a fixed tag and the name of forFile (its last '/' segment, in
// lower case, without ".exe"), ended by a zero byte.
std::string xSignaturePrefix(const std::string& forFile);
// True when signatureFile holds exactly a valid signature of file's bytes as the content of forFile under
// key (nullptr: false).
bool xSignatureVerifyFile(const char* file, const char* signatureFile, const char* forFile,
                          const uint8_t* key);
