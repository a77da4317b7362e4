// quorweb's second address and its limit per client address: with --listen it answers on that address
// too; sixteen open connections from one address (counted across both addresses) are served, the
// seventeenth is closed at once and logged, and one closing makes room again. Idle connections from other
// machines, as many as they may hold, leave the host's loopback checks served, also when the second
// address is the wildcard one that covers loopback (tried in a network namespace of its own, where only
// loopback exists).
#include "QuorWebProcess.h"
#include "QuorWebServer.h"
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
// In a network namespace of its own: quorweb on the wildcard address; 64 idle connections from four other
// addresses; a 65th from a fifth; then the host's check from 127.0.0.1.
const char* cWildcardClient = R"(import http.client, socket, subprocess, sys
quorweb, folder = sys.argv[1], sys.argv[2]
subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
server = subprocess.Popen([quorweb, "--accounts", folder + "/accounts", "--listen", "0.0.0.0"],
                          stdout=subprocess.PIPE, stderr=open(folder + "/web.log", "w"))
try:
    port = int(server.stdout.readline())
    def post(target, body):
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=5, source_address=("127.0.0.1", 0))
        try:
            c.request("POST", target, body)
            return c.getresponse().read().decode()[:9]
        except OSError:
            return "no answer"
    print("register", post("/accounts/register", "Email=h@x.org&Name=Hostess&Password=secret"))
    idle = [socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.%d" % (3 + i // 16), 0))
            for i in range(64)]
    extra = socket.create_connection(("127.0.0.1", port), timeout=5, source_address=("127.0.0.7", 0))
    try:
        print("extra", "closed" if extra.recv(10) == b"" else "open")
    except OSError:
        print("extra", "waits")
    print("host", post("/accounts/validate", "Name=hostess&Password=secret"))
finally:
    server.terminate()
    try:
        server.wait(10)
    except subprocess.TimeoutExpired:
        server.kill()
)";

// A connection to address:port, from the loopback address source when given; -1 when it cannot be made.
int Connect(const char* address, uint16_t port, const char* source = nullptr)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (source && (inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
                   bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0))
    {
        close(fd);
        return -1;
    }
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// Sends a GET on fd, kept alive, and reads until the answer's head is in or the connection ends (watchdog
// 5 s); the status line's code, 0 when the connection ended without one.
int Get(int fd)
{
    const char request[] = "GET /missing HTTP/1.1\r\nHost: x\r\n\r\n";
    if (send(fd, request, sizeof request - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request - 1))
        return 0;
    std::string answer;
    for (int step = 0; step < 50 && answer.find("\r\n\r\n") == std::string::npos; ++step)
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[1024];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return 0;
        answer.append(buffer, static_cast<size_t>(n));
        // The 404's small body follows its head; read it too so the next request starts clean.
        if (answer.find("Not found\n") != std::string::npos)
            break;
    }
    int code = 0;
    return std::sscanf(answer.c_str(), "HTTP/1.1 %d", &code) == 1 ? code : 0;
}
} // namespace

TEST(QuorWebListen, ASecondAddressAnswersAndTheSeventeenthConnectionFromOneAddressIsClosed)
{
    char pattern[] = "/tmp/quor-web-listen-XXXXXX";
    std::string folder = mkdtemp(pattern);
    QuorWebProcess server(QUORWEB_PATH, folder + "/accounts");
    server.AddArguments({"--listen", "127.0.0.2"});
    ASSERT_TRUE(server.Start()) << server.Error();

    // Both addresses, one client address (a loopback connection comes from 127.0.0.1).
    std::vector<int> open;
    for (unsigned i = 0; i < 16; ++i)
    {
        int fd = Connect(i % 2 ? "127.0.0.2" : "127.0.0.1", server.Port());
        ASSERT_GE(fd, 0) << i;
        EXPECT_EQ(Get(fd), 404) << "connection " << i + 1;
        open.push_back(fd);
    }
    int seventeenth = Connect("127.0.0.2", server.Port());
    ASSERT_GE(seventeenth, 0) << "the system accepts; quorweb closes it";
    EXPECT_EQ(Get(seventeenth), 0) << "the 17th connection is served";
    close(seventeenth);
    EXPECT_EQ(Get(open[3]), 404) << "the 16 stay served";
    EXPECT_NE(server.Log().find("quorweb: refused a connection from 127.0.0.1: 16 open already"),
              std::string::npos)
        << server.Log();

    // One closing makes room again once quorweb has seen it end (bounded).
    close(open.back());
    open.pop_back();
    bool served = false;
    for (int step = 0; step < 100 && !served; ++step)
    {
        int fd = Connect("127.0.0.1", server.Port());
        served = fd >= 0 && Get(fd) == 404;
        if (served)
            open.push_back(fd);
        else if (fd >= 0)
        {
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_TRUE(served);
    for (int fd : open)
        close(fd);
    server.Stop();
    std::filesystem::remove_all(folder);
}

TEST(QuorWebListen, IdleConnectionsFromOtherMachinesLeaveTheHostsChecksServed)
{
    char pattern[] = "/tmp/quor-web-listen-XXXXXX";
    std::string folder = mkdtemp(pattern);
    QuorWebProcess server(QUORWEB_PATH, folder + "/accounts");
    server.AddArguments({"--listen", "127.0.0.2"});
    ASSERT_TRUE(server.Start()) << server.Error();
    ASSERT_EQ(server.Post("/accounts/register", "Email=h@x.org&Name=Hostess&Password=secret"), "Result=0");

    // Four machines of the LAN, sixteen connections each, that never send a request.
    std::vector<int> idle;
    for (unsigned i = 0; i < QuorWebServer::cMaxConnections; ++i)
    {
        std::string source = "127.0.0." + std::to_string(3 + i / QuorWebServer::cMaxPerAddress);
        int fd = Connect("127.0.0.2", server.Port(), source.c_str());
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    std::string answer;
    EXPECT_EQ(server.Post("/accounts/validate", "Name=hostess&Password=secret", answer), 200);
    EXPECT_EQ(answer.substr(0, 9), "Result=0&") << answer;
    for (int fd : idle)
        close(fd);
    server.Stop();
    std::filesystem::remove_all(folder);
}

TEST(QuorWebListen, OnTheWildcardAddressTheHostKeepsConnectionsOfItsOwn)
{
    if (std::system("unshare -rn true 2>/dev/null") != 0)
        GTEST_SKIP() << "no network namespace of our own here";
    char pattern[] = "/tmp/quor-web-wildcard-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::ofstream(folder + "/wildcard.py") << cWildcardClient;
    std::string output;
    std::string command =
        "unshare -rn timeout 30 python3 " + folder + "/wildcard.py " QUORWEB_PATH " " + folder + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[1024];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
    }
    EXPECT_EQ(output, "register Result=0\nextra closed\nhost Result=0&\n");
    std::filesystem::remove_all(folder);
}
