// quorweb's accounts: a file readable and writable by its owner only, rewritten whole through a temporary
// file, so a failed write keeps the old file and the old accounts. It holds no password: each account keeps
// a salted yescrypt hash. Names compare without regard to case; each account keeps its spelling and its
// player ID for good.
#pragma once
#include <cstdint>
#include <string>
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

    explicit AccountStore(std::string path) : m_path(std::move(path)) {}
    // A missing file is an empty store; false (with the reason) for a file that cannot be read. Lines that
    // are not accounts are skipped and counted in skipped.
    bool Load(std::string& error, int& skipped);
    // Index of the account with this name, or -1.
    int Find(const std::string& name) const;
    const Account& At(int index) const { return m_accounts[static_cast<size_t>(index)]; }
    size_t Count() const { return m_accounts.size(); }
    uint32_t NextPlayerId() const;
    // Both store the change only when the file was written; false (with errno's reason) leaves everything.
    bool Add(const Account& account, std::string& error);
    bool Replace(int index, const Account& account, std::string& error);

    // A new salted hash of the password, or "" when hashing failed.
    static std::string Hash(const std::string& password);
    // Compares the password's hash with the stored one in constant time.
    static bool Verify(const std::string& password, const std::string& hash);
    static bool SameName(const std::string& a, const std::string& b);

private:
    bool Write(const std::vector<Account>& accounts, std::string& error) const;

    std::string m_path;
    std::vector<Account> m_accounts;
};
