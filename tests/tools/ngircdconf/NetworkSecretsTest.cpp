// The network's secrets file: made once with fresh random secrets, owner-only, read back unchanged by a
// second start; a file others may read, a damaged one or one lacking a secret is refused without its
// values in the message.
#include "NetworkSecrets.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

// Gives each test a fresh temporary folder and the secrets file's path inside it, and removes the
// folder after each test.
class Secrets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-secrets-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_path = m_folder + "/network-secrets.ini";
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Permissions are set after writing, so a case can give the file group or other read bits, or
    // owner read only.
    void WriteFile(const std::string& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
    {
        std::ofstream(m_path) << text;
        fs::permissions(m_path, perms);
    }
    std::string m_folder, m_path;
};
} // namespace

TEST_F(Secrets, MadeOnceOwnerOnlyAndReadBackBySecondStart)
{
    NetworkSecrets first;
    std::string error;
    ASSERT_TRUE(first.LoadOrCreate(m_path, error)) << error;
    struct stat st
    {
    };
    ASSERT_EQ(stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const std::string* s : {&first.linkPassword, &first.hostsKey, &first.operatorPassword})
    {
        // Each secret is lowercase hex, two characters per random byte, so its length is twice
        // cRandomBytes.
        EXPECT_EQ(s->size(), 2 * NetworkSecrets::cRandomBytes);
        EXPECT_EQ(s->find_first_not_of("0123456789abcdef"), std::string::npos) << *s;
    }
    // Distinct values show that each secret is drawn separately.
    EXPECT_NE(first.linkPassword, first.hostsKey);
    EXPECT_NE(first.hostsKey, first.operatorPassword);

    // The second load finds the file and must read it back instead of making new secrets.
    NetworkSecrets second;
    ASSERT_TRUE(second.LoadOrCreate(m_path, error)) << error;
    EXPECT_EQ(second.linkPassword, first.linkPassword);
    EXPECT_EQ(second.hostsKey, first.hostsKey);
    EXPECT_EQ(second.operatorPassword, first.operatorPassword);
}

TEST_F(Secrets, AFileOthersMayReadADamagedOrIncompleteOneIsRefused)
{
    // Each of the three names gets a 20-character value of one repeated letter, so any leak of a
    // value into a message can be spotted.
    const std::string good = "link-password = aaaaaaaaaaaaaaaaaaaa\nhosts-key = bbbbbbbbbbbbbbbbbbbb\n"
                             "operator-password = cccccccccccccccccccc\n";
    struct Case
    {
        std::string text;
        fs::perms perms;
        const char* message;
    } cases[] = {
        {good, fs::perms::owner_read | fs::perms::group_read, "may be read by others"},
        {good, fs::perms::owner_read | fs::perms::others_read, "may be read by others"},
        {"link-password = short\nhosts-key = bbbbbbbbbbbbbbbbbbbb\noperator-password = "
         "cccccccccccccccccccc\n",
         fs::perms::owner_read, "damaged line (link-password)"},
        {good + "hosts-key = bad key with spaces\n", fs::perms::owner_read, "damaged line (hosts-key)"},
        {good + "colour = dddddddddddddddddddd\n", fs::perms::owner_read, "damaged line (unknown name)"},
        {"link-password = aaaaaaaaaaaaaaaaaaaa\n", fs::perms::owner_read, "lacks"},
    };
    for (const Case& c : cases)
    {
        WriteFile(c.text, c.perms);
        NetworkSecrets secrets;
        std::string error;
        EXPECT_FALSE(secrets.LoadOrCreate(m_path, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // No value, or part of one, from any case may appear in the error.
        for (const char* secret : {"aaaaaaaa", "bbbbbbbb", "short", "bad key", "dddddddd"})
            EXPECT_EQ(error.find(secret), std::string::npos) << error;
        // The previous file may be owner read-only, which can keep ofstream from reopening it for
        // writing, so it is removed before the next case writes.
        fs::remove(m_path);
    }
    // A comment line starting with ';' and a blank line are accepted, and an owner read-only file
    // is enough to load.
    WriteFile("; comment\n\n" + good, fs::perms::owner_read);
    NetworkSecrets secrets;
    std::string error;
    EXPECT_TRUE(secrets.LoadOrCreate(m_path, error)) << error;
    EXPECT_EQ(secrets.hostsKey, "bbbbbbbbbbbbbbbbbbbb");
}
