// quorlocal --listen against hostile neighbours: a squatter that took the list bot's nickname and a player
// who joined a room channel first, while the game host was down, get neither: the host takes its name back
// and is its channel's only operator, and a KICK of a bot brings it back. One address holds at most the
// per-address limit of IRC connections, while every one of the host's connections registers. The host
// logs to its own file in the state folder.
#include "LocalServices.h"
#include "NetworkSecrets.h"
#include "QuorLocalRun.h"
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>

using namespace quorlocaltest;

namespace
{
using Clock = std::chrono::steady_clock;

// A peer registered as nick; retried (bounded) while the nickname is still taken.
std::unique_ptr<ZireZirPeer> Squat(unsigned port, const std::string& nick)
{
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        auto peer = std::make_unique<ZireZirPeer>(nick);
        if (peer->Connect(static_cast<uint16_t>(port), 250))
            return peer;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return nullptr;
}

// The channel's members as NAMES lists them ("@" marks an operator); empty when no answer came (bounded).
std::vector<std::string> Names(ZireZirPeer& peer, const std::string& channel)
{
    peer.ClearLines();
    peer.Raw("NAMES " + channel);
    std::vector<std::string> names;
    for (int step = 0; step < 100; ++step)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        peer.Pump();
        for (const auto& l : peer.Lines())
            if (l.command == "366")
            {
                for (const auto& n : peer.Lines())
                    if (n.command == "353")
                    {
                        std::istringstream words(n.text);
                        for (std::string name; words >> name;)
                            names.push_back(name);
                    }
                return names;
            }
    }
    return names;
}

std::string WaitForLog(const std::string& path, const std::vector<std::string>& lines)
{
    std::string log;
    for (int step = 0; step < 600; ++step)
    {
        log = ReadFile(path);
        bool all = true;
        for (const std::string& line : lines)
            all = all && log.find(line) != std::string::npos;
        if (all)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return log;
}
} // namespace

TEST_F(QuorLocal, ASquatterLosesTheBotsNameAndAnEarlyPlayerGetsNoOperatorStatus)
{
    Start(QUORLOCAL_PATH, {"--services-only", "--listen", "127.0.0.2", "--restart-ms", "2000"});
    std::string state = m_folder + "/state/quorumatic/local";
    std::string hostLog = state + "/zirezir.log";
    std::string log = WaitForLog(hostLog, {"#quorclean: joined", "#quorlist: joined"});
    ASSERT_NE(log.find("#quorlist: joined"), std::string::npos) << log << Errors();

    // The host ends; while it is down a squatter takes the list bot's name and joins a room, and a
    // player joins that room too.
    pid_t host = Service("zirezir");
    ASSERT_GT(host, 0);
    kill(host, SIGKILL);
    std::unique_ptr<ZireZirPeer> squatter = Squat(m_irc, "QuorList");
    ASSERT_TRUE(squatter) << "QuorList did not become free";
    std::unique_ptr<ZireZirPeer> early = Squat(m_irc, "ip170");
    ASSERT_TRUE(early);
    ASSERT_TRUE(squatter->Join("quorclean"));
    ASSERT_TRUE(early->Join("quorclean"));
    std::vector<std::string> names = Names(*early, "#quorclean");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"QuorList", "ip170"}))
        << "a predefined channel makes nobody its operator";
    ASSERT_GT(Service("zirezir", host), 0);

    // Within 10 s the bot holds its name and is the room's only operator.
    std::string realName;
    auto end = Clock::now() + std::chrono::seconds(10);
    bool taken = false;
    while (!taken && Clock::now() < end)
    {
        squatter->Pump();
        realName = RealName(*early, "QuorList");
        names = Names(*early, "#quorclean");
        size_t operators = 0;
        for (const std::string& name : names)
            operators += name[0] == '@';
        taken = realName == "Quorumatic game list" && operators == 1 &&
                std::find(names.begin(), names.end(), "@ZZClean") != names.end();
    }
    EXPECT_TRUE(taken) << realName << "\n" << ReadFile(hostLog);

    // An IRC operator of the host's network kicks the room's bot: it is back, with operator status, within
    // 5 s, and the kicker is no operator of the room any more.
    NetworkSecrets secrets;
    std::string error;
    ASSERT_TRUE(secrets.Load(state + "/network-secrets.ini", error)) << error;
    ZireZirPeer kicker("ip171");
    ASSERT_TRUE(kicker.Connect(static_cast<uint16_t>(m_irc)));
    kicker.Raw(std::string("OPER ") + NetworkSecrets::cOperatorName + " " + secrets.operatorPassword);
    ASSERT_TRUE(kicker.Join("quorclean"));
    kicker.Raw("MODE #quorclean +o ip171");
    early->ClearLines();
    kicker.Raw("KICK #quorclean ZZClean :go away");
    bool kicked = false, back = false, op = false;
    end = Clock::now() + std::chrono::seconds(15);
    auto kickedAt = end;
    while (!(back && op) && Clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        early->Pump();
        kicker.Pump();
        for (const auto& l : early->Lines())
        {
            if (l.command == "KICK" && !kicked)
            {
                kicked = true;
                kickedAt = Clock::now();
            }
            back = back || (kicked && l.command == "JOIN" && l.from == "ZZClean");
            op = op || (back && l.command == "MODE" && l.from == "ZZClean");
        }
    }
    ASSERT_TRUE(kicked);
    EXPECT_TRUE(back && op) << ReadFile(hostLog);
    EXPECT_LT(Clock::now() - kickedAt, std::chrono::seconds(5));
    std::vector<std::string> after;
    for (int attempt = 0; attempt < 50 && after != std::vector<std::string>{"@ZZClean"}; ++attempt)
    {
        after.clear();
        for (const std::string& name : Names(*early, "#quorclean"))
            if (name[0] == '@')
                after.push_back(name);
    }
    EXPECT_EQ(after, std::vector<std::string>{"@ZZClean"});
}

TEST_F(QuorLocal, OneAddressHoldsAtMostTheLimitWhileEveryHostConnectionRegisters)
{
    Start(QUORLOCAL_PATH, {"--services-only", "--listen", "127.0.0.2"});
    std::string state = m_folder + "/state/quorumatic/local";
    // Other machines reach ngircd over TLS only.
    std::vector<std::unique_ptr<TlsProbe>> fds(LocalServices::cMaxConnectionsPerAddress + 1);
    for (size_t i = 0; i < fds.size(); ++i)
    {
        std::string nick = "ip18" + std::to_string(i);
        std::string answer =
            TlsExchange("127.0.0.2", m_ircTls, "NICK " + nick + "\r\nUSER " + nick + " 0 * :player\r\n",
                        " 001 ", "127.0.0.9", &fds[i]);
        bool welcomed = answer.find(" 001 " + nick + " ") != std::string::npos;
        EXPECT_EQ(welcomed, i < fds.size() - 1) << i << ": " << answer;
    }
    // Another address is not held back.
    std::unique_ptr<TlsProbe> other;
    EXPECT_NE(TlsExchange("127.0.0.2", m_ircTls, "NICK ip189\r\nUSER ip189 0 * :player\r\n", " 001 ",
                          "127.0.0.10", &other)
                  .find(" 001 ip189 "),
              std::string::npos);
    fds.push_back(std::move(other));

    // The host, in its own log in the state folder, has every bot and computer player in its channel.
    const std::vector<std::string> joined{"#quorclean: joined", "#quoradult: joined", "#quorlist: joined",
                                          "#quorclean: cp1c joined", "#quoradult: cp2b joined"};
    std::string log = WaitForLog(state + "/zirezir.log", joined);
    for (const std::string& line : joined)
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ZireZirPeer peer("ip190");
    ASSERT_TRUE(peer.Connect(static_cast<uint16_t>(m_irc)));
    for (const char* nick : {"ZZClean", "ZZAdult", "QuorList", "cp1a", "cp1b", "cp1c", "cp2a", "cp2b"})
        EXPECT_NE(RealName(peer, nick), "") << nick << " is not on the server";
    fds.clear();
}
