// The network's status page.
#include "StatusPage.h"
#include "PrivateFile.h"
#include <cstdio>

namespace
{
// The length of the valid UTF-8 sequence at text[i] (no overlongs, surrogates or values past U+10FFFF);
// 0 when there is none.
size_t SequenceLength(const std::string& text, size_t i)
{
    // Bytes past the end read as 0, which never passes as a continuation byte, so a sequence cut
    // off at the end gives 0.
    auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    unsigned c = byte(i);
    if (c < 0x80)
        return 1;
    // The lead byte sets the length: F0–F4 four, E0–EF three, C2–DF two; C0, C1 and bare
    // continuation bytes 80–BF get 0, and F5–FF fall into the three branch and are rejected on the
    // next line.
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (n == 0 || (n == 3 && c > 0xEF))
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    // The second byte's range rules out the rest: E0 needs A0 or above (no overlongs), ED stays
    // below A0 (no surrogates), F0 needs 90 or above (no overlongs), F4 stays below 90 (nothing
    // past U+10FFFF).
    unsigned second = byte(i + 1);
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second >= 0xA0) || (c == 0xF0 && second < 0x90) ||
        (c == 0xF4 && second >= 0x90))
        return 0;
    return n;
}

std::string Number(long value) { return std::to_string(value); }
} // namespace

std::string StatusPage::Utf8(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();)
    {
        size_t n = SequenceLength(text, i);
        if (n)
        {
            out.append(text, i, n);
            i += n;
            continue;
        }
        // An invalid byte is re-encoded as the Latin-1 character of the same value in two bytes,
        // e.g. 0xFF becomes C3 BF, so the output is always valid UTF-8 and no byte is lost.
        unsigned char c = static_cast<unsigned char>(text[i++]);
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string StatusPage::JsonText(const std::string& text)
{
    std::string out = "\"";
    // Running Utf8 first keeps the JSON string valid UTF-8; multibyte bytes, all 0x80 or above,
    // pass through unescaped.
    for (char c : Utf8(text))
    {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (u < 0x20 || u == 0x7F || c == '<' || c == '>' || c == '&')
        {
            // Also <, > and &: the text stays inert wherever the JSON is pasted.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        }
        else
            out += c;
    }
    return out + "\"";
}

std::string StatusPage::HtmlText(const std::string& text)
{
    std::string out;
    for (char c : Utf8(text))
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Control characters other than those handled above are dropped rather than escaped;
            // bytes 0x80 and above pass through as UTF-8.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                out += c;
        }
    }
    return out;
}

std::vector<StatusPage::Host> StatusPage::Read(const std::vector<std::string>& files)
{
    std::vector<Host> hosts;
    for (const std::string& path : files)
    {
        Host host;
        std::string text, error;
        // A file that cannot be read or parsed still gets a Host entry with read false, so the
        // hosts keep the order of files and the page numbering matches it.
        host.read = PrivateFile::Read(path, text, error, HostStatus::cMaxBytes) == PrivateFile::eRead &&
                    HostStatus::Parse(text, host.status, error);
        hosts.push_back(std::move(host));
    }
    return hosts;
}

std::string StatusPage::State(const Host& host, std::time_t now)
{
    if (!host.read)
        return "no status";
    if (!host.status.running)
        return "stopped";
    // A host whose last write is older than cStaleSeconds is "not answering"; a written time in
    // the future counts as running.
    return now - host.status.written > cStaleSeconds ? "not answering" : "running";
}

long StatusPage::Uptime(const Host& host, std::time_t now)
{
    // A stopped host's uptime runs to its last write: started 100, written 160 gives 60; a clock
    // earlier than the start gives 0.
    std::time_t until = host.status.running ? now : host.status.written;
    return until > host.status.started ? static_cast<long>(until - host.status.started) : 0;
}

std::string StatusPage::Json(const std::vector<Host>& hosts, std::time_t now)
{
    std::string out = "{\"hosts\":[";
    for (size_t h = 0; h < hosts.size(); ++h)
    {
        const Host& host = hosts[h];
        const HostStatus& s = host.status;
        // Every entry but the first gets a leading comma.
        out += h ? ",{" : "{";
        out += "\"state\":" + JsonText(State(host, now));
        // A host that could not be read carries only its state.
        if (host.read)
        {
            out += ",\"server\":" + JsonText(s.server) + ",\"uptime_s\":" + Number(Uptime(host, now)) +
                   ",\"age_s\":" + Number(static_cast<long>(now - s.written)) + ",\"rooms\":[";
            for (size_t r = 0; r < s.rooms.size(); ++r)
            {
                const HostStatus::Room& room = s.rooms[r];
                out += r ? ",{" : "{";
                out += "\"name\":" + JsonText(room.name) + ",\"channel\":" + JsonText(room.channel) +
                       ",\"status\":" + JsonText(room.status) + ",\"phase\":" + JsonText(room.phase) +
                       ",\"round\":" + Number(room.round) + ",\"games_played\":" + Number(room.gamesPlayed) +
                       ",\"players\":[";
                for (size_t p = 0; p < room.players.size(); ++p)
                    out += std::string(p ? "," : "") + "{\"user\":" + JsonText(room.players[p].user) +
                           ",\"score\":" + Number(room.players[p].score) + "}";
                out += "]}";
            }
            out += "]";
        }
        out += "}";
    }
    return out + "]}\n";
}

std::string StatusPage::Html(const std::vector<Host>& hosts, std::time_t now)
{
    // The refresh meta tag makes the browser reload the page every 5 seconds.
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                      "<meta http-equiv=\"refresh\" content=\"5\"><title>Quorumatic status</title>"
                      "<style>body{font-family:sans-serif}table{border-collapse:collapse}"
                      "td,th{border:1px solid #999;padding:2px 6px}</style></head><body>\n"
                      "<h1>Quorumatic status</h1>\n";
    if (hosts.empty())
        out += "<p>No game host writes a status file here.</p>\n";
    for (size_t h = 0; h < hosts.size(); ++h)
    {
        const Host& host = hosts[h];
        const HostStatus& s = host.status;
        // Hosts are numbered from 1 by their position in the list of files.
        out += "<h2>Host " + Number(static_cast<long>(h + 1));
        if (host.read)
            out += " on " + HtmlText(s.server);
        out += ": " + HtmlText(State(host, now)) + "</h2>\n";
        if (!host.read)
            continue;
        long up = Uptime(host, now);
        // Splits the seconds into parts: up 3725 shows "Up 1 h 2 min 5 s."
        out += "<p>Up " + Number(up / 3600) + " h " + Number(up / 60 % 60) + " min " + Number(up % 60) +
               " s.</p>\n<table><tr><th>Room</th><th>Channel</th><th>Status</th><th>Phase</th>"
               "<th>Round</th><th>Games played</th><th>Players</th></tr>\n";
        for (const HostStatus::Room& room : s.rooms)
        {
            std::string players;
            for (const HostStatus::Player& p : room.players)
                players += (players.empty() ? "" : ", ") + HtmlText(p.user) + " (" + Number(p.score) + ")";
            out += "<tr><td>" + HtmlText(room.name) + "</td><td>" + HtmlText(room.channel) + "</td><td>" +
                   HtmlText(room.status) + "</td><td>" + HtmlText(room.phase) + "</td><td>" +
                   Number(room.round) + "</td><td>" + Number(room.gamesPlayed) + "</td><td>" +
                   (players.empty() ? "&mdash;" : players) + "</td></tr>\n";
        }
        out += "</table>\n";
    }
    return out + "</body></html>\n";
}
