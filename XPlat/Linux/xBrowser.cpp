// The browser on Linux: the first command of $BROWSER (a ':'-separated list, "%s" standing for the URL) or
// else xdg-open. The command is split at blanks and started directly, never through a shell.
#include "XPlat/X/xBrowser.h"
#include "XPlat/X/xLaunch.h"
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> BrowserCommand()
{
    std::vector<std::string> words;
    const char* env = std::getenv("BROWSER");
    std::string command = env ? env : "";
    command = command.substr(0, command.find(':'));
    size_t i = 0;
    while (i < command.size())
    {
        size_t start = command.find_first_not_of(" \t", i);
        if (start == std::string::npos)
            break;
        size_t end = command.find_first_of(" \t", start);
        words.push_back(command.substr(start, end == std::string::npos ? std::string::npos : end - start));
        i = end == std::string::npos ? command.size() : end;
    }
    if (words.empty())
        words.push_back("xdg-open");
    return words;
}
} // namespace

bool xOpenBrowser(const char* url)
{
    if (!url || !*url)
        return false;
    std::vector<std::string> words = BrowserCommand();
    bool placed = false;
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i] == "%s")
        {
            words[i] = url;
            placed = true;
        }
    if (!placed)
        words.push_back(url);
    std::vector<const char*> args;
    for (size_t i = 1; i < words.size(); ++i)
        args.push_back(words[i].c_str());
    args.push_back(nullptr);
    return xLaunchDetached(words[0].c_str(), args.data());
}
