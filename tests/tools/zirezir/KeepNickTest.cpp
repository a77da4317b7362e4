// The host's IRC connection on a real ngircd: with its nickname taken it registers under a stand-in and
// takes the name once it is free; it connects from the local address it is given.
#include "IrcConnection.h"
#include "Ngircd.h"
#include "ZireZirPeer.h"
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>

namespace
{
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Drives irc (and keeps its nickname) until done() or watchdogMs pass; done()'s last answer.
template <typename Done> bool Drive(IrcConnection& irc, Done done, int watchdogMs)
{
    long end = NowMs() + watchdogMs;
    while (NowMs() < end && irc.IsOpen() && !done())
    {
        pollfd p{irc.Fd(), irc.PollEvents(), 0};
        ::poll(&p, 1, 20);
        irc.Handle(p.revents);
        irc.TakeMessages();
        irc.KeepNick(NowMs());
    }
    return done();
}
} // namespace

TEST(KeepNick, ATakenNicknameGivesAStandInUntilItIsFreeAndTheLocalAddressIsUsed)
{
    Ngircd server;
    ASSERT_TRUE(server.Start()) << server.Error();
    ZireZirPeer squatter("GameBot");
    ASSERT_TRUE(squatter.Connect(server.Port()));

    IrcConnection bot("GameBot", "zirezir", "Game host");
    bot.SetKeepNick(true);
    bot.SetLocalAddress("127.1.0.7");
    ASSERT_TRUE(bot.Open("127.0.0.1", server.Port()));
    ASSERT_TRUE(Drive(
        bot, [&] { return bot.Registered(); }, 5000))
        << bot.Error();
    EXPECT_EQ(bot.Nick().rfind("GameBot-", 0), 0u) << bot.Nick();
    EXPECT_FALSE(bot.HoldsNick());

    // Without operator status the name comes back once its holder has gone.
    squatter.Close();
    EXPECT_TRUE(Drive(
        bot, [&] { return bot.HoldsNick(); }, 10000))
        << bot.Nick();
    EXPECT_EQ(bot.Nick(), "GameBot");

    // The server saw the connection come from the address given.
    EXPECT_NE(server.Log().find("127.1.0.7"), std::string::npos) << server.Log();
    // A connection that does not keep its nickname stops at a taken one, as before.
    IrcConnection plain("GameBot", "zirezir", "Game host");
    ASSERT_TRUE(plain.Open("127.0.0.1", server.Port()));
    EXPECT_FALSE(Drive(
        plain, [&] { return plain.Registered(); }, 1500));
    EXPECT_EQ(plain.Nick(), "GameBot");
}

TEST(KeepNick, AnOperatorKillsAPlayerHoldingItsNameButLeavesItToAnotherOperator)
{
    Ngircd server;
    server.AddOperator("hostop", "0123456789abcdef0123");
    ASSERT_TRUE(server.Start()) << server.Error();
    auto operatorBot = [&](const char* nick) {
        auto irc = std::make_unique<IrcConnection>(nick, "zirezir", "Game host");
        irc->SetKeepNick(true);
        EXPECT_TRUE(irc->Open("127.0.0.1", server.Port()));
        EXPECT_TRUE(Drive(
            *irc, [&] { return irc->Registered(); }, 5000))
            << irc->Error();
        irc->Oper("hostop", "0123456789abcdef0123");
        EXPECT_TRUE(Drive(
            *irc, [&] { return irc->IsOperator(); }, 5000));
        return irc;
    };

    // A player holding the name loses it to the operator.
    ZireZirPeer squatter("ListBot");
    ASSERT_TRUE(squatter.Connect(server.Port()));
    std::unique_ptr<IrcConnection> first = operatorBot("ListBot");
    EXPECT_TRUE(Drive(
        *first, [&] { return first->HoldsNick(); }, 5000))
        << first->Nick();

    // A second host wanting the same name (a mistake in its options) waits under its stand-in: the two
    // would otherwise kill each other's connections without end.
    std::unique_ptr<IrcConnection> second = operatorBot("ListBot");
    long end = NowMs() + 3000;
    while (NowMs() < end && first->IsOpen() && second->IsOpen())
    {
        pollfd p[2] = {{first->Fd(), first->PollEvents(), 0}, {second->Fd(), second->PollEvents(), 0}};
        ::poll(p, 2, 20);
        for (auto* irc : {first.get(), second.get()})
        {
            irc->Handle(irc == first.get() ? p[0].revents : p[1].revents);
            irc->TakeMessages();
            irc->KeepNick(NowMs());
        }
    }
    EXPECT_TRUE(first->IsOpen()) << first->Error();
    EXPECT_TRUE(first->HoldsNick());
    EXPECT_TRUE(second->IsOpen()) << second->Error();
    EXPECT_FALSE(second->HoldsNick());
}
