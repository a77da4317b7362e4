// The host's log: passwords masked, chat left out unless asked for, and two files kept past the size limit.
#include "HostLog.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

// Loggable rewrites a line for the log. A logon's password becomes a quoted "****", with the
// keyword lowercased and an unquoted name quoted: "LOGON Amy secret 1" gives logon "Amy" "****" 1.
// Chat text is replaced unless SetLogChat(true), and a control byte such as \x01 becomes '?'.
TEST(HostLogLines, PasswordsAreMaskedAndChatIsOptional)
{
    HostLog log;
    struct Case
    {
        const char* text;
        bool chat;
        const char* expected;
    } cases[] = {
        {"logon \"Amy\" \"secret pw\" 1234 1 0 25 25 7 9", false,
         "logon \"Amy\" \"****\" 1234 1 0 25 25 7 9"},
        {"LOGON Amy secret 1", false, "logon \"Amy\" \"****\" 1"},
        {"chat \"hello\"", false, "chat (text not logged)"},
        {"chat \"hello\"", true, "chat \"hello\""},
        {"response answer 1 ip1 1 \"a\x01"
         "b\"",
         false, "response answer 1 ip1 1 \"a?b\""},
    };
    for (const Case& c : cases)
    {
        log.SetLogChat(c.chat);
        EXPECT_EQ(log.Loggable(c.text), c.expected) << c.text;
    }
}

TEST(HostLogLines, KeepsTwoFilesPastTheLimit)
{
    char pattern[] = "/tmp/quor-hostlog-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string path = folder + "/zirezir.log";
    {
        HostLog log;
        // A 1000-byte limit and 100 lines of about 47 characters each force several rotations.
        // Even so, only path and path.1 may exist, and the current file stays under 1100 bytes and
        // holds the newest line.
        ASSERT_TRUE(log.Open(path, 1000));
        for (int i = 0; i < 100; ++i)
            log.Line("line " + std::to_string(i) + std::string(40, 'x'));
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".1"));
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    EXPECT_LT(std::filesystem::file_size(path), 1100u);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("line 99"), std::string::npos);
    std::filesystem::remove_all(folder);
}
