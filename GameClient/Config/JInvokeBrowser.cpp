// Web pages: the URL is checked and encoded here and handed to the platform as one argument, so no text
// from a server can reach a shell or add options to the browser's command.
#include "GameClient/Config/JInvokeBrowser.h"
#include "GameClient/Config/ClientConfig.h"
#include "XPlat/X/xBrowser.h"
#include "XPlat/X/xTrace.h"
#include <cctype>
#include <cstring>

namespace
{
constexpr const char* cScheme = "http://";

bool HostCharacter(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
}
} // namespace

std::string CleanBrowserURL(const char* url)
{
    if (!url)
        return "";
    size_t schemeLength = std::strlen(cScheme);
    if (std::strlen(url) <= schemeLength)
        return "";
    for (size_t i = 0; i < schemeLength; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != cScheme[i])
            return "";
    std::string out = cScheme;
    const char* p = url + schemeLength;
    const char* hostEnd = p + std::strcspn(p, "/?#");
    if (hostEnd == p)
        return "";
    for (const char* h = p; h < hostEnd; ++h)
    {
        // A single character outside the host set, such as '@', a space or '%', refuses the whole
        // URL.
        if (!HostCharacter(*h))
            return "";
        out += *h;
    }
    static const char cHex[] = "0123456789ABCDEF";
    // The rest is copied byte by byte. Blanks, control characters, DEL and the three quote
    // characters become %XX: a space gives "%20" and '"' gives "%22". Every other byte, '%' and
    // non-ASCII bytes included, passes unchanged.
    for (const char* r = hostEnd; *r; ++r)
    {
        unsigned char c = static_cast<unsigned char>(*r);
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`')
        {
            out += '%';
            out += cHex[c >> 4];
            out += cHex[c & 15];
        }
        else
            out += *r;
    }
    return out;
}

bool JInvokeBrowser(const char* url)
{
    xTrace("JInvokeBrowswer: %s", url ? url : "");
    // The raw URL is traced first. When cleaning fails nothing is opened at all, not even part of
    // the URL.
    std::string clean = CleanBrowserURL(url);
    if (clean.empty())
    {
        xTrace("ERROR: Not an http:// address for the browser: %s", url ? url : "");
        return false;
    }
    if (!xOpenBrowser(clean.c_str()))
    {
        xTrace("Can't run browser process!");
        return false;
    }
    return true;
}

bool OpenWebPage(bool invokeBrowser, bool suppressed, const char* host, int32_t port, const char* path)
{
    // These refusals return false without any trace line.
    if (!invokeBrowser || suppressed || !path || !*path)
        return false;
    std::string url = std::string(cScheme) + (host ? host : "");
    if (port != 0)
        url += ":" + std::to_string(port);
    url += path;
    return JInvokeBrowser(url.c_str());
}

bool OpenWebPage(const ClientConfig& config, bool suppressed, const char* path)
{
    // The dispatch server's host and port are used, with InvokeBrowser as the permission.
    return OpenWebPage(config.m_invokeBrowser != 0, suppressed, config.m_dispatchServerName.c_str(),
                       config.m_dispatchServerPort, path);
}
