// quorweb's accounts: a file readable and writable by its owner only, rewritten whole through a temporary
// file, so a failed write keeps the old file and the old accounts. It holds no password: each account keeps
// a salted yescrypt hash. Names compare without regard to case; each account keeps its spelling and its
// player ID for good. Several stores (also in other processes) may share one file: a change is made under
// an exclusive lock on the file to the accounts read from it again, so no store loses another's accounts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct Account
{
    uint32_t playerId = 0;
    std::string name;
    std::string email;
    std::string hash;
};

class AccountStore
{
public:
    static constexpr uint32_t cFirstPlayerId = 1000001;

    enum class Stored
    {
        Yes,
        // Another account holds the name.
        NameTaken,
        // The account is no longer in the file.
        Gone,
        // The file could not be locked, read or written (the reason in error).
        Failed
    };

    explicit AccountStore(std::string path) : m_path(std::move(path)) {}
    // A missing file is an empty store; false (with the reason) for a file that cannot be read, which
    // keeps the accounts known. Lines that are not accounts are skipped and counted in skipped.
    bool Load(std::string& error, int& skipped);
    // Reads the file again when it changed since it was last read; false when it cannot be read.
    bool Refresh(std::string& error);
    // Index of the account with this name, or -1.
    int Find(const std::string& name) const { return FindIn(m_accounts, name); }
    const Account& At(int index) const { return m_accounts[static_cast<size_t>(index)]; }
    size_t Count() const { return m_accounts.size(); }
    // Adds the account with the next free player ID of the file, which it sets in account.
    Stored Add(Account& account, std::string& error);
    // Replaces the account that has account's player ID.
    Stored Replace(const Account& account, std::string& error);

    // A new salted hash of the password, or "" when hashing failed.
    static std::string Hash(const std::string& password);
    // Compares the password's hash with the stored one in constant time.
    static bool Verify(const std::string& password, const std::string& hash);
    static bool SameName(const std::string& a, const std::string& b);
    // The hashes computed by this process so far (by Hash and Verify).
    static unsigned long Hashes();

private:
    struct Stamp
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long seconds = 0;
        long nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static int FindIn(const std::vector<Account>& accounts, const std::string& name);
    Stamp CurrentStamp() const;
    // Reads the file again under its lock and stores change's accounts when it answers Yes.
    Stored Update(const std::function<Stored(std::vector<Account>&)>& change, std::string& error);
    // A descriptor holding the exclusive lock of the file that is at the path now; -1 on failure.
    int LockFile(std::string& error) const;
    bool Write(const std::vector<Account>& accounts, std::string& error) const;

    std::string m_path;
    std::vector<Account> m_accounts;
    Stamp m_stamp;
};
