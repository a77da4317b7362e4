// The local run's site as the client reads it: the dispatch record names quorweb and ngircd on the ports
// in use, and quorweb serves the files at the targets the client sends.
#include "LocalSite.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Dispatch/DispatchFile.h"
#include "GameClient/Resource/SrfVersionText.h"
#include "QuorWebProcess.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// Reads the whole file as bytes; an unopenable path gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Fetch(uint16_t port, const std::string& target)
{
    // The target is passed to python3 as sys.argv[1] inside single quotes, so it reaches the
    // request line as written, even when it starts with "//".
    std::string command =
        "python3 -c 'import http.client, sys; c = http.client.HTTPConnection(\"127.0.0.1\", " +
        std::to_string(port) +
        "); c.request(\"GET\", sys.argv[1]); r = c.getresponse(); "
        "sys.stdout.buffer.write(str(r.status).encode() + b\" \" + r.read())' '" +
        target + "'";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    // Reads until the child closes its output, so the result holds the whole body rather than one
    // buffer's worth.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}
} // namespace

TEST(LocalSite, TheClientReadsTheDispatchFileAndQuorwebServesTheSite)
{
    // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array rather than
    // a string literal.
    char pattern[] = "/tmp/quor-local-site-XXXXXX";
    std::string folder = mkdtemp(pattern);
    // quorweb starts first, on the site folder that site.Write fills below, because the record
    // needs quorweb's port.
    QuorWebProcess web(QUORWEB_PATH, folder + "/accounts");
    web.AddArguments({"--site", folder + "/site"});
    ASSERT_TRUE(web.Start()) << web.Error();

    LocalSite site;
    site.webPort = web.Port();
    // No ngircd runs in this test; the port is only checked as it comes back out of the record.
    site.ircPort = 16667;
    site.listChannel = "#quorumatic";
    site.listBot = "ZireZir";
    std::string error;
    ASSERT_TRUE(site.Write(folder + "/site", error)) << error;

    std::string dispatch = folder + "/site/" + LocalSite::cDispatchPath;
    ClientConfig overrides;
    DispatchInfo info;
    // Parses the record the way the client does, with no overrides, so every field checked below
    // comes from the file alone.
    ASSERT_TRUE(DispatchFile::Read(dispatch.c_str(), "QRM", SrfVersionFromText("1.0.0"), overrides, info));
    EXPECT_EQ(info.m_updateScriptPath, LocalSite::cScriptPath);
    EXPECT_EQ(info.m_validateCGI, "cgi/validate");
    EXPECT_EQ(info.m_successPage, LocalSite::cWelcomePath);
    EXPECT_EQ(info.m_webServerPort, web.Port());
    ASSERT_EQ(info.m_registrationServerCount, 1);
    EXPECT_EQ(info.m_registrationServers[0].m_hostName, "127.0.0.1");
    EXPECT_EQ(info.m_registrationServers[0].m_port, web.Port());
    ASSERT_EQ(info.m_contentServerCount, 1);
    EXPECT_EQ(info.m_contentServers[0].m_port, web.Port());
    ASSERT_EQ(info.m_gameListServerCount, 1);
    EXPECT_EQ(info.m_gameListServers[0].m_port, 16667);
    EXPECT_EQ(info.m_gameListServers[0].m_channelName, "#quorumatic");
    EXPECT_EQ(info.m_gameListServers[0].m_botNickname, "ZireZir");
    // The password keys must be present with empty values.
    for (const char* key : {"IRC Server Password=\n", "IRC Channel Password=\n"})
        EXPECT_NE(ReadFile(dispatch).find(key), std::string::npos) << key;

    // The client puts "/" before the dispatch file's own path, and keeps it when the path starts with one.
    EXPECT_EQ(Fetch(web.Port(), std::string("//") + LocalSite::cDispatchPath), "200 " + ReadFile(dispatch));
    EXPECT_EQ(Fetch(web.Port(), std::string("/") + LocalSite::cScriptPath), "200 " + site.ScriptText());
    // rfind(prefix, 0) == 0 checks that the answer starts with a 200 status and an HTML doctype,
    // without comparing the whole page.
    EXPECT_EQ(Fetch(web.Port(), std::string("/") + LocalSite::cWelcomePath).rfind("200 <!DOCTYPE html>", 0),
              0u);
    // quorweb is stopped before the folder it serves is removed.
    web.Stop();
    std::filesystem::remove_all(folder);
}

TEST(LocalSite, TheTlsSectionMarksTheTlsPortsAndTheClientStillReadsTheServers)
{
    // Runs once with plain ports and once with TLS only; the site's four ports stay the same in
    // both.
    struct Case
    {
        bool tlsOnly;
        int webPort; // the one the servers are named by
        int ircPort;
    } cases[] = {{false, 18080, 16667}, {true, 18443, 16697}};
    for (const Case& c : cases)
    {
        char pattern[] = "/tmp/quor-local-site-XXXXXX";
        std::string folder = mkdtemp(pattern);
        LocalSite site;
        // A non-loopback-default address shows that the servers and the TLS "Web" URL are named by
        // serverAddress.
        site.serverAddress = "127.0.0.2";
        site.webPort = 18080;
        site.ircPort = 16667;
        site.webTlsPort = 18443;
        site.ircTlsPort = 16697;
        site.tlsOnly = c.tlsOnly;
        site.listChannel = "#quorumatic";
        site.listBot = "ZireZir";
        std::string error;
        ASSERT_TRUE(site.Write(folder, error)) << error;
        std::string dispatch = folder + "/" + LocalSite::cDispatchPath;
        EXPECT_NE(ReadFile(dispatch).find(
                      "\n[TLS]\nIRC Ports=16697\nHTTP Ports=18443\nWeb=https://127.0.0.2:18443/\n"),
                  std::string::npos)
            << ReadFile(dispatch);
        ClientConfig overrides;
        DispatchInfo info;
        ASSERT_TRUE(
            DispatchFile::Read(dispatch.c_str(), "QRM", SrfVersionFromText("1.0.0"), overrides, info));
        // With tlsOnly the servers are named by the TLS ports, 18443 and 16697; otherwise by the
        // plain ports, 18080 and 16667.
        EXPECT_EQ(info.m_webServerPort, c.webPort);
        ASSERT_EQ(info.m_registrationServerCount, 1);
        EXPECT_EQ(info.m_registrationServers[0].m_port, c.webPort);
        ASSERT_EQ(info.m_contentServerCount, 1);
        EXPECT_EQ(info.m_contentServers[0].m_port, c.webPort);
        ASSERT_EQ(info.m_gameListServerCount, 1);
        EXPECT_EQ(info.m_gameListServers[0].m_serverName, "127.0.0.2");
        EXPECT_EQ(info.m_gameListServers[0].m_port, c.ircPort);
        EXPECT_EQ(info.m_gameListServers[0].m_botNickname, "ZireZir");
        // The client takes both TLS ports from the section.
        EXPECT_EQ(info.m_tlsIrcPorts, std::vector<uint16_t>{16697});
        EXPECT_EQ(info.m_tlsHttpPorts, std::vector<uint16_t>{18443});
        // Each case gets its own folder, and each folder is removed before the next case starts.
        std::filesystem::remove_all(folder);
    }
}
