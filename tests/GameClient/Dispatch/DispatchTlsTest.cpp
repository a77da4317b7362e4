// The dispatch file's optional [TLS] section: the ports that speak TLS; files without it read as before,
// and a section that names something other than a port refuses the file.
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Dispatch/DispatchFile.h"
#include "GameClient/Resource/SrfVersionText.h"
#include "TraceCapture.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// A complete dispatch file with no [TLS] section. Its last line ends in a newline, so each
// appended section header starts a line of its own. The List 1 port, 16697, is what the final
// check in the loop reads back.
const char cPlainFile[] =
    "[Dispatch File]\nFile Version=1.0.0\nShow ID=QRM\nShow Name=Quorumatic\n"
    "Update Script Server Path=/quor/UpdateScript.ini\nRegister CGI Name=/cgi/register\n"
    "Validate CGI Name=/cgi/validate\nChange CGI Name=/cgi/change\nRegistration Server Section=Reg\n"
    "Content Server Section=Content\nGame List Server Section=List\n"
    "[Web Server]\nHTTP Server Name=web.quor.test\nHTTP Server Port=8080\nSuccess Page=/thanks.html\n"
    "[Reg 1]\nHTTP Server Name=reg.quor.test\nHTTP Server Port=18443\n"
    "[Content 1]\nHTTP Server Name=content.quor.test\nHTTP Server Port=82\n"
    "[List 1]\nIRC Server Name=irc.quor.test\nIRC Server Port=16697\nIRC Server Password=pw\n"
    "IRC Channel Name=#lobby\nIRC Channel Password=cpw\nIRC Bot Nickname=ZireZir\n";

// One case: the text appended to the file, whether Read accepts the file, and the IRC and HTTP
// port lists expected in DispatchInfo afterwards.
struct TlsCase
{
    const char* section;
    bool accepted;
    std::vector<uint16_t> irc;
    std::vector<uint16_t> http;
};
} // namespace

TEST(DispatchTls, TheOptionalSectionMarksPortsAndABadOneRefusesTheFile)
{
    // Traced cases: spaces around a port are dropped and the repeated 16697 is kept once, in
    // first-seen order. An empty list is accepted. "plain" refuses the file, yet 16697, read
    // before it, stays in the list. 70000 lies above the 16-bit range, and 0 and -1 are refused as
    // well.
    const TlsCase cases[] = {
        {"", true, {}, {}},
        {"[TLS]\nIRC Ports=16697\n", true, {16697}, {}},
        {"[TLS]\nIRC Ports= 16697 ,6697,16697\nHTTP Ports=18443\n", true, {16697, 6697}, {18443}},
        {"[TLS]\nIRC Ports=\n", true, {}, {}},
        {"[TLS]\nIRC Ports=16697,plain\n", false, {16697}, {}},
        {"[TLS]\nHTTP Ports=70000\n", false, {}, {}},
        {"[TLS]\nHTTP Ports=0\n", false, {}, {}},
        {"[TLS]\nIRC Ports=-1\n", false, {}, {}},
    };
    char pattern[] = "/tmp/quor-dispatch-tls-XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place, giving each run a folder of its own.
    std::string folder = mkdtemp(pattern);
    std::string path = folder + "/Dispatch.ini";
    for (const TlsCase& c : cases)
    {
        SCOPED_TRACE(c.section);
        // Truncating rewrites the whole file for each case, so no section from an earlier case is
        // read by a later one.
        std::ofstream(path, std::ios::trunc) << cPlainFile << c.section;
        TraceCapture trace;
        // A fresh DispatchInfo for each case, so the port lists checked below come only from this
        // Read.
        DispatchInfo info;
        EXPECT_EQ(DispatchFile::Read(path.c_str(), "QRM", SrfVersionFromText("1.0.0"), ClientConfig(), info),
                  c.accepted);
        EXPECT_EQ(info.m_tlsIrcPorts, c.irc);
        EXPECT_EQ(info.m_tlsHttpPorts, c.http);
        // The [TLS] error line must appear exactly when Read refuses the file, and never for an
        // accepted one.
        EXPECT_EQ(trace.Contains("ERROR: Dispatch.ini [TLS]"), !c.accepted);
        // The rest of the file reads as it always did.
        EXPECT_EQ(info.m_gameListServers[0].m_port, 16697);
    }
    std::filesystem::remove_all(folder);
}
