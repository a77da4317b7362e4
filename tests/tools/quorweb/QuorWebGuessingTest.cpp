// Password guessing against quorweb's account programs, served in this process so the hashes can be
// counted: past five wrong passwords for a name, or from an address, within a minute the answer is the
// wrong password's and no hash is computed; the host's own checks keep a budget of their own; another name
// from another address is still checked. Two stores on one accounts file keep each other's accounts.
#include "AccountService.h"
#include "AccountStore.h"
#include "QuorWebProcess.h"
#include "QuorWebServer.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace
{
class QuorWebGuessing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-web-guess-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_store = std::make_unique<AccountStore>(m_folder + "/accounts");
        m_service = std::make_unique<AccountService>(*m_store);
        using Program = AccountService::Reply (AccountService::*)(const AccountService::Request&);
        const std::pair<const char*, Program> routes[] = {{"/accounts/validate", &AccountService::Validate},
                                                          {"/accounts/register", &AccountService::Register},
                                                          {"/accounts/change", &AccountService::Change}};
        for (const auto& [target, program] : routes)
            m_server.AddPost(target, [this, program = program](const AccountService::Request& request) {
                return (m_service.get()->*program)(request);
            });
        ASSERT_TRUE(m_server.Start(0));
        m_client = std::make_unique<QuorWebProcess>(QUORWEB_PATH, m_folder + "/unused");
        m_client->UsePort(m_server.Port());
    }
    void TearDown() override
    {
        m_server.Stop();
        std::filesystem::remove_all(m_folder);
    }

    std::string m_folder;
    std::unique_ptr<AccountStore> m_store;
    std::unique_ptr<AccountService> m_service;
    QuorWebServer m_server;
    std::unique_ptr<QuorWebProcess> m_client;
};
} // namespace

TEST_F(QuorWebGuessing, PastTheBudgetNoHashIsComputedAndTheAnswerIsAWrongPassword)
{
    for (const char* name : {"alice", "bobby", "carol", "david", "erin"})
        ASSERT_EQ(m_client->Post("/accounts/register",
                                 std::string("Email=") + name + "@x.org&Name=" + name + "&Password=secret"),
                  "Result=0");
    struct Case
    {
        const char* from;
        const char* target;
        std::string body;
        std::string answer; // a prefix of the answer
        bool hashed;
    };
    std::vector<Case> cases;
    // Ten wrong passwords for one name from one address: five are checked, the rest are not.
    for (int i = 0; i < 10; ++i)
        cases.push_back({"127.0.0.3", "/accounts/validate", "Name=alice&Password=guess" + std::to_string(i),
                         "Result=6", i < 5});
    const std::vector<Case> after = {
        {"127.0.0.4", "/accounts/validate", "Name=bobby&Password=secret",
         "Result=0&PlayerNameOriginal=bobby&", true},
        // The name is blocked for the LAN, the right password too; the host's checks are apart.
        {"127.0.0.5", "/accounts/validate", "Name=ALICE&Password=secret", "Result=6", false},
        {"127.0.0.1", "/accounts/validate", "Name=alice&Password=secret",
         "Result=0&PlayerNameOriginal=alice&", true},
        // The address is blocked for every name.
        {"127.0.0.3", "/accounts/validate", "Name=bobby&Password=secret", "Result=6", false},
        {"127.0.0.3", "/accounts/change", "NameOriginal=bobby&PasswordOriginal=secret&Email=b@y.org",
         "Result=6", false},
        // An unknown name costs a hash like a known one.
        {"127.0.0.4", "/accounts/validate", "Name=nobody&Password=secret", "Result=5", true},
    };
    cases.insert(cases.end(), after.begin(), after.end());
    // "Already yours" tells a right password: five wrong ones, then the right one is not checked; while
    // blocked, the answer no longer tells whether the e-mail is the account's either.
    for (int i = 0; i < 5; ++i)
        cases.push_back({"127.0.0.6", "/accounts/register", "Email=carol@x.org&Name=carol&Password=guess",
                         "Result=6", true});
    for (const char* email : {"carol@x.org", "other@x.org"})
        cases.push_back({"127.0.0.6", "/accounts/register",
                         std::string("Email=") + email + "&Name=carol&Password=secret", "Result=4", false});
    // Wrong passwords of the change program count as well, from the host too.
    for (int i = 0; i < 6; ++i)
        cases.push_back({"127.0.0.1", "/accounts/change",
                         "NameOriginal=david&PasswordOriginal=" + std::string(i < 5 ? "guess" : "secret") +
                             "&Email=d@y.org",
                         "Result=6", i < 5});
    // The game host names the player it checks for: one player's failures block that player only, so no
    // player can lock another out of the rooms.
    for (int i = 0; i < 6; ++i)
        cases.push_back({"127.0.0.1", "/accounts/validate",
                         "Name=erin&Password=" + std::string(i < 5 ? "guess" : "secret") + "&Player=10.0.0.7",
                         "Result=6", i < 5});
    cases.push_back({"127.0.0.1", "/accounts/validate", "Name=erin&Password=secret&Player=10.0.0.8",
                     "Result=0&PlayerNameOriginal=erin&", true});
    // Names past 64 bytes are budgeted by their first 64: a flood of long names keeps the budget small.
    std::string longName(64, 'x');
    for (int i = 0; i < 6; ++i)
        cases.push_back({"127.0.0.1", "/accounts/validate",
                         "Name=" + longName + std::to_string(i) + "&Password=guess",
                         i < 5 ? "Result=5" : "Result=6", i < 5});
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + " from " + c.from + ": " + c.body);
        m_client->SetClientAddress(c.from);
        unsigned long before = AccountStore::Hashes();
        std::string answer;
        EXPECT_EQ(m_client->Post(c.target, c.body, answer), 200);
        EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << answer;
        EXPECT_EQ(AccountStore::Hashes() - before, c.hashed ? 1u : 0u);
    }
}

TEST_F(QuorWebGuessing, OtherMachinesRegisterFiveAccountsAMinuteEach)
{
    // Past five, another machine waits (without a hash); the host and other machines do not.
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.3", "Result=0"}, {"127.0.0.3", "Result=0"}, {"127.0.0.3", "Result=0"},
        {"127.0.0.3", "Result=0"}, {"127.0.0.3", "Result=0"}, {"127.0.0.3", "Result=9&Detail=0"},
        {"127.0.0.4", "Result=0"}, {"127.0.0.1", "Result=0"},
    };
    int n = 0;
    for (const auto& [from, expected] : cases)
    {
        std::string body = "Email=a@x.org&Name=player" + std::to_string(++n) + "&Password=secret";
        SCOPED_TRACE(std::string(from) + ": " + body);
        m_client->SetClientAddress(from);
        unsigned long before = AccountStore::Hashes();
        EXPECT_EQ(m_client->Post("/accounts/register", body), expected);
        EXPECT_EQ(AccountStore::Hashes() - before, expected[7] == '0' ? 1u : 0u);
    }
    EXPECT_EQ(m_store->Count(), 7u);
}

TEST(AccountStoreSharing, TwoStoresOnOneFileKeepEachOthersAccounts)
{
    char pattern[] = "/tmp/quor-web-share-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string path = folder + "/accounts";
    // Both read the file while it is empty, then add accounts at the same time.
    AccountStore first(path), second(path);
    std::string error;
    int skipped = 0;
    ASSERT_TRUE(first.Load(error, skipped));
    ASSERT_TRUE(second.Load(error, skipped));
    auto addMany = [](AccountStore& store, const char* prefix) {
        for (int i = 0; i < 20; ++i)
        {
            Account account;
            account.name = prefix + std::to_string(i);
            account.email = "a@x.org";
            account.hash = "$y$stand-in";
            std::string error;
            EXPECT_EQ(store.Add(account, error), AccountStore::Stored::Yes) << error;
        }
    };
    std::thread other(addMany, std::ref(second), "second");
    addMany(first, "first");
    other.join();
    Account taken;
    taken.name = "SECOND3";
    EXPECT_EQ(first.Add(taken, error), AccountStore::Stored::NameTaken);

    AccountStore reader(path);
    ASSERT_TRUE(reader.Load(error, skipped));
    EXPECT_EQ(reader.Count(), 40u);
    EXPECT_EQ(skipped, 0);
    std::set<uint32_t> ids;
    for (size_t i = 0; i < reader.Count(); ++i)
        ids.insert(reader.At(static_cast<int>(i)).playerId);
    EXPECT_EQ(ids.size(), 40u) << "every account keeps a player ID of its own";
    // The other store's accounts are found once it looks again.
    ASSERT_TRUE(first.Refresh(error));
    EXPECT_GE(first.Find("second19"), 0);
    std::filesystem::remove_all(folder);
}

TEST(AccountStoreSharing, AFileThatCannotBeReadKeepsTheAccountsKnown)
{
    char pattern[] = "/tmp/quor-web-unread-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string path = folder + "/accounts";
    AccountStore store(path);
    Account account;
    account.name = "alice";
    account.email = "a@x.org";
    account.hash = "$y$stand-in";
    std::string error;
    ASSERT_EQ(store.Add(account, error), AccountStore::Stored::Yes) << error;
    // A folder in its place opens but cannot be read: that is an error, not an empty file.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_FALSE(store.Refresh(error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(store.Find("ALICE"), 0);
    std::filesystem::remove_all(folder);
}
