// The network's secrets file.
#include "NetworkSecrets.h"
#include "PrivateFile.h"
#include "XPlat/X/xTrim.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t cMaxFile = 4096;

// A secret as the configuration files carry it: 16 to 64 letters, digits, '-', '_' or '.'.
bool Secret(const std::string& value)
{
    // Random's 32 bytes make 64 hexadecimal digits, exactly the upper bound, so every generated
    // secret passes this test.
    if (value.size() < 16 || value.size() > 64)
        return false;
    for (char c : value)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c == '.'))
            return false;
    return true;
}

} // namespace

std::string NetworkSecrets::Random()
{
    unsigned char bytes[cRandomBytes];
    size_t got = 0;
    while (got < sizeof bytes)
    {
        // getrandom may return fewer bytes than asked, so the loop goes on until all are filled;
        // an interruption is retried, and any other error or a zero count gives an empty result.
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return "";
        got += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes)
    {
        // High nibble first: the byte 0xA5 becomes "a5".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string NetworkSecrets::Text() const
{
    // The opening lines start with ';', which Load skips, so a written file reads back.
    return "; The secrets of one Quorumatic network. Keep this file readable by its owner only (mode 0600)\n"
           "; and copy it by hand into the state folder of the network's other machines.\n"
           "link-password = " +
           linkPassword + "\nhosts-key = " + hostsKey + "\noperator-password = " + operatorPassword + "\n";
}

bool NetworkSecrets::Load(const std::string& path, std::string& error)
{
    std::string text;
    if (PrivateFile::Read(path, text, error, cMaxFile) != PrivateFile::eRead)
        return false;
    // Cleared so that the result comes from this file only and an absent name is caught below.
    linkPassword.clear();
    hostsKey.clear();
    operatorPassword.clear();
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        std::string line = xTrimSpaces(text.substr(start, end == std::string::npos ? end : end - start));
        // A last line without a newline is read up to the end of the text.
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        size_t equals = line.find('=');
        std::string name = xTrimSpaces(line.substr(0, equals));
        // A line without '=' gets an empty value, which Secret rejects.
        std::string value = equals == std::string::npos ? "" : xTrimSpaces(line.substr(equals + 1));
        // A repeated name is accepted, and its last value wins.
        std::string* slot = name == "link-password"       ? &linkPassword
                            : name == "hosts-key"         ? &hostsKey
                            : name == "operator-password" ? &operatorPassword
                                                          : nullptr;
        // The value is never part of a message: a damaged line is named by its name only.
        if (!slot || !Secret(value))
            return error = path + ": a damaged line (" + (slot ? name : std::string("unknown name")) + ")",
                   false;
        *slot = value;
    }
    if (linkPassword.empty() || hostsKey.empty() || operatorPassword.empty())
        return error = path + " lacks link-password, hosts-key or operator-password", false;
    return true;
}

bool NetworkSecrets::LoadOrCreate(const std::string& path, std::string& error)
{
    // An existing file is only ever loaded, never overwritten.
    if (::access(path.c_str(), F_OK) == 0)
        return Load(path, error);
    linkPassword = Random();
    hostsKey = Random();
    operatorPassword = Random();
    if (linkPassword.empty() || hostsKey.empty() || operatorPassword.empty())
        return error = "no random bytes for the network's secrets", false;
    // Exclusive: a copy another process wrote meanwhile wins.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Another process created the file after the test above; the values just made are dropped and
    // that file is loaded.
    if (fd < 0 && errno == EEXIST)
        return Load(path, error);
    if (fd < 0)
        return error = "cannot write " + path + ": " + std::strerror(errno), false;
    std::string text = Text();
    // The mode given to open is reduced by the umask, so fchmod sets 0600 exactly; fsync makes
    // sure the secrets are on disk before success is reported.
    bool ok = ::fchmod(fd, 0600) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // close runs even when an earlier step failed, and its own failure also counts.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
    {
        ::unlink(path.c_str());
        return error = "cannot write " + path, false;
    }
    return true;
}
