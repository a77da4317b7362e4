// quorweb's account file.
#include "AccountStore.h"
#include <cerrno>
#include <crypt.h>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* cHeader = "quorweb accounts 1";

bool Clean(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

bool AccountStore::SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool AccountStore::Load(std::string& error, int& skipped)
{
    m_accounts.clear();
    skipped = 0;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
    {
        if (errno == ENOENT)
            return true;
        error = std::strerror(errno);
        return false;
    }
    std::string line;
    bool first = true;
    while (std::getline(in, line))
    {
        if (first)
        {
            first = false;
            if (line == cHeader)
                continue;
        }
        std::vector<std::string> parts;
        std::stringstream fields(line);
        std::string part;
        while (std::getline(fields, part, '\t'))
            parts.push_back(part);
        Account a;
        char* end = nullptr;
        unsigned long id = parts.size() == 4 ? std::strtoul(parts[0].c_str(), &end, 10) : 0;
        if (parts.size() != 4 || !end || *end || id == 0 || id > UINT32_MAX || parts[1].empty() ||
            Find(parts[1]) >= 0 || parts[3].empty())
        {
            ++skipped;
            continue;
        }
        a.playerId = static_cast<uint32_t>(id);
        a.name = parts[1];
        a.email = parts[2];
        a.hash = parts[3];
        m_accounts.push_back(a);
    }
    return true;
}

int AccountStore::Find(const std::string& name) const
{
    for (size_t i = 0; i < m_accounts.size(); ++i)
        if (SameName(m_accounts[i].name, name))
            return static_cast<int>(i);
    return -1;
}

uint32_t AccountStore::NextPlayerId() const
{
    uint32_t next = cFirstPlayerId;
    for (const Account& a : m_accounts)
        if (a.playerId >= next)
            next = a.playerId + 1;
    return next;
}

bool AccountStore::Add(const Account& account, std::string& error)
{
    std::vector<Account> accounts = m_accounts;
    accounts.push_back(account);
    if (!Write(accounts, error))
        return false;
    m_accounts.swap(accounts);
    return true;
}

bool AccountStore::Replace(int index, const Account& account, std::string& error)
{
    std::vector<Account> accounts = m_accounts;
    accounts[static_cast<size_t>(index)] = account;
    if (!Write(accounts, error))
        return false;
    m_accounts.swap(accounts);
    return true;
}

bool AccountStore::Write(const std::vector<Account>& accounts, std::string& error) const
{
    std::string text = std::string(cHeader) + "\n";
    for (const Account& a : accounts)
    {
        if (!Clean(a.name) || !Clean(a.email) || !Clean(a.hash) || a.name.find('\t') != std::string::npos)
        {
            error = "an account field holds a control character";
            return false;
        }
        text += std::to_string(a.playerId) + "\t" + a.name + "\t" + a.email + "\t" + a.hash + "\n";
    }
    std::string temporary = m_path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
    {
        error = std::strerror(errno);
        return false;
    }
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    int saved = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(name.data(), m_path.c_str()) != 0)
    {
        saved = errno;
        ok = false;
    }
    if (!ok)
    {
        error = std::strerror(saved ? saved : EIO);
        unlink(name.data());
    }
    return ok;
}

std::string AccountStore::Hash(const std::string& password)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting))
        return "";
    auto data = std::make_unique<crypt_data>();
    const char* hash = crypt_r(password.c_str(), setting, data.get());
    if (!hash || hash[0] == '*')
        return "";
    return hash;
}

bool AccountStore::Verify(const std::string& password, const std::string& hash)
{
    auto data = std::make_unique<crypt_data>();
    const char* computed = crypt_r(password.c_str(), hash.c_str(), data.get());
    std::string mine = computed && computed[0] != '*' ? computed : "";
    // Every byte is compared, whatever the first difference.
    size_t length = mine.size() > hash.size() ? mine.size() : hash.size();
    unsigned char difference = mine.size() == hash.size() && !mine.empty() ? 0 : 1;
    for (size_t i = 0; i < length; ++i)
    {
        unsigned char a = i < mine.size() ? static_cast<unsigned char>(mine[i]) : 0;
        unsigned char b = i < hash.size() ? static_cast<unsigned char>(hash[i]) : 0;
        difference |= static_cast<unsigned char>(a ^ b);
    }
    return difference == 0;
}
