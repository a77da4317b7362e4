// The dispatch client against real loopback servers: files served by Python's http.server read into the
// record or refused with 30 and their report, the overrides, the field overflows, the two time-outs, and
// no local file left on any path.
#include "GameClient/Dispatch/DispatchClient.h"
#include "FakeClock.h"
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Config/ClientConfig.h"
#include "HttpPeer.h"
#include "LoopStep.h"
#include "PythonHttpServer.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xSockLookup.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xUnzip.h"
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
class TestData : public OnlineDataProvider
{
public:
    const ClientConfig& GetOnlineConfig() const override { return config; }
    VersionNumber GetProgramVersion() const override { return VersionNumber(1, 1, 0, 106); }
    const char* GetProgramFilePath() const override { return "/nonexistent/Quorumatic"; }
    const char* GetAdFolderPath() const override { return "/nonexistent/Ads/"; }
    void SetAdServerFolder(const char*) override {}
    void SetAdExpirationDays(int32_t) override {}
    ClientConfig config;
};

// Records what the dispatch client posts to its parent.
class Parent : public EventHandler
{
public:
    // Created with no parent handler of its own.
    Parent() : EventHandler(nullptr) {}
    // Keeps the DispatchInfo carried by ET_GetDispatchInfoDone. Run stops as soon as this pointer
    // is set.
    int16_t Handle(Event& event) override
    {
        if (event.GetType() == ET_GetDispatchInfoDone)
            info = GetDispatchInfoParam(event, 0);
        return 1;
    }
    const DispatchInfo* info = nullptr;
};

// Real milliseconds from the steady clock, used only for Run's watchdog. The client's time-outs
// follow the FakeClock instead.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A complete dispatch file. Its section values Reg, Content and List name the numbered sections
// [Reg 1], [Content 1] and [List 1]. The default version 1.0.0 matches the version that Request
// requires.
std::string Good(const std::string& version = "1.0.0")
{
    return "[Dispatch File]\nFile Version=" + version +
           "\nShow ID=QRM\nShow Name=Quorumatic\nUpdate Script Server Path=/quor/UpdateScript.ini\n"
           "Register CGI Name=/cgi/register\nValidate CGI Name=/cgi/validate\nChange CGI Name=/cgi/change\n"
           "Registration Server Section=Reg\nContent Server Section=Content\nGame List Server Section=List\n"
           "[Web Server]\nHTTP Server Name=web.quor.test\nHTTP Server Port=8080\nSuccess Page=/thanks.html\n"
           "[Reg 1]\nHTTP Server Name=reg.quor.test\nHTTP Server Port=81\n"
           "[Content 1]\nHTTP Server Name=content.quor.test\nHTTP Server Port=82\n"
           "[List 1]\nIRC Server Name=irc.quor.test\nIRC Server Port=6667\nIRC Server Password=pw\n"
           "IRC Channel Name=#lobby\nIRC Channel Password=cpw\nIRC Bot Nickname=ZireZir\n";
}
} // namespace

class DispatchClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-dispatch-XXXXXX";
        m_folder = mkdtemp(pattern);
        // served is the folder the HTTP server serves, while the client downloads into
        // Dispatch.ini one level up, so the local copy can be checked separately.
        std::filesystem::create_directories(m_folder + "/served");
        // These subsystems start before the client is built. TearDown deletes the client first and
        // then cleans them up in reverse order.
        xFileStartup(100);
        xPlatLookupSetFilesOnly(true);
        xSockStartupInfo info{};
        xSockStartup(nullptr, 0x0101, &info, 12);
        xSockQStartup(16, nullptr, 60000, 0);
        xUnzipStartup();
        m_client = new DispatchClient(&m_parent, m_data);
        m_client->Init("QRM/1.1");
    }
    void TearDown() override
    {
        delete m_client;
        xUnzipCleanup();
        xSockQCleanup();
        xSockCleanup();
        xFileCleanup();
        std::filesystem::remove_all(m_folder);
    }
    void Serve(const std::string& text)
    {
        std::ofstream(m_folder + "/served/Dispatch.ini", std::ios::binary) << text;
    }
    std::string Local() const { return m_folder + "/Dispatch.ini"; }
    void Request(uint16_t port, const char* remote = "/Dispatch.ini")
    {
        // The parameters, in order, are the server address, port, remote path, local file, show ID
        // and required file version. The event goes from the parent to the client.
        Event event(ET_GetDispatchInfo);
        event.SetParam(0, "127.0.0.1");
        event.SetParam(1, static_cast<int32_t>(port));
        event.SetParam(2, remote);
        event.SetParam(3, Local());
        event.SetParam(4, "QRM");
        event.SetParam(5, "1.0.0");
        m_parent.PostTo(m_client, event);
    }
    // Steps the loop until the record arrives or a code is raised; advanceMs moves the fake clock each step.
    int16_t Run(HttpPeer* peer = nullptr, uint32_t advanceMs = 0, int watchdogMs = 10000)
    {
        // The watchdog ends a stuck loop. Run then returns 0 with info still null, which the
        // tests' checks on info catch.
        long end = NowMs() + watchdogMs;
        while (!m_parent.info && NowMs() < end)
        {
            if (peer)
                peer->Step();
            // Each step moves the fake clock by advanceMs. With 500, a 60000 ms time-out is
            // reached after 120 steps.
            m_clock.Advance(advanceMs);
            // A non-zero code from a loop step ends Run at once and is returned.
            if (int16_t code = LoopStep(m_parent, 1))
                return code;
        }
        return 0;
    }
    // Serves the file and runs the request to its end.
    int16_t Fetch(const std::string& text)
    {
        Serve(text);
        PythonHttpServer server(m_folder + "/served");
        // EXPECT is used because this helper returns a value. A server that fails to start still
        // lets the test report the rest.
        EXPECT_TRUE(server.Start()) << server.Error();
        Request(server.Port());
        int16_t code = Run();
        // Every fetch, accepted or refused, must leave no local copy behind.
        EXPECT_FALSE(std::filesystem::exists(Local()));
        return code;
    }

    FakeClock m_clock;
    TraceCapture m_trace;
    TestData m_data;
    Parent m_parent;
    DispatchClient* m_client = nullptr;
    std::string m_folder;
};

TEST_F(DispatchClientTest, GoodFileFillsTheRecordAndIsDeleted)
{
    ASSERT_EQ(Fetch(Good()), 0);
    ASSERT_NE(m_parent.info, nullptr);
    const DispatchInfo& info = *m_parent.info;
    EXPECT_STREQ(info.m_fileVersion.Format(), "1.0.0");
    EXPECT_EQ(info.m_showID, "QRM");
    EXPECT_EQ(info.m_updateScriptPath, "/quor/UpdateScript.ini");
    EXPECT_EQ(info.m_validateCGI, "/cgi/validate");
    EXPECT_EQ(info.m_webServerName, "web.quor.test");
    EXPECT_EQ(info.m_webServerPort, 8080);
    EXPECT_EQ(info.m_successPage, "/thanks.html");
    ASSERT_EQ(info.m_registrationServerCount, 1);
    EXPECT_EQ(info.m_registrationServers[0].m_hostName, "reg.quor.test");
    EXPECT_EQ(info.m_registrationServers[0].m_port, 81);
    ASSERT_EQ(info.m_contentServerCount, 1);
    EXPECT_EQ(info.m_contentServers[0].m_port, 82);
    ASSERT_EQ(info.m_gameListServerCount, 1);
    EXPECT_EQ(info.m_gameListServers[0].m_serverName, "irc.quor.test");
    EXPECT_EQ(info.m_gameListServers[0].m_port, 6667);
    EXPECT_EQ(info.m_gameListServers[0].m_botNickname, "ZireZir");
    // These reports are written while the accepted file is parsed.
    EXPECT_TRUE(m_trace.Contains("DispatchClient: Got dispatch info file."));
    EXPECT_TRUE(m_trace.Contains("    Game list server #1"));
    EXPECT_FALSE(m_trace.Contains("Can't read"));
}

TEST_F(DispatchClientTest, RefusedFilesRaise30WithTheirReport)
{
    std::string noList = Good();
    // Cutting before [List 1] leaves the file with no game list server section.
    noList = noList.substr(0, noList.find("[List 1]"));
    std::string longContent = Good();
    // 17 is the length of "content.quor.test", which becomes a 300-character host.
    longContent.replace(longContent.find("content.quor.test"), 17, std::string(300, 'c'));
    struct Case
    {
        const char* name;
        std::string text;
        const char* report;
    };
    const Case cases[] = {
        {"other show",
         [] {
             std::string t = Good();
             // 11 is the length of "Show ID=QRM", so only the show ID changes.
             t.replace(t.find("Show ID=QRM"), 11, "Show ID=XYZ");
             return t;
         }(),
         "ERROR: This is not an Quorumatic Vidcast dispatch file"},
        {"four-part version", Good("1.0.0.0"), "is version 1.0.0.0, this client requires version 1.0.0"},
        {"no version", "[Dispatch File]\nShow ID=QRM\n", "ERROR: Can't read \""},
        {"no game list", noList, "ERROR: DispatchClient can't parse the dipatch file"},
        {"300-character content server", longContent, "ERROR: Can't read Dispatch.ini"},
        {"empty file", "", "ERROR: DispatchClient can't parse the dipatch file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_trace.Clear();
        // Each refusal gives its own report plus the general parse error, and no record reaches
        // the parent.
        EXPECT_EQ(Fetch(c.text), DispatchClient::cFailureCode);
        EXPECT_EQ(m_parent.info, nullptr);
        EXPECT_TRUE(m_trace.Contains(c.report));
        EXPECT_TRUE(m_trace.Contains("ERROR: DispatchClient can't parse the dipatch file"));
    }
}

TEST_F(DispatchClientTest, SectionsOverflowsAndOverrides)
{
    std::string text = Good();
    // Registration servers 1 and 3: the list ends at 2.
    text += "[Reg 3]\nHTTP Server Name=reg3.quor.test\n";
    // A second content server too long for the host field ends the list; an out-of-range port is 0.
    text += "[Content 2]\nHTTP Server Name=" + std::string(100, 'h') + "\n";
    // 19 is the length of "HTTP Server Port=82". A port of 70000 does not fit 16 bits and is read
    // as 0.
    text.replace(text.find("HTTP Server Port=82"), 19, "HTTP Server Port=70000");
    // 27 is the length of "Change CGI Name=/cgi/change". The 256-character value becomes
    // "_eRrOr_", and the file is not refused.
    text.replace(text.find("Change CGI Name=/cgi/change"), 27, "Change CGI Name=/" + std::string(255, 'x'));
    // 29 is the length of "IRC Server Name=irc.quor.test". Its 80 characters come back cut to 63.
    text.replace(text.find("IRC Server Name=irc.quor.test"), 29, "IRC Server Name=" + std::string(80, 'i'));
    // The channel override replaces the file's channel, while a port of 0 leaves the file's 6667
    // in place.
    m_data.config.m_listChannelName = "#local";
    m_data.config.m_listServerPort = 0;
    ASSERT_EQ(Fetch(text), 0);
    ASSERT_NE(m_parent.info, nullptr);
    const DispatchInfo& info = *m_parent.info;
    EXPECT_EQ(info.m_registrationServerCount, 1);
    ASSERT_EQ(info.m_contentServerCount, 1);
    EXPECT_EQ(info.m_contentServers[0].m_port, 0);
    EXPECT_EQ(info.m_changeCGI, "_eRrOr_");
    EXPECT_EQ(info.m_gameListServers[0].m_serverName, std::string(63, 'i'));
    EXPECT_EQ(info.m_gameListServers[0].m_channelName, "#local");
    EXPECT_EQ(info.m_gameListServers[0].m_port, 6667);
    // The overflow is reported, yet the file is still accepted with code 0.
    EXPECT_TRUE(m_trace.Contains("ERROR: Can't read Dispatch.ini"));
}

TEST_F(DispatchClientTest, OverrideNamesTheIrcServerAndKeepsThePort)
{
    // The server name and nickname come from the configuration, while the port still comes from
    // the file.
    m_data.config.m_listServerName = "irc.local.test";
    m_data.config.m_listZireZirNickname = "Host";
    ASSERT_EQ(Fetch(Good()), 0);
    ASSERT_NE(m_parent.info, nullptr);
    EXPECT_EQ(m_parent.info->m_gameListServers[0].m_serverName, "irc.local.test");
    EXPECT_EQ(m_parent.info->m_gameListServers[0].m_port, 6667);
    EXPECT_EQ(m_parent.info->m_gameListServers[0].m_botNickname, "Host");
}

TEST_F(DispatchClientTest, MissingFileRaises30)
{
    PythonHttpServer server(m_folder + "/served");
    ASSERT_TRUE(server.Start()) << server.Error();
    // The requested path is not served, so http.server answers with an error and no file arrives.
    Request(server.Port(), "/nothing/Dispatch.ini");
    EXPECT_EQ(Run(), DispatchClient::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("ERROR: DispatchClient failed to get the Dispatch.ini file."));
    EXPECT_FALSE(std::filesystem::exists(Local()));
}

TEST_F(DispatchClientTest, SilentServerTimesOutAfter60Seconds)
{
    // The peer is stepped by Run but never replies, so only the fake clock can end the wait.
    HttpPeer peer;
    Request(peer.Port());
    // At 500 ms per step, the 60000 ms time-out fires after 120 steps, well within the watchdog.
    EXPECT_EQ(Run(&peer, 500), DispatchClient::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("ERROR: DispatchClient timed out after 60000 ms."));
    EXPECT_FALSE(std::filesystem::exists(Local()));
}

TEST_F(DispatchClientTest, ListenerThatNeverAcceptsTimesOutAfter120Seconds)
{
    // A listener with a full backlog: further connects stay pending.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port, which getsockname reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // A backlog of 0 together with four pending connects fills the listener's queue.
    listen(listener, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i)
    {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        // Non-blocking sockets make each connect return at once instead of waiting.
        fcntl(s, F_SETFL, O_NONBLOCK);
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(s);
    }
    // The start time on the fake clock lets the test confirm that the time-out did not fire early.
    uint32_t start = m_clock.Now();
    Request(ntohs(address.sin_port));
    // The 20000 ms watchdog leaves room for the 240 steps of 500 ms that 120000 ms needs.
    EXPECT_EQ(Run(nullptr, 500, 20000), DispatchClient::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("ERROR: DispatchClient timed out after 120000 ms."));
    EXPECT_GE(m_clock.Now() - start, 120000u);
    EXPECT_FALSE(std::filesystem::exists(Local()));
    for (int s : fillers)
        close(s);
    close(listener);
}

TEST_F(DispatchClientTest, ValuesThatWouldBreakARequestOrIrcLineRefuseTheFile)
{
    using namespace std::string_literals;
    struct Case
    {
        const char* name;
        std::string line;
        std::string replacement;
        int16_t code;
    };
    // Each case replaces one line of the good file. A CR, NUL, space, non-ASCII byte or tab in any
    // of these values refuses the whole file.
    const Case cases[] = {
        {"CR in the update script path", "Update Script Server Path=/quor/UpdateScript.ini",
         "Update Script Server Path=/quor/Update\rX-Injected: yes", DispatchClient::cFailureCode},
        {"NUL in a CGI name", "Validate CGI Name=/cgi/validate",
         "Validate CGI Name=/cgi/val\0X-Injected: yes"s, DispatchClient::cFailureCode},
        {"space in a content server name", "HTTP Server Name=content.quor.test",
         "HTTP Server Name=content.quor.test X-Injected: yes", DispatchClient::cFailureCode},
        {"non-ASCII in the web server name", "HTTP Server Name=web.quor.test",
         "HTTP Server Name=web.quor.t\xC3\xA9st", DispatchClient::cFailureCode},
        {"tab in the success page", "Success Page=/thanks.html", "Success Page=/thanks\t.html",
         DispatchClient::cFailureCode},
        {"CR in the IRC server name", "IRC Server Name=irc.quor.test", "IRC Server Name=irc\rX-Injected",
         DispatchClient::cFailureCode},
        {"CR in the bot's nickname", "IRC Bot Nickname=ZireZir", "IRC Bot Nickname=ZireZir\rQUIT",
         DispatchClient::cFailureCode},
        // A line feed ends the line: the rest is a line of its own that sets nothing.
        {"LF in the update script path", "Update Script Server Path=/quor/UpdateScript.ini",
         "Update Script Server Path=/quor/Update\nX-Injected: yes", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_trace.Clear();
        // Reset because an earlier accepted case left info set.
        m_parent.info = nullptr;
        std::string text = Good();
        text.replace(text.find(c.line), c.line.size(), c.replacement);
        EXPECT_EQ(Fetch(text), c.code);
        if (c.code != 0)
        {
            EXPECT_EQ(m_parent.info, nullptr);
            EXPECT_TRUE(m_trace.Contains("holds a control byte, space or non-ASCII character."));
            continue;
        }
        ASSERT_NE(m_parent.info, nullptr);
        // The path stops at the line feed.
        EXPECT_EQ(m_parent.info->m_updateScriptPath, "/quor/Update");
    }
}
