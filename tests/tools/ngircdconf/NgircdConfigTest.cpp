// ngircd's configuration with server links and predefined channels: ngircd accepts it, two servers link,
// a keyed channel keeps players out, and values that would break the file are refused. A second listen
// address keeps loopback; with penalties a player's burst is held back while an operator with +F is not.
#include "NgircdConfig.h"
#include "ChildProcess.h"
#include "NetworkKey.h"
#include "ZireZirPeer.h"
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Binds a TCP socket to port 0 on loopback so the kernel picks an unused port, reads it back with
// getsockname and closes the socket; returns 0 if bind or getsockname fails, which callers assert
// against.
uint16_t FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    close(fd);
    return port;
}

// Runs ngircd's --configtest on the file, with its output in path.check, and waits; true only when
// the child started and exited normally with status 0.
bool ConfigAccepted(const std::string& path)
{
    pid_t pid = StartChildProcess({"/usr/sbin/ngircd", "--configtest", "-f", path}, path + ".check");
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST(NgircdConfigLinks, RefusesValuesThatBreakTheFile)
{
    // Each case pairs one link with one channel, and one value in it could break the file: a space
    // or '#' in a password, a channel name without '#', a newline in the channel key, or a newline
    // that would start a new section in a server name.
    struct Case
    {
        NgircdConfig::Link link;
        NgircdConfig::Channel channel;
    } cases[] = {
        {{"b.quor", "127.0.0.1", 1, "pass word", "x"}, {"#hosts", "", "tn", ""}},
        {{"b.quor", "127.0.0.1", 1, "pw#1", "x"}, {"#hosts", "", "tn", ""}},
        {{"b.quor", "127.0.0.1", 1, "pw", "x"}, {"hosts", "", "tn", ""}},
        {{"b.quor", "127.0.0.1", 1, "pw", "x"}, {"#hosts", "", "tn", "a\nb"}},
        {{"b.quor\n[Global]", "127.0.0.1", 1, "pw", "x"}, {"#hosts", "", "tn", ""}},
    };
    for (const Case& c : cases)
    {
        NgircdConfig config;
        config.port = 6667;
        config.folder = "/tmp";
        config.links = {c.link};
        config.channels = {c.channel};
        // A refused configuration yields empty text, and Write must fail instead of producing a
        // file.
        EXPECT_EQ(config.Text(), "") << c.link.myPassword << " " << c.channel.name;
        EXPECT_FALSE(config.Write("/tmp/never-written.conf"));
    }
    // The server's own settings, each on its one line too.
    for (std::string NgircdConfig::*field :
         {&NgircdConfig::serverName, &NgircdConfig::info, &NgircdConfig::motd, &NgircdConfig::folder})
    {
        // Each pass starts from a valid configuration, then appends a newline and a section header
        // to one string field through a pointer to member.
        NgircdConfig config;
        config.port = 6667;
        config.folder = "/tmp";
        // Confirms that the base configuration is valid, so an empty result afterwards comes from
        // the added text alone.
        ASSERT_NE(config.Text(), "");
        config.*field += "\n[Operator]\nName = x";
        EXPECT_EQ(config.Text(), "") << config.*field;
    }
}

namespace
{
// Two servers link (over TLS: a reaches b's TLS port only, with the network's certificate on both), and
// b's predefined keyed channel keeps a player out and lets a host in.
void LinkTwoServers(bool tls)
{
    // One temporary folder holds both servers' subfolders, the configs, the logs, the key pair and
    // the DH parameters.
    char pattern[] = "/tmp/quor-ngircd-links-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    // A TLS port for b is only taken when tls is set; otherwise b.tlsPort is left at 0.
    uint16_t portA = FreePort(), portB = FreePort(), tlsB = tls ? FreePort() : 0;
    ASSERT_TRUE(portA && portB && portA != portB);
    NetworkKey key;
    std::string error;
    // The short-circuit makes the key pair only for the TLS run.
    ASSERT_TRUE(!tls || key.LoadOrCreate(folder.string(), error)) << error;
    // The DH parameters are written to one file that both configs name.
    std::ofstream((folder / "dh.pem").string()) << NetworkKey::DhParameters();
    NgircdConfig a, b;
    a.serverName = "a.quor.test";
    b.serverName = "b.quor.test";
    a.port = portA;
    b.port = portB;
    a.connectRetry = b.connectRetry = 5;
    for (NgircdConfig* c : {&a, &b})
    {
        // Each server gets its own subfolder named after its server name.
        c->folder = (folder / c->serverName).string();
        fs::create_directories(c->folder);
        // Both servers predefine the same keyed channel, so its key holds on whichever server a
        // client joins.
        c->channels = {{"#hosts", "Game hosts", "tnsP", "hostkey42"}};
        c->certificateFile = key.certificatePath;
        c->keyFile = key.keyPath;
        c->dhFile = (folder / "dh.pem").string();
    }
    b.tlsPort = tlsB;
    // a connects to b; b waits.
    a.links = {{"b.quor.test", "127.0.0.1", tls ? tlsB : portB, "secretAB", "secretBA", tls}};
    // The passwords are crossed: a's own password is the one b expects from its peer, and b's own
    // is the one a expects.
    b.links = {{"a.quor.test", "127.0.0.1", 0, "secretBA", "secretAB", tls}};
    std::string confA = (folder / "a.conf").string(), confB = (folder / "b.conf").string();
    ASSERT_TRUE(a.Write(confA));
    ASSERT_TRUE(b.Write(confB));
    // ngircd must accept both files before either server starts, so a problem in a file shows up
    // here and not as a failed link.
    ASSERT_TRUE(ConfigAccepted(confA));
    ASSERT_TRUE(ConfigAccepted(confB));
    // b starts before a, so the waiting side is up when a dials; -n keeps ngircd in the foreground
    // as a child that StopChildProcess can end.
    pid_t serverB = StartChildProcess({"/usr/sbin/ngircd", "-n", "-f", confB}, (folder / "b.log").string());
    pid_t serverA = StartChildProcess({"/usr/sbin/ngircd", "-n", "-f", confA}, (folder / "a.log").string());
    ASSERT_GT(serverA, 0);
    ASSERT_GT(serverB, 0);

    // A player on b reaches a bot on a once the servers have linked (bounded).
    ZireZirPeer bot("HostBot"), player("ip101");
    bool connected = false;
    // Retries up to 100 rounds, 50 ms apart, while the servers start listening; a half-made pair
    // of connections is closed so each round starts clean.
    for (int step = 0; step < 100 && !connected; ++step)
    {
        connected = bot.Connect(portA, 200) && player.Connect(portB, 200);
        if (!connected)
        {
            bot.Close();
            player.Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_TRUE(connected);
    bool reached = false;
    // A message reaches the bot on a only once the link is up, so the player repeats it, numbered,
    // up to 400 times 25 ms apart, until the bot holds any private text.
    for (int step = 0; step < 400 && !reached; ++step)
    {
        player.Say("HostBot", "hello " + std::to_string(step));
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        bot.Pump();
        reached = !bot.PrivateTexts().empty();
    }
    EXPECT_TRUE(reached) << "the servers did not link";

    // The predefined keyed channel: a player without the key gets 475; the key lets a host in.
    player.Raw("JOIN #hosts");
    bot.Raw("JOIN #hosts hostkey42");
    bool refused = false, admitted = false;
    // Ends once both outcomes are seen, or after 200 rounds of 20 ms.
    for (int step = 0; step < 200 && !(refused && admitted); ++step)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        player.Pump();
        bot.Pump();
        for (const auto& l : player.Lines())
            refused = refused || l.command == "475";
        for (const auto& l : bot.Lines())
            admitted = admitted || (l.command == "JOIN" && l.from == "HostBot");
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(admitted);
    bot.Close();
    player.Close();
    StopChildProcess(serverA);
    StopChildProcess(serverB);
    fs::remove_all(folder);
}
} // namespace

TEST(NgircdConfigLinks, TwoServersLinkAndAKeyedChannelKeepsPlayersOut) { LinkTwoServers(false); }

TEST(NgircdConfigLinks, TwoServersLinkOverTlsWithTheNetworksCertificate) { LinkTwoServers(true); }

TEST(NgircdConfigListen, LoopbackStaysBesideTheAddressAndPenaltiesFollowTheSwitch)
{
    struct Case
    {
        const char* listen;
        bool penalties;
        const char* line; // nullptr: the configuration is refused
    } cases[] = {
        {"", false, "Listen = 127.0.0.1\n"},
        {"127.0.0.1", false, "Listen = 127.0.0.1\n"},
        {"127.0.0.2", true, "Listen = 127.0.0.1,127.0.0.2\n"},
        {"::", true, "Listen = 127.0.0.1,::\n"},
        {"0.0.0.0", true, "Listen = 0.0.0.0\n"},
        {"10.0.0.1,10.0.0.2", true, nullptr},
        {"10.0.0.1 #", true, nullptr},
    };
    for (const Case& c : cases)
    {
        NgircdConfig config;
        config.port = 6667;
        config.folder = "/tmp";
        config.listen = c.listen;
        config.penalties = c.penalties;
        std::string text = config.Text();
        if (!c.line)
        {
            EXPECT_EQ(text, "") << c.listen;
            continue;
        }
        EXPECT_NE(text.find(c.line), std::string::npos) << c.listen << "\n" << text;
        // "MaxPenaltyTime = 0" must appear exactly when penalties is off.
        EXPECT_EQ(text.find("MaxPenaltyTime = 0\n") == std::string::npos, c.penalties) << c.listen;
    }
}

TEST(NgircdConfigListen, AnOperatorFromLoopbackGetsModeFAndAWrongPasswordIsRefused)
{
    char pattern[] = "/tmp/quor-ngircd-oper-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    NgircdConfig config;
    config.port = FreePort();
    config.folder = folder.string();
    // Penalties stay on so that the throttling compared later applies to ordinary players.
    config.penalties = true;
    config.operators = {{"hostop", "0123456789abcdef0123", "*!*@127.0.0.1"}};
    std::string conf = (folder / "ngircd.conf").string();
    ASSERT_TRUE(config.Write(conf));
    struct stat st
    {
    };
    ASSERT_EQ(stat(conf.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds passwords";
    ASSERT_TRUE(ConfigAccepted(conf));
    pid_t server = StartChildProcess({"/usr/sbin/ngircd", "-n", "-f", conf}, (folder / "log").string());
    ASSERT_GT(server, 0);

    // A wrong password holds its sender back for seconds: the mode is asked for by another player.
    ZireZirPeer host("HostBot"), player("ip102"), other("ip103");
    bool connected = false;
    for (int step = 0; step < 100 && !connected; ++step)
    {
        connected = host.Connect(config.port, 200) && player.Connect(config.port, 200) &&
                    other.Connect(config.port, 200);
        if (!connected)
        {
            host.Close();
            player.Close();
            other.Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_TRUE(connected);
    player.Raw("OPER hostop wrongwrongwrongwrong");
    // other never becomes an operator, so its own +F request must come back as 481.
    other.Raw("MODE ip103 +F");
    // host opers with the right password, sets +F on itself and asks WHOIS, all in order on one
    // connection.
    host.Raw("OPER hostop 0123456789abcdef0123");
    host.Raw("MODE HostBot +F");
    host.Raw("WHOIS HostBot");
    bool refused = false, notOperator = false, modes = false;
    for (int step = 0; step < 250 && !(refused && notOperator && modes); ++step)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        player.Pump();
        other.Pump();
        host.Pump();
        for (const auto& l : player.Lines())
            refused = refused || l.command == "464";
        for (const auto& l : other.Lines())
            notOperator = notOperator || l.command == "481";
        for (const auto& l : host.Lines())
            modes = modes || (l.command == "379" && l.text.find("+oF") != std::string::npos);
    }
    EXPECT_TRUE(refused) << "a wrong operator password is refused";
    EXPECT_TRUE(notOperator) << "only an operator sets +F";
    EXPECT_TRUE(modes) << "the operator has +oF";

    // A burst of 40 lines: a player's is held back by the penalties (seconds), the operator's with +F is
    // not, so the operator's, sent second, arrives first.
    ZireZirPeer burster("ip104");
    ASSERT_TRUE(burster.Connect(config.port));
    for (int i = 0; i < 40; ++i)
        burster.Say("ip102", "player line " + std::to_string(i));
    for (int i = 0; i < 40; ++i)
        host.Say("ip102", "host line " + std::to_string(i));
    bool hostDone = false, playerDone = false;
    for (int step = 0; step < 250 && !hostDone; ++step)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        player.Pump();
        for (const std::string& text : player.PrivateTexts())
        {
            hostDone = hostDone || text == "host line 39";
            playerDone = playerDone || text == "player line 39";
        }
    }
    EXPECT_TRUE(hostDone) << "the operator's burst is held back";
    EXPECT_FALSE(playerDone) << "the player's burst went through unthrottled";
    burster.Close();
    host.Close();
    player.Close();
    other.Close();
    StopChildProcess(server);
    fs::remove_all(folder);
}

TEST(NgircdConfigListen, ALinkPlantedAtTheFilesNameIsReplacedNotFollowed)
{
    char pattern[] = "/tmp/quor-ngircd-link-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    // The link target sits beside the config's name, and its content must survive the write.
    fs::path victim = folder / "victim.txt";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, folder / "ngircd.conf");
    NgircdConfig config;
    config.port = FreePort();
    config.folder = folder.string();
    // Write must succeed by putting a regular file in the link's place instead of writing through
    // the link.
    ASSERT_TRUE(config.Write((folder / "ngircd.conf").string()));
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
    EXPECT_FALSE(fs::is_symlink(folder / "ngircd.conf"));
    fs::remove_all(folder);
}

TEST(NgircdConfigListen, FurtherAddressesFollowLoopbackAndBreakingOnesAreRefused)
{
    // Each alsoListen entry follows loopback in order; an entry holding a comma or a newline
    // refuses the whole configuration.
    struct Case
    {
        std::vector<std::string> also;
        const char* line; // nullptr: the configuration is refused
    } cases[] = {
        {{"10.0.0.5"}, "Listen = 127.0.0.1,10.0.0.5\n"},
        {{"10.0.0.5", "192.168.1.7"}, "Listen = 127.0.0.1,10.0.0.5,192.168.1.7\n"},
        {{"10.0.0.5,10.0.0.6"}, nullptr},
        {{"10.0.0.5\n[Global]"}, nullptr},
    };
    for (const Case& c : cases)
    {
        NgircdConfig config;
        config.port = 6667;
        config.folder = "/tmp";
        config.alsoListen = c.also;
        std::string text = config.Text();
        // c.also[0] labels the failing case, and every case has at least one entry.
        if (!c.line)
            EXPECT_EQ(text, "") << c.also[0];
        else
            EXPECT_NE(text.find(c.line), std::string::npos) << c.also[0] << "\n" << text;
    }
}
