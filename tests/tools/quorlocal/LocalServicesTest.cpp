// The local run's services started in the test's own process on free loopback ports: the game host's slot
// starts a stub host program with both ports and every host option in order, and stopping ends every
// service by its own process id; a preferred port that is taken gives way to a free one; quorweb shows the
// status file the host is told to write. ngircd predefines the host's channels.
#include "LocalServices.h"
#include "HostStatus.h"
#include "PrivateFile.h"
#include "QuorWebProcess.h"
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A loopback listener holding a port for the test's life.
class HeldPort
{
public:
    HeldPort()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(m_fd, 1) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
            m_port = ntohs(sa.sin_port);
    }
    ~HeldPort() { close(m_fd); }
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};
} // namespace

TEST(LocalServices, TheHostSlotStartsItsProgramsWithThePortsAndOptionsAndStopEndsEveryService)
{
    char pattern[] = "/tmp/quor-local-services-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    fs::create_directories(folder / "host");
    fs::create_directories(folder / "program");
    std::ofstream(folder / "host/gamehost")
        << "#!/bin/sh\necho \"$@\" > " << (folder / "host-arguments").string() << ".new\nmv "
        << (folder / "host-arguments").string() << ".new " << (folder / "host-arguments").string()
        << "\nexec sleep 60\n";
    fs::permissions(folder / "host/gamehost", fs::perms::owner_all);
    HeldPort web, irc;
    ASSERT_GT(web.Port(), 0);
    ASSERT_GT(irc.Port(), 0);

    LocalServices::Options options;
    options.stateFolder = (folder / "state").string();
    options.programFolder = (folder / "program").string();
    options.contentFolder = (folder / "content").string();
    options.quorweb = QUORWEB_PATH;
    options.hostFolder = (folder / "host").string();
    options.hostPrograms = {"gamehost"};
    options.hostOptions = {"--profile", "fast", "--rounds=2"};
    options.webPort = web.Port();
    options.ircPort = irc.Port();
    LocalServices services(options);
    ASSERT_TRUE(services.Start(NowMs())) << services.Error();
    EXPECT_NE(services.WebPort(), web.Port()) << "the taken port gives way";
    EXPECT_NE(services.IrcPort(), irc.Port());

    std::string arguments;
    for (int step = 0; step < 400 && arguments.empty(); ++step)
    {
        arguments = ReadFile(folder / "host-arguments");
        if (arguments.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(arguments, "--irc-port " + std::to_string(services.IrcPort()) + " --web-port " +
                             std::to_string(services.WebPort()) + " --secrets-file " +
                             (folder / "state/network-secrets.ini").string() + " --log " +
                             (folder / "state/gamehost.log").string() + " --status-file " +
                             (folder / "state/gamehost-status.txt").string() +
                             " --profile fast --rounds=2\n");
    // quorweb shows what the host writes there.
    HostStatus status;
    status.server = "127.0.0.1:" + std::to_string(services.IrcPort());
    status.rooms.push_back({"Keep It Clean", "#quorclean", "Playing", "voting", 1, 0, {{"Amy", 3}}});
    std::string error, head, body;
    ASSERT_TRUE(
        PrivateFile::Write((folder / "state/gamehost-status.txt").string(), status.Text(), 0600, error))
        << error;
    QuorWebProcess site(QUORWEB_PATH, "");
    site.UsePort(services.WebPort());
    EXPECT_EQ(site.Get("/status.json", head, body), 200) << head;
    EXPECT_NE(body.find("\"name\":\"Keep It Clean\""), std::string::npos) << body;
    EXPECT_NE(body.find("{\"user\":\"Amy\",\"score\":3}"), std::string::npos) << body;
    std::vector<pid_t> pids = services.Services().Pids();
    EXPECT_EQ(pids.size(), 3u);
    EXPECT_GT(services.Services().Pid("gamehost"), 0);
    services.Stop();
    for (pid_t pid : pids)
        EXPECT_NE(kill(pid, 0), 0) << pid << " still runs";
    fs::remove_all(folder);
}

TEST(LocalServices, IrcPredefinesTheHostsChannelsWithTheirModesAndKey)
{
    using Channels = std::vector<std::string>;
    struct Case
    {
        std::vector<std::string> hostOptions;
        Channels channels; // "name modes key"
    } cases[] = {
        {{"--room", "Clean,quorclean,ZZClean,clean,3", "--room", "Adult,quoradult,ZZAdult,adult"},
         {"#quorclean nt ", "#quoradult nt ", "#quorlist nt "}},
        {{"--no-list", "--room", "A,r1,B1,clean", "--hosts-channel", "hosts"}, {"#r1 nt ", "#hosts nt k3y"}},
        {{"--list-channel", "games", "--rounds", "99"}, {}},
    };
    for (const Case& c : cases)
    {
        Channels channels;
        for (const NgircdConfig::Channel& channel : LocalServices::HostChannels(c.hostOptions, "k3y"))
            channels.push_back(channel.name + " " + channel.modes + " " + channel.key);
        EXPECT_EQ(channels, c.channels) << c.hostOptions[0];
    }
    // A key file is read as the game host reads it: its first line, and only when it is its owner's alone.
    char path[] = "/tmp/quor-hosts-key-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "s3cret \nmore\n", 13), 13);
    close(fd);
    std::vector<std::string> options{"--no-list", "--hosts-channel", "hosts", "--hosts-key-file", path};
    for (mode_t mode : {0600, 0644})
    {
        ASSERT_EQ(chmod(path, mode), 0);
        std::vector<NgircdConfig::Channel> channels = LocalServices::HostChannels(options, "k3y");
        ASSERT_EQ(channels.size(), 1u);
        EXPECT_EQ(channels[0].key, mode == 0600 ? "s3cret" : "") << std::oct << mode;
    }
    std::remove(path);
}
