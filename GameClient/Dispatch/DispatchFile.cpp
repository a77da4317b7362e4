// Dispatch.ini into the dispatch record.
#include "GameClient/Dispatch/DispatchFile.h"
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Resource/SrfVersionText.h"
#include "XPlat/X/xProfile.h"
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Fixed section names; the names of the server sections are read from inside the header section.
constexpr const char* cHeader = "Dispatch File";
constexpr const char* cWebServer = "Web Server";
constexpr const char* cTls = "TLS";

// Builds a numbered section name: base "Content Server" and number 2 give "Content Server 2".
// snprintf truncates rather than overrunning the buffer.
std::string NumberedSection(const std::string& base, int number)
{
    char name[DispatchFile::cValueBytes + 16];
    std::snprintf(name, sizeof name, "%s %d", base.c_str(), number);
    return name;
}
} // namespace

bool DispatchFile::Raw(const char* section, const char* key, std::string& value) const
{
    char buffer[cValueBytes];
    // The sentinel default tells a missing key from an empty one, and the returned length, not the
    // first NUL, sets the string's size.
    size_t length = xProfileGetString(section, key, cMissing, buffer, sizeof buffer, m_path);
    value.assign(buffer, length);
    // A stored value that equals cMissing is therefore read as missing too.
    return value != cMissing;
}

void DispatchFile::Check(const char* key, const std::string& value, ValueKind kind) const
{
    // Control bytes are 0x00-0x1F and 0x7F. Bytes from 0x80 up pass this test and are judged only
    // for words, by xSockQIsRequestWord.
    bool control = std::any_of(value.begin(), value.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
    });
    if (!control && (kind == eFreeText || xSockQIsRequestWord(value.c_str())))
        return;
    xTrace("ERROR: Dispatch.ini value of \"%s\" holds a control byte, space or non-ASCII character.", key);
    // A refusal does not stop reading: m_refused is mutable so const readers can set it. Read
    // tests it last, so every bad value gets its own trace line.
    m_refused = true;
}

std::string DispatchFile::Text(const char* section, const char* key, size_t maxLength, ValueKind kind) const
{
    std::string value;
    // A missing or too-long value skips the check and yields cMissing; a missing Show ID, for
    // example, then fails the comparison in Read.
    if (!Raw(section, key, value) || value.size() > maxLength)
    {
        xTrace("ERROR: Can't read Dispatch.ini");
        return cMissing;
    }
    Check(key, value, kind);
    return value;
}

std::string DispatchFile::OptionalHost(const char* section, const char* key, size_t maxLength) const
{
    std::string value;
    // A missing host is normal here: it ends the numbered list without a report.
    if (!Raw(section, key, value))
        return "";
    if (value.size() > maxLength)
    {
        xTrace("ERROR: Can't read Dispatch.ini");
        return "";
    }
    Check(key, value, eWord);
    return value;
}

int32_t DispatchFile::Port(const char* section, const char* key) const
{
    long port = xProfileGetInt(section, key, 0, m_path);
    // A missing key gives the default 0, which passes unreported; a value such as 70000 is
    // reported and gives 0.
    if (port < 0 || port > 65535)
    {
        xTrace("ERROR: Can't read Dispatch.ini");
        return 0;
    }
    return static_cast<int32_t>(port);
}

void DispatchFile::ReadHttpServers(const std::string& base, DispatchHttpServer* servers, int& count) const
{
    // Stops at the first numbered section without a host, so sections 1, 2 and 4 give a count of
    // 2; servers must hold DispatchInfo::cMaxServers entries.
    count = 0;
    for (int number = 1; number <= DispatchInfo::cMaxServers; ++number)
    {
        std::string section = NumberedSection(base, number);
        std::string host = OptionalHost(section.c_str(), "HTTP Server Name", cMaxHostLength);
        if (host.empty())
            break;
        servers[count].m_hostName = host;
        // A missing port is stored as 0 and does not end the list.
        servers[count].m_port = Port(section.c_str(), "HTTP Server Port");
        ++count;
    }
}

void DispatchFile::ReadGameListServers(const std::string& base, DispatchInfo& info) const
{
    info.m_gameListServerCount = 0;
    for (int number = 1; number <= DispatchInfo::cMaxServers; ++number)
    {
        std::string section = NumberedSection(base, number);
        const char* s = section.c_str();
        std::string host = OptionalHost(s, "IRC Server Name", cMaxHostLength);
        if (host.empty())
            break;
        // The count grows before the other keys are read, so a server with a host is kept even
        // when its other texts are missing.
        DispatchGameListServer& server = info.m_gameListServers[info.m_gameListServerCount++];
        // Host and server password are cut to the IRC field limits after the length check on the
        // full value, so a 99-character host keeps its first 63.
        server.m_serverName = host.substr(0, cMaxIrcServerName);
        server.m_port = static_cast<uint16_t>(Port(s, "IRC Server Port"));
        server.m_serverPassword = Text(s, "IRC Server Password").substr(0, cMaxIrcServerPassword);
        server.m_channelName = Text(s, "IRC Channel Name");
        server.m_channelPassword = Text(s, "IRC Channel Password");
        server.m_botNickname = Text(s, "IRC Bot Nickname");
    }
}

std::vector<uint16_t> DispatchFile::PortList(const char* key) const
{
    std::vector<uint16_t> ports;
    std::string value;
    // A missing key gives an empty list and no error, because the [TLS] section is optional.
    if (!Raw(cTls, key, value))
        return ports;
    size_t at = 0;
    while (at < value.size())
    {
        size_t end = value.find(',', at);
        if (end == std::string::npos)
            end = value.size();
        std::string item = value.substr(at, end - at);
        // Only spaces are trimmed, so " 16697 ,16698" gives 16697 and 16698.
        size_t first = item.find_first_not_of(' ');
        size_t last = item.find_last_not_of(' ');
        item = first == std::string::npos ? "" : item.substr(first, last - first + 1);
        bool digits =
            !item.empty() && item.size() <= 5 && item.find_first_not_of("0123456789") == std::string::npos;
        long port = digits ? std::strtol(item.c_str(), nullptr, 10) : 0;
        if (port < 1 || port > 65535)
        {
            xTrace("ERROR: Dispatch.ini [TLS] \"%s\" holds \"%s\", which is not a port.", key, item.c_str());
            m_refused = true;
        }
        else if (std::find(ports.begin(), ports.end(), port) == ports.end())
            ports.push_back(static_cast<uint16_t>(port));
        // A trailing comma moves at to the string's size, which ends the loop without an empty
        // entry.
        at = end + 1;
    }
    return ports;
}

bool DispatchFile::Read(const char* path, const char* expectedShowID, const VersionNumber& required,
                        const ClientConfig& overrides, DispatchInfo& info)
{
    // The record is reset first, so a failed read never leaves values from an earlier file.
    info = DispatchInfo();
    DispatchFile file(path);
    char version[cValueBytes];
    xProfileGetString(cHeader, "File Version", cMissing, version, sizeof version, path);
    // A missing File Version is reported, but reading goes on; what SrfVersionFromText makes of
    // cMissing then decides the comparison below.
    if (std::strcmp(version, cMissing) == 0)
        xTrace("ERROR: Can't read \"%s\".", path);
    info.m_fileVersion = SrfVersionFromText(version);
    // Uses VersionNumber ==, so a required build of * accepts any build of the same
    // major.minor.release.
    if (info.m_fileVersion != required)
    {
        std::string have = info.m_fileVersion.Format();
        xTrace("ERROR: This dispatch file \"%s\" is version %s, this client requires version %s", path,
               have.c_str(), required.Format());
        return false;
    }
    info.m_showID = file.Text(cHeader, "Show ID");
    info.m_showName = file.Text(cHeader, "Show Name");
    if (info.m_showID != expectedShowID)
    {
        xTrace("ERROR: This is not an Quorumatic Vidcast dispatch file \"%s\".", path);
        return false;
    }
    info.m_updateScriptPath = file.Word(cHeader, "Update Script Server Path");
    info.m_registerCGI = file.Word(cHeader, "Register CGI Name");
    info.m_validateCGI = file.Word(cHeader, "Validate CGI Name");
    info.m_changeCGI = file.Word(cHeader, "Change CGI Name");
    info.m_webServerName = file.Word(cWebServer, "HTTP Server Name", cMaxHostLength);
    info.m_webServerPort = file.Port(cWebServer, "HTTP Server Port");
    info.m_successPage = file.Word(cWebServer, "Success Page");
    // These three values are base names that NumberedSection numbers, not sections themselves.
    std::string registration = file.Text(cHeader, "Registration Server Section");
    std::string content = file.Text(cHeader, "Content Server Section");
    std::string gameList = file.Text(cHeader, "Game List Server Section");
    file.ReadHttpServers(registration, info.m_registrationServers, info.m_registrationServerCount);
    file.ReadHttpServers(content, info.m_contentServers, info.m_contentServerCount);
    file.ReadGameListServers(gameList, info);
    // Read like every other value, so a bad port list refuses the file through m_refused.
    info.m_tlsIrcPorts = file.PortList("IRC Ports");
    info.m_tlsHttpPorts = file.PortList("HTTP Ports");

    // Overrides apply to slot 0 whether or not the file listed a game list server. Only a nonempty
    // text, or a port in 1-65535, replaces the file's value.
    DispatchGameListServer& first = info.m_gameListServers[0];
    if (!overrides.m_listServerName.empty())
        first.m_serverName = overrides.m_listServerName.substr(0, cMaxIrcServerName);
    if (overrides.m_listServerPort > 0 && overrides.m_listServerPort <= 65535)
        first.m_port = static_cast<uint16_t>(overrides.m_listServerPort);
    if (!overrides.m_listServerPassword.empty())
        first.m_serverPassword = overrides.m_listServerPassword.substr(0, cMaxIrcServerPassword);
    if (!overrides.m_listChannelName.empty())
        first.m_channelName = overrides.m_listChannelName;
    if (!overrides.m_listChannelPassword.empty())
        first.m_channelPassword = overrides.m_listChannelPassword;
    if (!overrides.m_listZireZirNickname.empty())
        first.m_botNickname = overrides.m_listZireZirNickname;

    // Every value is read before this test, so one pass reports all problems; success also needs
    // at least one server of each of the three kinds.
    return !file.m_refused && info.m_registrationServerCount > 0 && info.m_contentServerCount > 0 &&
           info.m_gameListServerCount > 0;
}

void DispatchFile::Trace(const char* path, const DispatchInfo& info)
{
    xTrace("DispatchClient: Dispatch File Info:");
    xTrace("    Local dispatch file path:  %s", path);
    xTrace("    Dispatch file version:     %s", info.m_fileVersion.Format());
    xTrace("    Show ID:                   %s", info.m_showID.c_str());
    xTrace("    Show Name:                 %s", info.m_showName.c_str());
    xTrace("    Update script server path: %s", info.m_updateScriptPath.c_str());
    xTrace("    Register CGI name:         %s", info.m_registerCGI.c_str());
    xTrace("    Validate CGI name:         %s", info.m_validateCGI.c_str());
    xTrace("    Change CGI name:           %s", info.m_changeCGI.c_str());
    for (int i = 0; i < info.m_registrationServerCount; ++i)
    {
        xTrace("    Registration server #%d", i + 1);
        xTrace("        HTTP server name:      %s", info.m_registrationServers[i].m_hostName.c_str());
        xTrace("        HTTP server port:      %d", info.m_registrationServers[i].m_port);
    }
    for (int i = 0; i < info.m_contentServerCount; ++i)
    {
        xTrace("    Content server #%d", i + 1);
        xTrace("        HTTP server name:      %s", info.m_contentServers[i].m_hostName.c_str());
        xTrace("        HTTP server port:      %d", info.m_contentServers[i].m_port);
    }
    for (int i = 0; i < info.m_gameListServerCount; ++i)
    {
        const DispatchGameListServer& server = info.m_gameListServers[i];
        xTrace("    Game list server #%d", i + 1);
        xTrace("        IRC server name:       %s", server.m_serverName.c_str());
        xTrace("        IRC server port:       %d", server.m_port);
        xTrace("        IRC server password:   %s", server.m_serverPassword.c_str());
        xTrace("        IRC channel name:      %s", server.m_channelName.c_str());
        xTrace("        IRC channel password:  %s", server.m_channelPassword.c_str());
        xTrace("        IRC bot nickname:      %s", server.m_botNickname.c_str());
    }
    xTrace("    Web server");
    xTrace("        HTTP server name:      %s", info.m_webServerName.c_str());
    xTrace("        HTTP server port:      %d", info.m_webServerPort);
    xTrace("        Success page path:     %s", info.m_successPage.c_str());
    // The TLS lists come last, and an empty list prints no line.
    for (uint16_t port : info.m_tlsIrcPorts)
        xTrace("    TLS IRC port:              %u", port);
    for (uint16_t port : info.m_tlsHttpPorts)
        xTrace("    TLS HTTP port:             %u", port);
}
