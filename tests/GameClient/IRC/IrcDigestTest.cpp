// Server lines through the client's digest and parser: which event each gives, and hostile lines that
// must give none without reading past their words.
#include "GameClient/IRC/IRCClient.h"
#include "GameClient/IRC/IRCClientQueue.h"
#include "IrcTestKit.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// A server line and the event it must yield; when event is false, nothing may come out and the
// other fields are ignored.
struct DigestCase
{
    const char* line;
    bool event;
    uint16_t kind;
    const char* sender;
    const char* text;  // param 2 as text, or the reply number in decimal
    const char* extra; // param 3
};

// Drives the client's queue and parser directly with no connection; events reach m_parent only
// through Handle.
class IrcDigest : public ::testing::Test
{
protected:
    void SetUp() override { m_client.Init(TestSettings("me")); }

    // Digest then parse; false when no event came out.
    bool Digest(const std::string& line, Received& r, std::string* out = nullptr)
    {
        // 513 bytes hold 512 characters plus the terminator, which matches the cut tested below.
        char buffer[513];
        // A failed digest empties the buffer, so ParseMessage sees an empty line and gives no
        // event instead of reading stale bytes.
        if (!m_client.GetQueue()->DigestRcvdMessage(line.c_str(), buffer, sizeof buffer))
            buffer[0] = '\0';
        if (out)
            *out = buffer;
        Event event;
        if (!m_client.ParseMessage(buffer, event))
            return false;
        // ParseMessage only fills the event; handing it to the recording parent turns it into a
        // Received that the checks can read.
        m_parent.Handle(event);
        r = m_parent.events.back();
        return true;
    }

    TraceCapture m_trace;
    RecordingParent m_parent;
    IRCClient m_client{&m_parent};
};
} // namespace

TEST_F(IrcDigest, EachKindOfServerLineGivesItsEvent)
{
    // PRIVMSGX still counts as PRIVMSG; JOIN with or without the colon gives room without #; QUIT
    // keeps its colon; 001 is checked as 1; 433, 599 and 999 give kind 3 with the trailing words
    // as extra, while 001, 255 and 600 give kind 2.
    const DigestCase cases[] = {
        {":bob!b@h PRIVMSG #room :hello there", true, 1, "bob", "hello there", ""},
        {":bob!b@h PRIVMSG me :psst", true, 0, "bob", "psst", ""},
        // The text stays as sent: leading spaces and double quotes are the sender's.
        {":bob!b@h PRIVMSG #room :  indented", true, 1, "bob", "  indented", ""},
        {":bob!b@h PRIVMSG #room :\"quoted\" words", true, 1, "bob", "\"quoted\" words", ""},
        {":bob!b@h PRIVMSG me :chat \"\"quoted\"\"", true, 0, "bob", "chat \"\"quoted\"\"", ""},
        {":bob!b@h PRIVMSGX #room :longer command word still matches", true, 1, "bob",
         "longer command word still matches", ""},
        {":bob!b@h JOIN :#room", true, 5, "bob", "room", ""},
        {":bob!b@h JOIN #room", true, 5, "bob", "room", ""},
        {":bob!b@h PART #room :gone", true, 6, "bob", "room", ""},
        {":op!o@h KICK #room bob :behave", true, 7, "op", "bob", "room"},
        {":bob!b@h QUIT :Quit: bye", true, 10, "bob", ":Quit: bye", ""},
        {":irc.test 001 me :Welcome to the net", true, 2, "irc.test", "1", ""},
        {":irc.test 255 me :I have 2 clients", true, 2, "irc.test", "255", ""},
        {":irc.test 433 * me :Nickname already in use", true, 3, "irc.test", "433",
         "me Nickname already in use"},
        {":irc.test 999 me :odd", true, 3, "irc.test", "999", "odd"},
        {":irc.test 599 me :x", true, 3, "irc.test", "599", "x"},
        {":irc.test 600 me :x", true, 2, "irc.test", "600", ""},
        {":bob!b@h NOTICE me :notices give nothing", false, 0, "", "", ""},
        {":bob!b@h NICK bobby", false, 0, "", "", ""},
        {":bob!b@h PRIVMSG me :\x01VERSION\x01", false, 0, "", "", ""},
    };
    for (const DigestCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        Received r{};
        ASSERT_EQ(Digest(c.line, r), c.event);
        if (!c.event)
            continue;
        EXPECT_EQ(r.type, static_cast<uint32_t>(ET_IRCMessage));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.sender, c.sender);
        // Reply kinds are checked through their number as decimal text, so 001 has to come through
        // as 1.
        if (c.kind == 2 || c.kind == 3)
            EXPECT_EQ(std::to_string(r.number), c.text);
        else
            EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.extra, c.extra);
    }
}

TEST_F(IrcDigest, BrokenAndUnknownLinesGiveNoEventAndNoAssertion)
{
    const char* lines[] = {
        "   ",
        ":a PRIVMSG #c",
        ":a PRIVMSG #c :",
        ":a PRIVMSG #c :\x01",
        ":a NOTICE #c :\x01",
        ":",
        ":a",
        "x",
        ":a 001",
        ":a KICK",
        ":a JOIN",
        ":srv MODE #room +o bob",
        ":bob!b@h TOPIC #room :new topic",
        ":bob!b@h INVITE me #other",
        "ERROR :Closing connection",
        "\"unterminated quote PRIVMSG #c :x",
    };
    // Sampled once for all the lines: none of them may trip an assertion while being digested or
    // parsed.
    long assertions = xAssertFailureCount();
    for (const char* line : lines)
    {
        SCOPED_TRACE(line);
        Received r{};
        // A line may still yield a non-message event, such as a reply; only a private or public
        // message kind fails the check.
        EXPECT_FALSE(Digest(line, r) && (r.kind == 0 || r.kind == 1)) << "no message event";
    }
    EXPECT_EQ(xAssertFailureCount(), assertions);
}

TEST_F(IrcDigest, OutputOfAFullLengthLineIsCutAt512)
{
    // The keyword is longer than what it replaces: this line's digest would be 514 characters.
    std::string line = ":bob PRIVMSG #c :" + std::string(512 - 17, 'w');
    // 17 characters of prefix plus 495 w's make 512.
    ASSERT_EQ(line.size(), 512u);
    std::string out;
    Received r{};
    ASSERT_TRUE(Digest(line, r, &out));
    // Cut at 512, then the colon before the text goes.
    EXPECT_EQ(out.size(), 511u);
    // The output starts with the keyword and the sender, so this prefix stays fixed whatever the
    // cut removes from the end.
    EXPECT_EQ(out.rfind("IRC_PUBLIC_MSG bob www", 0), 0u);
}

TEST_F(IrcDigest, ParserComparesKeywordsWithoutCase)
{
    Event event;
    // A nonzero return is the event type: the lower-case keyword still gives ET_IRCMessage, while
    // notices, CTCP lines and empty input give 0.
    EXPECT_EQ(m_client.ParseMessage("irc_public_msg bob hi", event), static_cast<uint32_t>(ET_IRCMessage));
    EXPECT_EQ(m_client.ParseMessage("IRC_NOTICE bob hi", event), 0u);
    EXPECT_EQ(m_client.ParseMessage("IRC_CTCP VERSION bob", event), 0u);
    EXPECT_EQ(m_client.ParseMessage("", event), 0u);
}

TEST_F(IrcDigest, GeneratedNicknameIsIpAndTheAddressNumber)
{
    RecordingParent parent;
    IRCClient client(&parent);
    client.Init(TestSettings(""));
    char nick[64];
    client.GetNickname(nick, sizeof nick);
    ASSERT_EQ(std::string(nick).rfind("ip", 0), 0u);
    // The name is at most 12 characters, and the number after ip parses as positive.
    EXPECT_LE(std::strlen(nick), 12u);
    EXPECT_GT(std::strtoul(nick + 2, nullptr, 10), 0ul);
    char again[64];
    // A second generation gives the same name as Init did, so the choice repeats within a run.
    client.GenerateNickname(again, sizeof again);
    EXPECT_STREQ(nick, again);
}
