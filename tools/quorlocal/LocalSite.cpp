// The local run's site.
#include "LocalSite.h"
#include "PrivateFile.h"
#include <algorithm>
#include <filesystem>

namespace
{
// The page the dispatch file's Success Page names; its text is fixed, so each start writes the
// same bytes.
const char* cWelcome = "<!DOCTYPE html>\n<html><head><title>Welcome to Quorumatic</title></head>\n"
                       "<body><h1>Welcome to Quorumatic</h1>\n"
                       "<p>Your membership is ready. Go back to the game and log on with your name.</p>\n"
                       "</body></html>\n";
} // namespace

// With tlsOnly every server entry names the TLS ports. For example, webPort 18080, webTlsPort
// 18443 and tlsOnly give "HTTP Server Port=18443" in all three web sections. The [TLS] section is
// appended only when both TLS ports are nonzero.
std::string LocalSite::DispatchText() const
{
    std::string web = std::to_string(tlsOnly ? webTlsPort : webPort);
    const std::string& host = serverAddress;
    // Readers that do not know the section ignore it.
    std::string tls = ircTlsPort && webTlsPort
                          ? "[TLS]\nIRC Ports=" + std::to_string(ircTlsPort) +
                                "\nHTTP Ports=" + std::to_string(webTlsPort) + "\nWeb=https://" + host + ":" +
                                std::to_string(webTlsPort) + "/\n"
                          : "";
    // Each "... Section=" value plus " 1" must match a bracketed section below it. "Registration
    // Server" pairs with "[Registration Server 1]". The IRC and channel passwords are written
    // empty.
    return "[Dispatch File]\nFile Version=1.0.0\nShow ID=QRM\nShow Name=Quorumatic\n"
           "Update Script Server Path=" +
           std::string(cScriptPath) + "\nRegister CGI Name=" + cRegisterCGI +
           "\nValidate CGI Name=" + cValidateCGI + "\nChange CGI Name=" + cChangeCGI +
           "\nRegistration Server Section=Registration Server\nContent Server Section=Content Server\n"
           "Game List Server Section=Game List Server\n"
           "[Web Server]\nHTTP Server Name=" +
           host + "\nHTTP Server Port=" + web + "\nSuccess Page=" + cWelcomePath +
           "\n[Registration Server 1]\nHTTP Server Name=" + host + "\nHTTP Server Port=" + web +
           "\n[Content Server 1]\nHTTP Server Name=" + host + "\nHTTP Server Port=" + web +
           "\n[Game List Server 1]\nIRC Server Name=" + host +
           "\nIRC Server Port=" + std::to_string(tlsOnly ? ircTlsPort : ircPort) +
           "\nIRC Server Password=\nIRC Channel Name=" + listChannel +
           "\nIRC Channel Password=\nIRC Bot Nickname=" + listBot + "\n" + tls;
}

// Steps are numbered from 1. "2 Goto=Content" is written only when there is content, so the script
// never jumps to a missing section.
std::string LocalSite::ScriptText() const
{
    std::string text =
        "[Update Script]\nScript Version=1.0.0\nShow ID=QRM\nShow Name=Quorumatic\n1 Goto=Ads\n";
    if (!content.empty())
        text += "2 Goto=Content\n";
    text += "[Ads]\nCommand=set variable\nVariable=AdServerFolder\nValue=" + std::string(cAdFolder) + "\n";
    // Without content the script ends after [Ads], matching the omitted second Goto.
    if (content.empty())
        return text;
    // The parts are built separately so the output runs: the Goto list, then every entry's
    // section, then the version folders last.
    std::string calls = "[Content]\n", sections, folders = "[Server Version Folders]\n";
    std::vector<std::string> versions;
    for (size_t i = 0; i < content.size(); ++i)
    {
        const ContentEntry& entry = content[i];
        // Entries are numbered from 1. The third entry becomes "[Content 3]" and is called by "3
        // Goto=Content 3".
        std::string name = "Content " + std::to_string(i + 1);
        calls += std::to_string(i + 1) + " Goto=" + name + "\n";
        // Only a missing file is fetched: the client's own copy stays whatever its version. A program
        // goes to a client older than it.
        sections +=
            "[" + name + "]\nCommand=" +
            (entry.program ? "if this LessThan version then update\n"
                           : "if client_path DoesNotExist then update dont_check_version\n") +
            "Client Path=" + entry.clientPath + "\nVersion=" + entry.version +
            "\nGroup Priority=0\nMandatory=true\nFile Size Bytes=" + std::to_string(entry.servedBytes) + "\n";
        // A version is listed once, however many entries share it. Two entries at 1.2 give a
        // single "1.2=<content folder>/1.2" line.
        if (std::find(versions.begin(), versions.end(), entry.version) == versions.end())
        {
            versions.push_back(entry.version);
            folders += entry.version + "=" + ContentPublisher::cContentFolder + "/" + entry.version + "\n";
        }
    }
    return text + calls + sections + folders;
}

// A folder that cannot be made is not reported here; the write that follows fails and fills error
// instead. Mode 0644 lets every user read the file.
bool LocalSite::WriteFile(const std::string& file, const std::string& text, std::string& error)
{
    std::filesystem::path path(file);
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    return PrivateFile::Write(path.string(), text, 0644, error);
}

// The && stops at the first failed file. Files written before it stay, and error describes the
// failure.
bool LocalSite::Write(const std::string& folder, std::string& error) const
{
    std::filesystem::path root(folder);
    return WriteFile(root / cDispatchPath, DispatchText(), error) &&
           WriteFile(root / cScriptPath, ScriptText(), error) &&
           WriteFile(root / cWelcomePath, cWelcome, error);
}
