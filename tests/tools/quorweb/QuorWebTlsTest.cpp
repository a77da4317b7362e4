// quorweb's HTTPS listener with the network's key: a 4 MB file arrives byte-identical and a logon is
// answered inside TLS by the key whose pin the network gives; with a second address, only HTTPS is
// served there while plain HTTP stays on loopback.
#include "NetworkKey.h"
#include "QuorWebProcess.h"
#include "TlsProbe.h"
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// True when a plain TCP connection to the address and port completes; shows on which addresses the
// plain port listens.
bool PlainAccepts(const char* address, uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}

// One answer on a kept-alive connection: its head and the body of its Content-Length.
std::string ReadAnswer(TlsProbe& probe, std::string& body)
{
    // Asks for text up to the blank line ending the head; what arrives may already include the
    // start of the body.
    std::string answer = probe.Receive("\r\n\r\n", 64 * 1024);
    size_t head = answer.find("\r\n\r\n");
    size_t length = answer.find("Content-Length: ");
    // Without a head end or a Content-Length the text is returned as is, and body is left
    // unchanged.
    if (head == std::string::npos || length == std::string::npos)
        return answer;
    // 16 is the length of 'Content-Length: '; stoul stops at the end of the number.
    size_t size = std::stoul(answer.substr(length + 16));
    body = answer.substr(head + 4);
    // Asks for just the count still missing from the body.
    if (body.size() < size)
        body += probe.Receive("", size - body.size());
    return answer.substr(0, head + 4);
}

class QuorWebTls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-web-tls-XXXXXX";
        m_folder = mkdtemp(pattern);
        std::string error;
        ASSERT_TRUE(m_key.LoadOrCreate(m_folder, error)) << error;
        fs::create_directories(m_folder + "/site");
        // The fixed seed makes the 4 MB of random bytes the same on every run, and random content
        // makes any lost or misplaced chunk fail the comparison.
        std::mt19937 random(7);
        m_big.resize(4 * 1024 * 1024);
        for (char& c : m_big)
            c = static_cast<char>(random());
        std::ofstream(m_folder + "/site/big.bin", std::ios::binary) << m_big;
    }
    void TearDown() override
    {
        if (m_server)
            m_server->Stop();
        fs::remove_all(m_folder);
    }
    void Start(const std::vector<std::string>& extra)
    {
        m_server = std::make_unique<QuorWebProcess>(QUORWEB_PATH, m_folder + "/accounts.txt");
        // --tls-port 0 leaves the port to the system; TlsPort() then reports the one in use.
        std::vector<std::string> arguments{"--site",     m_folder + "/site",   "--tls-port",
                                           "0",          "--tls-key",          m_key.keyPath,
                                           "--tls-cert", m_key.certificatePath};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        m_server->AddArguments(arguments);
        ASSERT_TRUE(m_server->Start()) << m_server->Error();
        ASSERT_GT(m_server->TlsPort(), 0);
    }

    std::string m_folder;
    NetworkKey m_key;
    std::string m_big;
    std::unique_ptr<QuorWebProcess> m_server;
};
} // namespace

TEST_F(QuorWebTls, AFourMegabyteFileAndALogonGoInsideTlsWithThePinnedKey)
{
    Start({});
    // The account is registered over plain HTTP, then logged on inside TLS below.
    ASSERT_EQ(m_server->Post("/accounts/register", "Email=a@x.org&Name=alice&Password=secret"), "Result=0");

    TlsProbe probe;
    ASSERT_TRUE(probe.Connect("127.0.0.1", m_server->TlsPort())) << probe.Error();
    // The certificate the server presents matches the pin of the network key the test created.
    EXPECT_EQ(probe.PeerPin(), m_key.pin);
    ASSERT_TRUE(probe.Send("GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    std::string body;
    std::string answer = ReadAnswer(probe, body);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
    // The body is exactly the file; the next request goes on the same connection.
    EXPECT_EQ(body.size(), m_big.size());
    // EXPECT_TRUE instead of EXPECT_EQ keeps a mismatch from printing two 4 MB strings.
    EXPECT_TRUE(body == m_big);

    std::string form = "Name=alice&Password=secret";
    ASSERT_TRUE(probe.Send("POST /accounts/validate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                           std::to_string(form.size()) +
                           "\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n" + form));
    std::string logon = ReadAnswer(probe, body);
    EXPECT_EQ(logon.rfind("HTTP/1.1 200", 0), 0u) << logon;
    EXPECT_EQ(body.rfind("Result=0", 0), 0u) << body;
    EXPECT_NE(m_server->Log().find("POST /accounts/validate Result=0"), std::string::npos) << m_server->Log();
    // Forty characters from the middle of the key text must not appear in the log.
    EXPECT_EQ(m_server->Log().find(m_key.key.substr(40, 40)), std::string::npos);
}

TEST_F(QuorWebTls, ASecondAddressIsServedOverHttpsOnly)
{
    Start({"--listen", "127.0.0.2"});
    EXPECT_TRUE(PlainAccepts("127.0.0.1", m_server->Port()));
    EXPECT_FALSE(PlainAccepts("127.0.0.2", m_server->Port()));
    for (const char* address : {"127.0.0.1", "127.0.0.2"})
    {
        TlsProbe probe;
        // The HTTPS port answers on both addresses with the same pinned key.
        ASSERT_TRUE(probe.Connect(address, m_server->TlsPort())) << address << " " << probe.Error();
        EXPECT_EQ(probe.PeerPin(), m_key.pin) << address;
        ASSERT_TRUE(probe.Send("GET /big.bin HTTP/1.0\r\n\r\n"));
        EXPECT_EQ(probe.Receive("\r\n").rfind("HTTP/1.0 200", 0), 0u) << address;
    }
    // A plain client on the HTTPS port gets no answer in clear.
    TlsProbe plain;
    EXPECT_FALSE(plain.Connect("127.0.0.2", m_server->Port(), 1000));
}
