// The three account programs behind quorweb: validate, register and change, each taking a posted form and
// giving the answer text ("Result=0&..."). Results: validate 0, 5, 6, 8 (a stored name now on the word
// list), 13; register 0, 1, 4, 6, 8, 9, 13, 14; change 0, 4, 5, 6, 8, 9, 13, 14. Detail names the field of
// 13 and 14 (1 name, 2 password, 3 e-mail). A failed logon costs one hash whether or not the name exists.
// Password checks have a failure budget per user name and per client address (the host's own checks one
// of their own, per name and the player's address the host names in "Player"): past it the answer is the
// wrong password's (register: the name taken), without a hash. Another machine's address may store accounts
// within the same kind of budget, each one counted: past it register answers 9 without a hash. The programs
// may run on several threads at once.
#pragma once
#include "AccountStore.h"
#include "FailureBudget.h"
#include "QuorWebServer.h"
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class FormFields;

class AccountService
{
public:
    using Request = QuorWebServer::PostRequest;
    using Reply = QuorWebServer::PostReply;

    explicit AccountService(AccountStore& store);

    // Adds words (lower case) that names may not contain.
    void AddWords(const std::vector<std::string>& words);
    bool OnWordList(const std::string& name) const;

    Reply Validate(const Request& request);
    Reply Register(const Request& request);
    Reply Change(const Request& request);

    // The key a client address is budgeted under: an IPv6 address by its /64 network, which one machine
    // may hold whole.
    static std::string AddressKey(const std::string& address);

private:
    static Reply Answer(int result, int detail = -1, std::string note = "");
    // A copy of the account with this name as the file holds it now; false when there is none.
    bool Lookup(const std::string& name, Account& account);
    // Checks the password against the account's hash, or a decoy when none was found (one hash either way);
    // 0, 5 or 6.
    int Check(bool found, const Account& account, const std::string& password) const;
    // Whether the caller may have a password for name checked now; player: the address the game host checks
    // for (its own requests only).
    bool Allowed(const std::string& name, const Request& request, const std::string& player = "");
    // Counts a wrong password for name from the caller; the log's note when that starts a block.
    std::string Failed(const std::string& name, const Request& request, const std::string& player = "");
    // 0 when the name may be registered, else the result (14 with detail, or 8).
    int NameProblem(const std::string& name, int& detail) const;

    AccountStore& m_store;
    // Holds the store's accounts still while one request reads or changes them; never over a hash.
    std::mutex m_storeLock;
    std::vector<std::string> m_words;
    std::string m_decoyHash;
    std::atomic<uint32_t> m_nextSession;
    FailureBudget m_hostNames;
    FailureBudget m_names;
    FailureBudget m_addresses;
    FailureBudget m_registrations;
};
