// quorlocal --listen 127.0.0.2 (a second loopback address standing in for the LAN) against one script of a
// hostile neighbour's attacks (over TLS, the only way other machines reach it), each of which must be
// refused: password guesses past the budget are answered without a hash, while the host's own checks of the
// same name still pass; a squatter that took the list bot's nickname loses it before any player's logon
// reaches it; the site offers no program file unsigned.
#include "LocalSite.h"
#include "QuorLocalRun.h"
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace quorlocaltest;

namespace
{
using Clock = std::chrono::steady_clock;

// From the host's loopback in clear, else inside TLS.
std::string Post(const char* address, unsigned port, const std::string& path, const std::string& body,
                 const char* from)
{
    std::string request = "POST /" + path +
                          " HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
                          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return from ? TlsExchange(address, port, request, "Result=", from)
                : Exchange(address, port, request, "Result=");
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool HeldByTheListBot(ZireZirPeer& peer)
{
    return RealName(peer, "QuorList").find("Quorumatic game list") != std::string::npos;
}
} // namespace

TEST_F(QuorLocal, AHostileNeighbourOnTheListenAddressIsRefusedEachAttack)
{
    Start(QUORLOCAL_PATH, {"--services-only", "--listen", "127.0.0.2", "--restart-ms", "3000"});
    std::string state = m_folder + "/state/quorumatic/local";
    const char* lan = "127.0.0.2";
    const char* neighbour = "127.0.0.3";

    // A player's account, registered from this machine.
    ASSERT_NE(Post("127.0.0.1", m_web, LocalSite::cRegisterCGI, "Email=amy@x.org&Name=amy&Password=rightpw1",
                   nullptr)
                  .find("Result=0"),
              std::string::npos);

    // Guessing: ten wrong passwords from the neighbour; past the budget of five none is hashed, and every
    // answer is the wrong password's.
    for (int guess = 0; guess < 10; ++guess)
        EXPECT_NE(Post(lan, m_webTls, LocalSite::cValidateCGI,
                       "Name=amy&Password=guess" + std::to_string(guess), neighbour)
                      .find("Result=6"),
                  std::string::npos)
            << guess;
    EXPECT_EQ(Count(ReadFile(state + "/quorweb.log"), "over the failure budget"), 5u)
        << ReadFile(state + "/quorweb.log");
    // The host's own check of the same name, over loopback, is not locked out by them.
    EXPECT_NE(Post("127.0.0.1", m_web, LocalSite::cValidateCGI, "Name=amy&Password=rightpw1", nullptr)
                  .find("Result=0"),
              std::string::npos);

    // Squatting: while the host is down a neighbour takes the list bot's name; the restarted host takes it
    // back within 10 s, and a logon sent to the list bot after that never reaches the squatter.
    pid_t host = Service("zirezir");
    ASSERT_GT(host, 0);
    ZireZirPeer watcher("ip201");
    ASSERT_TRUE(watcher.Connect(static_cast<uint16_t>(m_irc)));
    ASSERT_TRUE(HeldByTheListBot(watcher));
    kill(host, SIGKILL);
    // The name is free once the server has seen the host go (bounded); then the squatter takes it, with a
    // few tries spaced out so that they never add up to the server's limit per address.
    for (int step = 0; step < 100 && !RealName(watcher, "QuorList").empty(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::unique_ptr<ZireZirPeer> squatter;
    for (int attempt = 0; attempt < 5 && !squatter; ++attempt)
    {
        auto peer = std::make_unique<ZireZirPeer>("QuorList");
        if (peer->Connect(static_cast<uint16_t>(m_irc), 1000) && !HeldByTheListBot(watcher))
            squatter = std::move(peer);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(squatter) << "QuorList did not become free\n" << ReadFile(state + "/ngircd/ngircd.log");
    ASSERT_GT(Service("zirezir", host), 0);
    bool reclaimed = false;
    for (auto end = Clock::now() + std::chrono::seconds(10); !reclaimed && Clock::now() < end;)
    {
        squatter->Pump();
        reclaimed = HeldByTheListBot(watcher);
    }
    ASSERT_TRUE(reclaimed) << ReadFile(state + "/zirezir.log");
    watcher.Say("QuorList", "logon \"amy\" \"rightpw1\" 0 1 0 25 25 7 9");
    for (int step = 0; step < 50; ++step)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        squatter->Pump();
    }
    for (const auto& l : squatter->Lines())
        EXPECT_EQ(l.text.find("rightpw1"), std::string::npos) << l.command << " " << l.text;

    // Program files: without a signing key the site's update script names neither program, and the log
    // says why.
    std::string script = TlsExchange(
        lan, m_webTls, std::string("GET /") + LocalSite::cScriptPath + " HTTP/1.0\r\n\r\n", "", neighbour);
    EXPECT_NE(script.find(" 200 "), std::string::npos) << script;
    for (const char* program : {"Quorumatic", "QuorUpd"})
        EXPECT_EQ(script.find(std::string("Client Path=") + program), std::string::npos) << script;
    EXPECT_NE(ReadFile(state + "/quorlocal.log").find("program files are not offered"), std::string::npos);
}
