// The bots answer what they do not understand: a logged-on member's unknown line or chat-box command gets one
// private chat line naming what the bot understands, at most one per member in the reply gap; what a bot
// understands, and anyone outside the logged-on members, gets none. Usage records go to the usage hook.
#include "GameList.h"
#include "HostTable.h"
#include "RoomGame.h"
#include <gtest/gtest.h>

namespace
{
RoomGame::Settings Room() { return HostTable::Room(7); }

// The chat lines the bot sent to nick.
std::vector<std::string> Chats(const HostTable& t, const std::string& nick)
{
    std::vector<std::string> out;
    for (const std::string& line : t.To(nick))
        if (line.rfind("chat ", 0) == 0)
            out.push_back(line);
    return out;
}
} // namespace

TEST(HostAnswers, UnknownLinesGetOnePrivateChatNamingWhatTheBotUnderstands)
{
    struct Case
    {
        std::string line;
        // A fragment of the answer; null: no answer.
        const char* answer;
    } cases[] = {
        {"chat \"/dance now\"",
         "chat \"Sorry, I don't know the command /dance. I take answers, votes (/vote N)"},
        {"chat \"  /x\"", "the command /x. "},
        {"chat \"hello bot\"", "chat \"Sorry, I run the game and don't chat. I take answers"},
        {"jump \"high\"", "chat \"Sorry, I don't understand jump. I understand start_play, response"},
        {"response dance 1 2", "I don't understand response."},
        {"command find_player \"Amy\"", "I don't understand command."},
        // A quote in the echoed word cannot end the answer's text early.
        {"ab\"cd", "I don't understand ab''cd. "},
        {"", "I don't understand that. "},
        {"chat \"/" + std::string(100, 'z') + "\"", "command /zzzzzzzzzzzzzzzzzzzzzzz. I take"},
        // Understood, even when not taken now: no answer.
        {"response answer 10 ip101 7 \"late\"", nullptr},
        {"response vote ip9 1", nullptr},
        {"response category 1 1", nullptr},
        {"list_sync_acknowledge", nullptr},
        {"start_play", nullptr},
        {"command log_string \"QRM,4,1,0,0\"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        RoomGame room(Room());
        HostTable t(room);
        t.LogOn("ip101", "Amy");
        t.Say("ip101", "start_play");
        t.Say("ip101", c.line);
        std::vector<std::string> chats = Chats(t, "ip101");
        if (!c.answer)
        {
            EXPECT_TRUE(chats.empty()) << chats[0];
            continue;
        }
        ASSERT_EQ(chats.size(), 1u);
        EXPECT_NE(chats[0].find(c.answer), std::string::npos) << chats[0];
        // One quoted text, the vocabulary's chat form, that the bot can send whole.
        EXPECT_EQ(chats[0].back(), '"');
        EXPECT_EQ(std::count(chats[0].begin(), chats[0].end(), '"'), 2) << chats[0];
        EXPECT_LE(chats[0].size(), HostWords::cMaxEcho) << chats[0];
    }
}

TEST(HostAnswers, AMemberIsAnsweredAtMostOncePerGapAndOutsidersNever)
{
    RoomGame room(Room());
    HostTable t(room);
    t.LogOn("ip101", "Amy");
    t.LogOn("ip102", "Bob");
    // A flood within the gap gets one answer; another member is answered on its own.
    for (int i = 0; i < 50; ++i)
    {
        t.Say("ip101", "chat \"/spam\"");
        t.now += HostChannel::cReplyGapMs / 100;
    }
    EXPECT_EQ(Chats(t, "ip101").size(), 1u);
    t.Say("ip102", "chat \"/spam\"");
    EXPECT_EQ(Chats(t, "ip102").size(), 1u);
    t.now += HostChannel::cReplyGapMs / 2;
    t.Say("ip101", "chat \"/spam\"");
    EXPECT_EQ(Chats(t, "ip101").size(), 2u) << "the gap has passed";
    t.Say("ip101", "chat \"/spam\"");
    EXPECT_EQ(Chats(t, "ip101").size(), 2u);

    // Not in the channel, in it but not logged on, or refused: no answer.
    t.Say("ip900", "chat \"/spam\"");
    t.Join("ip103");
    t.Say("ip103", "chat \"/spam\"");
    t.Join("ip104");
    t.Say("ip104", HostTable::LogonLine("Dan", 1, 0) + " x");
    t.now += HostChannel::cReplyGapMs;
    t.Say("ip104", "chat \"/spam\"");
    for (const char* nick : {"ip900", "ip103", "ip104"})
        EXPECT_TRUE(Chats(t, nick).empty()) << nick;
}

TEST(HostAnswers, TheListAnswersItsOwnVocabularyAndBothHandUsageRecordsOn)
{
    GameList list("quorlist", "QuorList", 5);
    RoomGame room(Room());
    std::vector<std::string> records;
    auto keep = [&](const HostChannel::Member& m, const std::string& record) {
        records.push_back(m.user + ": " + record);
    };
    list.usageRecord = keep;
    room.usageRecord = keep;
    HostTable l(list), r(room);
    l.LogOn("ip201", "Cat");
    l.Say("ip201", "start_play");
    std::vector<std::string> chats = Chats(l, "ip201");
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_NE(
        chats[0].find("I don't understand start_play. I am the game list: I understand logon, logoff and "
                      "command find_player."),
        std::string::npos)
        << chats[0];
    l.Say("ip201", "command log_string \"QRM,1,1\"");
    r.LogOn("ip101", "Amy");
    r.Say("ip101", "command LOG_STRING \"QRM,4,1,\"\"x\"");
    // Before the logon a record is not taken.
    r.Join("ip102");
    r.Say("ip102", "command log_string \"QRM,9\"");
    EXPECT_EQ(records, (std::vector<std::string>{"Cat: QRM,1,1", "Amy: QRM,4,1,"}));
}
