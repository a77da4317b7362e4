// The local run's site.
#include "LocalSite.h"
#include <filesystem>
#include <fstream>

namespace
{
bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    // Written beside and renamed, so quorweb never serves half a file.
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
        {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, path, code);
    if (code)
    {
        error = "cannot write " + path.string() + ": " + code.message();
        return false;
    }
    return true;
}

const char* cWelcome = "<!DOCTYPE html>\n<html><head><title>Welcome to Quorumatic</title></head>\n"
                       "<body><h1>Welcome to Quorumatic</h1>\n"
                       "<p>Your membership is ready. Go back to the game and log on with your name.</p>\n"
                       "</body></html>\n";
} // namespace

std::string LocalSite::DispatchText() const
{
    std::string web = std::to_string(webPort);
    return "[Dispatch File]\nFile Version=1.0.0\nShow ID=QRM\nShow Name=Quorumatic\n"
           "Update Script Server Path=" +
           std::string(cScriptPath) +
           "\nRegister CGI Name=cgi/register\nValidate CGI Name=cgi/validate\nChange CGI Name=cgi/change\n"
           "Registration Server Section=Registration Server\nContent Server Section=Content Server\n"
           "Game List Server Section=Game List Server\n"
           "[Web Server]\nHTTP Server Name=127.0.0.1\nHTTP Server Port=" +
           web + "\nSuccess Page=" + cWelcomePath +
           "\n[Registration Server 1]\nHTTP Server Name=127.0.0.1\nHTTP Server Port=" + web +
           "\n[Content Server 1]\nHTTP Server Name=127.0.0.1\nHTTP Server Port=" + web +
           "\n[Game List Server 1]\nIRC Server Name=127.0.0.1\nIRC Server Port=" + std::to_string(ircPort) +
           "\nIRC Server Password=\nIRC Channel Name=" + listChannel +
           "\nIRC Channel Password=\nIRC Bot Nickname=" + listBot + "\n";
}

std::string LocalSite::ScriptText() const
{
    return "[Update Script]\nScript Version=1.0.0\nShow ID=QRM\nShow Name=Quorumatic\n1 Goto=Ads\n"
           "[Ads]\nCommand=set variable\nVariable=AdServerFolder\nValue=" +
           std::string(cAdFolder) + "\n";
}

bool LocalSite::Write(const std::string& folder, std::string& error) const
{
    std::filesystem::path root(folder);
    return WriteFile(root / cDispatchPath, DispatchText(), error) &&
           WriteFile(root / cScriptPath, ScriptText(), error) &&
           WriteFile(root / cWelcomePath, cWelcome, error);
}
