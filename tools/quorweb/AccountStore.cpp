// quorweb's account file.
#include "AccountStore.h"
#include <atomic>
#include <cerrno>
#include <crypt.h>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Write puts this line first in every file; Load skips a first line equal to it, and parses any
// other first line as an account, skipping it if it is not one.
constexpr const char* cHeader = "quorweb accounts 1";
// Counts every crypt_r call made by Hash and Verify in this process, whatever the store or thread;
// it is atomic because requests hash on several threads at once.
std::atomic<unsigned long> sHashes{0};

// False for any byte below 32 or equal to 127, tab and newline included, so no field can split or
// add a line when Write joins the fields with tabs and newlines.
bool Clean(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

// Loops because write may take fewer bytes than asked. It tries again after EINTR and returns
// false on any other error or on a write of zero bytes.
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

// The sizes are compared first, then strcasecmp ignores the case of ASCII letters: "Bob" and "BOB"
// are the same name.
bool AccountStore::SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The stamp is taken before the read, so a change made during the read leaves the file's stamp
// different and the next Refresh reads it again. Accounts are gathered in a local vector and
// swapped in only at the end, so every failure keeps the accounts known.
bool AccountStore::Load(std::string& error, int& skipped)
{
    skipped = 0;
    Stamp stamp = CurrentStamp();
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
    {
        // Only a missing file (ENOENT) counts as an empty store; any other open failure returns
        // its reason.
        if (errno != ENOENT)
        {
            error = std::strerror(errno);
            return false;
        }
        m_accounts.clear();
        m_stamp = stamp;
        return true;
    }
    std::vector<Account> accounts;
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
        // A line needs exactly four tab-separated fields. The ID must use its whole field in base
        // 10, be nonzero and fit 32 bits. The e-mail may be empty but the name and hash may not. A
        // later line that repeats a name in any case is skipped, so the first one wins.
        unsigned long id = parts.size() == 4 ? std::strtoul(parts[0].c_str(), &end, 10) : 0;
        if (parts.size() != 4 || !end || *end || id == 0 || id > UINT32_MAX || parts[1].empty() ||
            FindIn(accounts, parts[1]) >= 0 || parts[3].empty())
        {
            ++skipped;
            continue;
        }
        a.playerId = static_cast<uint32_t>(id);
        a.name = parts[1];
        a.email = parts[2];
        a.hash = parts[3];
        accounts.push_back(a);
    }
    // A read that failed part way is no shorter list of accounts: it would be written back as one.
    if (in.bad())
    {
        error = "cannot read the file";
        return false;
    }
    // Swapped only once the whole file has read well.
    m_accounts.swap(accounts);
    m_stamp = stamp;
    return true;
}

int AccountStore::FindIn(const std::vector<Account>& accounts, const std::string& name)
{
    for (size_t i = 0; i < accounts.size(); ++i)
        if (SameName(accounts[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// Device, inode, size and modification time to the nanosecond. A file renamed into place by a
// writer has a new inode, so it is seen even when the time and size match. A missing file gives
// the default stamp, with exists false.
AccountStore::Stamp AccountStore::CurrentStamp() const
{
    struct stat info;
    Stamp stamp;
    if (stat(m_path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

bool AccountStore::Refresh(std::string& error)
{
    // An unchanged stamp means the accounts in memory match the file, and nothing is read.
    if (CurrentStamp() == m_stamp)
        return true;
    int skipped = 0;
    return Load(error, skipped);
}

// The ID is set in the caller's account before Write runs, so it is already there when Update
// answers Failed.
AccountStore::Stored AccountStore::Add(Account& account, std::string& error)
{
    return Update(
        [&account](std::vector<Account>& accounts) {
            if (FindIn(accounts, account.name) >= 0)
                return Stored::NameTaken;
            // One past the highest ID in the file, never below cFirstPlayerId: IDs 1000001 and
            // 1000007 give 1000008, and an empty file gives 1000001. Update reads the file again
            // under its lock, so two stores sharing it cannot hand out one ID twice.
            uint32_t next = cFirstPlayerId;
            for (const Account& a : accounts)
                if (a.playerId >= next)
                    next = a.playerId + 1;
            account.playerId = next;
            accounts.push_back(account);
            return Stored::Yes;
        },
        error);
}

// The account is found by player ID, so a change may respell its name, even in case only.
AccountStore::Stored AccountStore::Replace(const Account& account, std::string& error)
{
    return Update(
        [&account](std::vector<Account>& accounts) {
            int index = -1;
            for (size_t i = 0; i < accounts.size() && index < 0; ++i)
                if (accounts[i].playerId == account.playerId)
                    index = static_cast<int>(i);
            if (index < 0)
                return Stored::Gone;
            // NameTaken only when a different account holds the new name in any case; an account
            // keeping or recasing its own name passes.
            int other = FindIn(accounts, account.name);
            if (other >= 0 && other != index)
                return Stored::NameTaken;
            accounts[static_cast<size_t>(index)] = account;
            return Stored::Yes;
        },
        error);
}

// The order is: lock, read the file again, change a copy, write it, then adopt the copy and its
// new stamp, and only then close the descriptor, which releases the lock. A refused change or a
// failed write leaves the accounts as just read.
AccountStore::Stored AccountStore::Update(const std::function<Stored(std::vector<Account>&)>& change,
                                          std::string& error)
{
    // Taken before Load, so no other writer can change the file between this read and this write.
    int lock = LockFile(error);
    if (lock < 0)
        return Stored::Failed;
    int skipped = 0;
    Stored stored = Load(error, skipped) ? Stored::Yes : Stored::Failed;
    std::vector<Account> accounts = m_accounts;
    if (stored == Stored::Yes)
        stored = change(accounts);
    if (stored == Stored::Yes && !Write(accounts, error))
        stored = Stored::Failed;
    if (stored == Stored::Yes)
    {
        m_accounts.swap(accounts);
        m_stamp = CurrentStamp();
    }
    close(lock);
    return stored;
}

// Loops because a writer may rename a new file over the path while this one waits for the old
// file's lock. Locking the old file would then guard nothing. At most 100 attempts.
int AccountStore::LockFile(std::string& error) const
{
    // A writer replaces the file while holding the old one's lock: whoever waited on the old file tries
    // again on the new one.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // O_CREAT lets a missing file still be locked. O_NOFOLLOW refuses a symbolic link at the
        // path.
        int fd = open(m_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0)
            break;
        int locked;
        while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR)
            ;
        struct stat held, current;
        if (locked == 0 && fstat(fd, &held) == 0 && stat(m_path.c_str(), &current) == 0 &&
            held.st_dev == current.st_dev && held.st_ino == current.st_ino)
            return fd;
        // Saved before close can change errno, so a failed flock reports its own reason.
        int saved = errno;
        close(fd);
        if (locked != 0)
        {
            errno = saved;
            break;
        }
    }
    // When the attempts run out, errno may hold no error, so EAGAIN supplies a reason.
    error = std::strerror(errno ? errno : EAGAIN);
    return -1;
}

// Every field is checked before any file is created, so a refused account leaves no temporary file
// behind.
bool AccountStore::Write(const std::vector<Account>& accounts, std::string& error) const
{
    std::string text = std::string(cHeader) + "\n";
    for (const Account& a : accounts)
    {
        // The tab test is already covered by Clean, since tab is below 32.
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
    // mkstemp replaces the X's to make a new file in the same directory, so the rename below stays
    // on one filesystem and replaces the old file in one step.
    int fd = mkstemp(name.data());
    if (fd < 0)
    {
        error = std::strerror(errno);
        return false;
    }
    // fsync runs before the rename, so the file that takes the path already holds all its bytes.
    // Each step runs only if the one before it succeeded.
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    // Kept before close can overwrite errno. A failure with errno 0 (a zero-byte write) is
    // reported as EIO.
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

// Draws a fresh salt for the "$y$" method, where a count of 0 picks the default cost and null
// random bytes let the library supply its own.
std::string AccountStore::Hash(const std::string& password)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // Any failure gives "", which Verify never matches.
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting))
        return "";
    // crypt_data is large, so it goes on the heap rather than the thread's stack. It is private to
    // this call, which lets several threads hash at once.
    auto data = std::make_unique<crypt_data>();
    ++sHashes;
    const char* hash = crypt_r(password.c_str(), setting, data.get());
    // A result starting with '*' is crypt's failure token.
    if (!hash || hash[0] == '*')
        return "";
    return hash;
}

// The stored hash serves as the setting, so crypt_r reuses its salt and cost.
bool AccountStore::Verify(const std::string& password, const std::string& hash)
{
    auto data = std::make_unique<crypt_data>();
    ++sHashes;
    const char* computed = crypt_r(password.c_str(), hash.c_str(), data.get());
    std::string mine = computed && computed[0] != '*' ? computed : "";
    // Every byte is compared, whatever the first difference.
    size_t length = mine.size() > hash.size() ? mine.size() : hash.size();
    // Starts at 1 when the lengths differ or the hash failed, so an empty computed hash never
    // matches, not even an empty stored one. Bytes past the shorter string are compared against 0.
    unsigned char difference = mine.size() == hash.size() && !mine.empty() ? 0 : 1;
    for (size_t i = 0; i < length; ++i)
    {
        unsigned char a = i < mine.size() ? static_cast<unsigned char>(mine[i]) : 0;
        unsigned char b = i < hash.size() ? static_cast<unsigned char>(hash[i]) : 0;
        difference |= static_cast<unsigned char>(a ^ b);
    }
    return difference == 0;
}

// Reads the counter of hashes computed by Hash and Verify so far.
unsigned long AccountStore::Hashes() { return sHashes; }
