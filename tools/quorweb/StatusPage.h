// The network's status page: the game hosts' status files read and shown as JSON (/status.json) and as an
// HTML page (/status) that refreshes itself. Every name comes from players or hosts: it is made valid UTF-8
// (other bytes read as Latin-1) and escaped for JSON or HTML. A running host whose file is older than
// cStaleSeconds is shown as not answering.
#pragma once
#include "HostStatus.h"
#include <ctime>
#include <string>
#include <vector>

class StatusPage
{
public:
    static constexpr long cStaleSeconds = 15;

    struct Host
    {
        // False when the file is missing or not a status file (a host not started yet).
        bool read = false;
        HostStatus status;
    };

    static std::vector<Host> Read(const std::vector<std::string>& files);
    static std::string Json(const std::vector<Host>& hosts, std::time_t now);
    static std::string Html(const std::vector<Host>& hosts, std::time_t now);

    // text as a JSON string, quotes included.
    static std::string JsonText(const std::string& text);
    static std::string HtmlText(const std::string& text);
    // Valid UTF-8 sequences kept, every other byte taken as Latin-1.
    static std::string Utf8(const std::string& text);

private:
    // "running", "stopped", "not answering" or "no status".
    static std::string State(const Host& host, std::time_t now);
    static long Uptime(const Host& host, std::time_t now);
};
