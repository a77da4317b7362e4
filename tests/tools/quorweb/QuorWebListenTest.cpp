// quorweb's second address and its limit per client address: with --listen it answers on that address
// too; sixteen open connections from one address (counted across both addresses) are served, the
// seventeenth is closed at once and logged, and one closing makes room again.
#include "QuorWebProcess.h"
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
// A connection to address:port; -1 when it cannot be made.
int Connect(const char* address, uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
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
