// The client's commands to the ZireZir, word for word, and the quote replacement they rely on.
#include "GameClient/Game/QuorCommandFormatter.h"
#include "GameClient/Game/UsageLogRecord.h"
#include <cstring>
#include <gtest/gtest.h>

TEST(CommandFormatter, QuoteReplacementKeepsWithinTheBuffer)
{
    struct
    {
        const char* text;
        size_t size;
        const char* expected;
    } cases[] = {
        {"say \"hi\"", 64, "say ''hi''"},
        {"\"\"", 64, "''''"},
        {"abcdef", 4, "abc"},
        // Two apostrophes need three places (with the terminator); otherwise the copy stops.
        {"ab\"c", 4, "ab"},
        {"a\"c", 4, "a''"},
        {"", 8, ""},
    };
    for (const auto& c : cases)
    {
        char out[64];
        std::memset(out, 'Z', sizeof out);
        QuorCommandFormatter::ReplaceQuotes(c.text, out, c.size);
        EXPECT_STREQ(out, c.expected) << c.text << " / " << c.size;
    }
}

TEST(CommandFormatter, CommandsWordForWord)
{
    VersionNumber version(2, 5, 0, 317);
    struct
    {
        std::string line;
        const char* expected;
    } cases[] = {
        {QuorCommandFormatter::Logon("Word\"smith", "pw", 65534, version, 4000000001u, 77),
         "logon \"Word''smith\" \"pw\" 65534 2 5 317 317 4000000001 77"},
        {QuorCommandFormatter::StartPlay(), "start_play"},
        {QuorCommandFormatter::Logoff("ip2130706433"), "logoff ip2130706433 \"I got tired\""},
        {QuorCommandFormatter::ListSyncAcknowledge(), "list_sync_acknowledge"},
        {QuorCommandFormatter::Answer(12345, "ip1", 3, "Quick \"red\" mouse"),
         "response answer 12345 ip1 3 \"Quick ''red'' mouse\""},
        {QuorCommandFormatter::Vote("bob", 3), "response vote bob 3"},
        {QuorCommandFormatter::Category(2, 4), "response category 2 4"},
        // Replaced like every other quoted text, so the name cannot end the word early.
        {QuorCommandFormatter::FindPlayer("a\"b"), "command find_player \"a''b\""},
        {QuorCommandFormatter::LogString("QRM,5,1,77,42,900"), "command log_string \"QRM,5,1,77,42,900\""},
        {QuorCommandFormatter::Chat("she said \"hi\""), "chat \"she said ''hi''\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, c.expected);
}

TEST(CommandFormatter, LongLinesAreCut)
{
    EXPECT_EQ(
        QuorCommandFormatter::Logon(std::string(600, 'u').c_str(), "p", 1, VersionNumber(1, 0, 0, 1), 1, 1)
            .size(),
        512u);
}

TEST(CommandFormatter, LongAnswersAreCutToFourHundredWithTheirClosingQuote)
{
    // "response answer 1 ip1 1 \"" is 25 characters; the closing quote makes a 26th.
    const std::string prefix = "response answer 1 ip1 1 \"";
    const std::string nick63(63, 'n');
    const std::string longPrefix = "response answer 2147483647 " + nick63 + " 65535 \"";
    struct
    {
        std::string nick;
        uint32_t milliseconds;
        int round;
        std::string answer;
        std::string expected;
    } cases[] = {
        {"ip1", 1, 1, std::string(373, 'a'), prefix + std::string(373, 'a') + "\""}, // 399: untouched
        {"ip1", 1, 1, std::string(374, 'a'), prefix + std::string(374, 'a') + "\""}, // 400: untouched
        {"ip1", 1, 1, std::string(375, 'a'), prefix + std::string(374, 'a') + "\""}, // 401: one cut
        {"ip1", 1, 1, std::string(512, 'a'), prefix + std::string(374, 'a') + "\""},
        // Each double quote becomes two apostrophes before the cut.
        {"ip1", 1, 1, std::string(400, '"'), prefix + std::string(374, '\'') + "\""},
        {"ip1", 1, 1, std::string(372, 'a') + "\"", prefix + std::string(372, 'a') + "''\""},
        {"ip1", 1, 1, std::string(373, 'a') + "\"", prefix + std::string(373, 'a') + "'\""},
        // The longest words before the phrase still leave it room.
        {nick63, 2147483647u, 65535, std::string(512, 'b'),
         longPrefix + std::string(400 - longPrefix.size() - 1, 'b') + "\""},
    };
    for (const auto& c : cases)
    {
        std::string line =
            QuorCommandFormatter::Answer(c.milliseconds, c.nick.c_str(), c.round, c.answer.c_str());
        EXPECT_EQ(line, c.expected) << c.answer.size();
        EXPECT_LE(line.size(), QuorCommandFormatter::cMaxQuotedCommand);
        EXPECT_EQ(line.back(), '"');
    }
}

TEST(CommandFormatter, LongQuotedTextsKeepTheirClosingQuoteOverTheRelay)
{
    const std::string text(600, 'c');
    const struct
    {
        std::string line;
        const char* head;
    } cases[] = {
        {QuorCommandFormatter::Chat(text.c_str()), "chat \""},
        {QuorCommandFormatter::FindPlayer(text.c_str()), "command find_player \""},
        {QuorCommandFormatter::LogString(text.c_str()), "command log_string \""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(c.line, c.head + std::string(399 - std::strlen(c.head), 'c') + "\"");
        // The IRC line the client sends to the longest channel name, and as the server relays it to the
        // ZireZir with the client's own prefix: both within 512 characters.
        std::string sent = "PRIVMSG #" + std::string(63, 'r') + " :" + c.line + "\n";
        std::string relayed = ":ip4294967295!" + std::string(10, 'u') + "@" + std::string(63, 'h') +
                              " PRIVMSG ZireZir :" + c.line + "\r\n";
        EXPECT_LE(sent.size(), 512u);
        EXPECT_LE(relayed.size(), 512u);
    }
}

TEST(CommandFormatter, UsageLogRecordsAreCommaSeparated)
{
    EXPECT_EQ(UsageLogRecord::Format(4, 77, 42, UsageLogRecord::Join({900, 9, 2})), "QRM,4,1,77,42,900,9,2");
    EXPECT_EQ(UsageLogRecord::Format(2, 77, 42, "0,adname,15"), "QRM,2,2,77,42,0,adname,15");
    EXPECT_EQ(UsageLogRecord::Format(3, 77, -5, ""), "QRM,3,1,77,0");
}
