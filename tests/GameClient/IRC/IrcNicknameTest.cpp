// The generated nickname: which address it names, and a server that finds it taken while logging on.
#include "IrcTestKit.h"
#include "TraceCapture.h"
#include "XPlat/X/xSock.h"
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace
{
// The nicknames in the client's NICK lines, in order.
std::vector<std::string> NickLines(const std::string& sent)
{
    // Lines are split on '\n'. rfind with position 0 is a prefix test, so only lines starting with
    // "NICK " count, and the text after those five characters is kept as it is.
    std::vector<std::string> nicks;
    std::istringstream lines(sent);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("NICK ", 0) == 0)
            nicks.push_back(line.substr(5));
    return nicks;
}

bool IsPlayerNickname(const std::string& nick)
{
    if (nick.size() < 3 || nick.rfind("ip", 0) != 0 || nick[2] == '0' || nick.size() > 12)
        return false;
    // The digit scan runs first, so stoull only ever sees a non-empty string of digits.
    return nick.find_first_not_of("0123456789", 2) == std::string::npos &&
           std::stoull(nick.substr(2)) <= 0xFFFFFFFFull;
}
} // namespace

TEST(IrcNickname, GeneratedNicknameNamesTheNetworkInterfaceRatherThanTheLoopback)
{
    uint8_t address[4];
    // With no interface besides the loopback there is no address to compare with, so the test is
    // skipped.
    if (!xSockGetInterfaceAddress(address))
        GTEST_SKIP() << "this machine has no network interface up besides the loopback";
    EXPECT_NE(address[0], 127);
    RecordingParent parent;
    IRCClient client(&parent);
    client.Init(TestSettings(""));
    char nick[64];
    client.GetNickname(nick, sizeof nick);
    // The two characters skipped are the "ip" prefix, and strtoul stops at the first non-digit.
    unsigned long number = std::strtoul(nick + 2, nullptr, 10);
    EXPECT_NE(number >> 24, 127ul) << nick;
    EXPECT_EQ(number, (static_cast<unsigned long>(address[0]) << 24) |
                          (static_cast<unsigned long>(address[1]) << 16) |
                          (static_cast<unsigned long>(address[2]) << 8) | address[3]);
}

namespace
{
// takenTimes is how many 433 replies in a row the server sends. logsOn is whether the logon is
// expected to complete after them.
struct TakenCase
{
    int takenTimes;
    bool logsOn;
};
} // namespace

TEST(IrcNickname, TakenGeneratedNicknameIsReplacedAtMostThreeTimes)
{
    // The first two cases stay within cMaxNicknameRetries replacements. The last goes one past the
    // limit, so its final 433 must end the logon.
    const TakenCase cases[] = {{1, true}, {3, true}, {4, false}};
    for (const TakenCase& c : cases)
    {
        SCOPED_TRACE(c.takenTimes);
        // Each case captures its own trace, so Contains sees only this client's lines.
        TraceCapture trace;
        RecordingParent parent;
        IRCClient client(&parent);
        client.Init(TestSettings(""));
        char generated[64];
        // This is read before the logon starts, so it is the generated nickname that the first
        // NICK line must carry.
        client.GetNickname(generated, sizeof generated);
        ScriptedServer server;
        Event start(ET_Startup);
        parent.SendTo(&client, start);
        Event logOn(ET_IRCLogOnServer);
        logOn.SetParam(0, "127.0.0.1");
        logOn.SetParam(1, server.Port());
        parent.SendTo(&client, logOn);
        ASSERT_TRUE(server.Accept(parent));
        // Once USER has arrived, the last NICK line received must match the nickname the client
        // reports as current.
        ASSERT_TRUE(server.WaitFor(parent, "USER "));
        int16_t code = 0;
        for (int i = 0; i < c.takenTimes; ++i)
        {
            char nick[64];
            client.GetNickname(nick, sizeof nick);
            ASSERT_EQ(NickLines(server.Got()).back(), nick);
            // The target is "*" because the client has no registered nickname yet.
            server.Send(std::string(":srv 433 * ") + nick + " :Nickname already in use\r\n");
            // After this reply no further NICK is expected, so the wait for one is skipped and the
            // failure is checked below.
            if (i == IRCClient::cMaxNicknameRetries)
                break;
            ASSERT_TRUE(RunUntil(
                parent,
                [&] {
                    server.Drain();
                    // The count is the original NICK plus i+1 replacements. With i = 0, the loop
                    // waits for two NICK lines.
                    return NickLines(server.Got()).size() == static_cast<size_t>(i) + 2;
                },
                &code));
            // A raised code here would mean the client gave up before reaching the limit.
            ASSERT_EQ(code, 0);
        }
        std::vector<std::string> nicks = NickLines(server.Got());
        // For example, takenTimes 3 gives 4 NICK lines. A takenTimes beyond the limit still gives
        // only limit + 1.
        ASSERT_EQ(nicks.size(),
                  static_cast<size_t>(std::min(c.takenTimes, IRCClient::cMaxNicknameRetries)) + 1);
        EXPECT_EQ(nicks.front(), generated);
        // Copying into a set drops duplicates, so equal sizes mean no replacement repeats an
        // earlier nickname.
        EXPECT_EQ(std::set<std::string>(nicks.begin(), nicks.end()).size(), nicks.size()) << "each one fresh";
        for (const std::string& nick : nicks)
            EXPECT_TRUE(IsPlayerNickname(nick)) << nick;
        if (!c.logsOn)
        {
            // done never turns true, so this succeeds only if the client raises a code within the
            // 2000 ms watchdog.
            ASSERT_TRUE(RunUntil(
                parent, [] { return false; }, &code, 2000));
            EXPECT_EQ(code, IRCClient::cFailureCode);
            EXPECT_TRUE(trace.Contains("Attention: IRCClient received an Error Reply #433"));
            server.Drain();
            // A drain after the failure must show no NICK beyond those already counted.
            EXPECT_EQ(NickLines(server.Got()).size(), nicks.size()) << "no fifth try";
            continue;
        }
        // Reply 255 addressed to the last nickname is what completes the logon here.
        server.Send(":srv 255 " + nicks.back() + " :I have 1 clients and 0 servers\r\n");
        ASSERT_TRUE(RunUntil(
            parent, [&] { return client.GetState() == IRCClient::eLoggedOn; }, &code));
        EXPECT_EQ(code, 0);
        char now[64];
        EXPECT_EQ(client.GetNickname(now, sizeof now), nicks.back()) << "the new nickname replaces the old";
        // The trace line names the first generated nickname, not its replacement.
        EXPECT_TRUE(trace.Contains(std::string("Attention: IRCClient: Nickname ") + generated + " is taken"));
    }
}

TEST(IrcNickname, TakenChosenNicknameEndsTheLogonAtOnce)
{
    TraceCapture trace;
    RecordingParent parent;
    IRCClient client(&parent);
    // A non-empty nickname in the settings replaces the generated one.
    client.Init(TestSettings("chosen"));
    ScriptedServer server;
    Event start(ET_Startup);
    parent.SendTo(&client, start);
    Event logOn(ET_IRCLogOnServer);
    logOn.SetParam(0, "127.0.0.1");
    logOn.SetParam(1, server.Port());
    parent.SendTo(&client, logOn);
    ASSERT_TRUE(server.Accept(parent));
    ASSERT_TRUE(server.WaitFor(parent, "USER "));
    server.Send(":srv 433 * chosen :Nickname already in use\r\n");
    int16_t code = 0;
    ASSERT_TRUE(RunUntil(
        parent, [] { return false; }, &code, 2000));
    EXPECT_EQ(code, IRCClient::cFailureCode);
    server.Drain();
    // The single 433 must leave exactly one NICK line, because no replacement is tried for a
    // chosen nickname.
    EXPECT_EQ(NickLines(server.Got()), std::vector<std::string>{"chosen"});
}
