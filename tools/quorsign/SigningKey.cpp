// Ed25519 key files and signatures through libsodium.
#include "SigningKey.h"
#include "XPlat/X/xSignature.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Longer key files than this are not key files.
constexpr size_t cMaxKeyFileBytes = 1024;

// Reads errno when it is called, so each caller calls it straight after the failing system call,
// before anything else can change errno.
std::string Reason(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// Creates path new (O_EXCL, no link followed) with mode and writes text; false with error.
bool CreateNew(const std::string& path, const std::string& text, mode_t mode, std::string& error)
{
    // O_EXCL fails when anything already exists at path, and O_NOFOLLOW refuses a link there, so
    // an existing key file is never overwritten.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
    {
        error = Reason("cannot create", path);
        return false;
    }
    // The umask narrows the mode given to open, so fchmod then sets it exactly. fsync makes the
    // key reach the disk before success is reported.
    bool ok = fchmod(fd, mode) == 0 &&
              write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    if (!ok)
        error = Reason("cannot write", path);
    if (close(fd) != 0 && ok)
    {
        error = Reason("cannot write", path);
        ok = false;
    }
    // O_EXCL means this call made the file, so removing it on any failure leaves nothing
    // half-written behind.
    if (!ok)
        unlink(path.c_str());
    return ok;
}

// The whole of a small file, without trailing blanks and line ends.
bool ReadKeyText(int fd, const std::string& path, std::string& text, std::string& error)
{
    // One byte more than the limit lets an oversized file be told apart. A 1025-byte read is
    // refused, and exactly 1024 bytes are accepted.
    char buffer[cMaxKeyFileBytes + 1];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0)
    {
        error = Reason("cannot read", path);
        return false;
    }
    if (static_cast<size_t>(got) > cMaxKeyFileBytes)
    {
        error = path + " is not a key file";
        return false;
    }
    text.assign(buffer, static_cast<size_t>(got));
    // The stack copy may hold a secret key, so it is wiped once it has been copied into text.
    sodium_memzero(buffer, sizeof buffer);
    // Trailing LF, CR and spaces are dropped, so a key written with a line end, as Generate writes
    // it, still parses. Inner blanks are kept.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return true;
}

bool ReadBytes(const std::string& path, std::vector<unsigned char>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = Reason("cannot read", path);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        error = Reason("cannot read", path);
        return false;
    }
    return true;
}

std::string Hex(const unsigned char* bytes, size_t size)
{
    // sodium_bin2hex writes a terminating nul, so the buffer needs 2*size+1 bytes, and the nul is
    // then popped. For example, 32 bytes give 64 hex digits.
    std::string hex(2 * size + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}
} // namespace

SigningKey::~SigningKey() { sodium_memzero(m_secret, sizeof m_secret); }

// The public file is checked first, so a clash is found before any secret is written. The secret
// file is removed again when the public one cannot be made.
bool SigningKey::Generate(const std::string& secretFile, const std::string& publicFile, std::string& error)
{
    if (sodium_init() < 0)
    {
        error = "libsodium cannot start";
        return false;
    }
    struct stat st;
    if (lstat(publicFile.c_str(), &st) == 0)
    {
        error = publicFile + " exists already";
        return false;
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    // The text is 128 hex digits and a line end. The raw key and this text are both wiped as soon
    // as they are no longer needed.
    std::string secretText = Hex(secretKey, sizeof secretKey) + "\n";
    sodium_memzero(secretKey, sizeof secretKey);
    bool ok = CreateNew(secretFile, secretText, S_IRUSR | S_IWUSR, error);
    sodium_memzero(secretText.data(), secretText.size());
    if (!ok)
        return false;
    if (!CreateNew(publicFile, Hex(publicKey, sizeof publicKey) + "\n", 0644, error))
    {
        unlink(secretFile.c_str());
        return false;
    }
    return true;
}

bool SigningKey::Load(const std::string& secretFile, std::string& error)
{
    m_loaded = false;
    if (sodium_init() < 0)
    {
        error = "libsodium cannot start";
        return false;
    }
    // O_NOFOLLOW makes open fail on a link. The checks below use fstat on this descriptor, so they
    // apply to the very file that is then read.
    int fd = open(secretFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        error = Reason("cannot open", secretFile);
        return false;
    }
    struct stat st;
    std::string text;
    // The file is refused unless it is a regular file owned by the effective user with no group or
    // other permission bits. Mode 0600 or 0400 passes; 0640 does not.
    bool ok = fstat(fd, &st) == 0;
    if (!ok)
        error = Reason("cannot read", secretFile);
    else if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    {
        error = secretFile + " must be a file of its own user that only this user may read (chmod 600)";
        ok = false;
    }
    ok = ok && ReadKeyText(fd, secretFile, text, error);
    close(fd);
    if (!ok)
        return false;
    size_t length = 0;
    const char* end = nullptr;
    // length must fill all 64 bytes, and end must reach the end of the text. So only exactly 128
    // hex digits pass, and a short key or a stray character fails.
    bool parsed =
        sodium_hex2bin(m_secret, sizeof m_secret, text.c_str(), text.size(), nullptr, &length, &end) == 0 &&
        length == sizeof m_secret && end == text.c_str() + text.size();
    sodium_memzero(text.data(), text.size());
    // The secret key is a seed followed by its public half: the seed must give that half again.
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char check[crypto_sign_SECRETKEYBYTES];
    if (parsed)
    {
        crypto_sign_ed25519_sk_to_seed(seed, m_secret);
        crypto_sign_seed_keypair(publicKey, check, seed);
        // sodium_memcmp compares in constant time. A mismatch means the stored public half does
        // not belong to the seed.
        parsed = sodium_memcmp(check, m_secret, sizeof check) == 0;
        sodium_memzero(seed, sizeof seed);
        sodium_memzero(check, sizeof check);
    }
    if (!parsed)
    {
        sodium_memzero(m_secret, sizeof m_secret);
        error = secretFile + " is not a secret key made by quorsign keygen";
        return false;
    }
    m_loaded = true;
    return true;
}

bool SigningKey::SignFile(const std::string& file, std::string& error) const
{
    if (!m_loaded)
    {
        error = "no secret key";
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!ReadBytes(file, bytes, error))
        return false;
    // The prefix from xSignaturePrefix is signed together with the bytes, so the signature covers
    // more than the file's content alone.
    std::string prefix = xSignaturePrefix(file);
    std::vector<unsigned char> message(prefix.begin(), prefix.end());
    message.insert(message.end(), bytes.begin(), bytes.end());
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, message.data(), message.size(), m_secret);
    std::string path = file + ".sig";
    // O_TRUNC replaces an earlier signature, and O_NOFOLLOW refuses a link at FILE.sig.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = Reason("cannot create", path);
        return false;
    }
    bool ok = write(fd, signature, sizeof signature) == static_cast<ssize_t>(sizeof signature);
    if (close(fd) != 0 || !ok)
    {
        error = Reason("cannot write", path);
        return false;
    }
    return true;
}

// Needs no public key file: it checks against the public half kept inside the loaded secret key.
// It is false when nothing is loaded.
bool SigningKey::Signed(const std::string& file) const
{
    // The secret key ends with its public half.
    return m_loaded && xSignatureVerifyFile(file.c_str(), (file + ".sig").c_str(), file.c_str(),
                                            m_secret + crypto_sign_SEEDBYTES);
}

// Offset 32 skips the seed, and the 32 bytes after it are the public half, giving 64 hex digits.
// It returns an empty string when nothing is loaded.
std::string SigningKey::PublicKeyHex() const { return m_loaded ? Hex(m_secret + 32, 32) : std::string(); }

bool SigningKey::Verify(const std::string& publicFile, const std::string& file, std::string& error)
{
    // The public key is not secret, so unlike Load no owner or mode check is made. ReadKeyText's
    // size limit and trimming still apply.
    int fd = open(publicFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = Reason("cannot open", publicFile);
        return false;
    }
    std::string text;
    bool ok = ReadKeyText(fd, publicFile, text, error);
    close(fd);
    uint8_t key[cSignatureKeyBytes];
    if (ok && !xSignatureKeyFromHex(text, key))
    {
        error = publicFile + " is not a public key made by quorsign keygen";
        ok = false;
    }
    if (ok && !xSignatureVerifyFile(file.c_str(), (file + ".sig").c_str(), file.c_str(), key))
    {
        error = file + ".sig is not a valid signature of " + file;
        ok = false;
    }
    return ok;
}
