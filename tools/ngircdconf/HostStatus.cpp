// A game host's status file.
#include "HostStatus.h"
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace
{
const char* cFirstLine = "quorumatic-status\t1";

// Drops bytes below 0x20 (tab and newline among them) and 0x7F and keeps at most cMaxField bytes,
// so "a\tb" becomes "ab"; bytes from 0x80 up are kept.
std::string Clean(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && out.size() < HostStatus::cMaxField)
            out += c;
    return out;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    // Splits at no more than 16 tabs, so a line yields at most 17 fields, and always at least one,
    // which makes f[0] below valid: "host\tx" gives {"host", "x"}.
    for (size_t tab; out.size() < 16 && (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        out.push_back(Clean(line.substr(start, tab - start)));
    out.push_back(Clean(line.substr(start)));
    return out;
}

bool Number(const std::string& text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(text.c_str(), &end, 10);
    // errno catches overflow, `*end` rejects trailing text such as "12x", and an empty text is
    // refused even though strtoll would read it as 0.
    if (errno || text.empty() || *end || n < low || n > high)
        return false;
    value = n;
    return true;
}
} // namespace

std::string HostStatus::Text() const
{
    std::ostringstream out;
    out << cFirstLine << "\n";
    // The flag is written as 0 or 1, the only values Parse accepts back.
    out << "host\t" << Clean(server) << "\t" << started << "\t" << written << "\t" << (running ? 1 : 0)
        << "\n";
    for (const Room& r : rooms)
    {
        out << "room\t" << Clean(r.name) << "\t" << Clean(r.channel) << "\t" << Clean(r.status) << "\t"
            << Clean(r.phase) << "\t" << r.round << "\t" << r.gamesPlayed << "\n";
        for (const Player& p : r.players)
            out << "player\t" << Clean(p.user) << "\t" << p.score << "\n";
    }
    return out.str();
}

bool HostStatus::Parse(const std::string& text, HostStatus& status, std::string& error)
{
    // Reset first; on failure status keeps the records read before the failing line.
    status = HostStatus();
    if (text.size() > cMaxBytes)
        return error = "longer than " + std::to_string(cMaxBytes) + " bytes", false;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != cFirstLine)
        return error = "not a status file", false;
    bool host = false;
    for (int number = 2; std::getline(in, line); ++number)
    {
        std::vector<std::string> f = Fields(line);
        long long a = 0, b = 0, c = 0;
        // A second host line overwrites the first; an empty line gives the single field "" and
        // fails.
        if (f[0] == "host" && f.size() == 5 && Number(f[2], 0, 1LL << 40, a) &&
            Number(f[3], 0, 1LL << 40, b) && Number(f[4], 0, 1, c))
        {
            status.server = f[1];
            status.started = static_cast<std::time_t>(a);
            status.written = static_cast<std::time_t>(b);
            status.running = c == 1;
            host = true;
        }
        else if (f[0] == "room" && f.size() == 7 && status.rooms.size() < cMaxRooms &&
                 Number(f[5], 0, 1000000, a) && Number(f[6], 0, 1LL << 30, b))
            status.rooms.push_back({f[1], f[2], f[3], f[4], static_cast<int>(a), static_cast<int>(b), {}});
        else if (f[0] == "player" && f.size() == 3 && !status.rooms.empty() &&
                 status.rooms.back().players.size() < cMaxPlayers && Number(f[2], -1000000, 1000000, a))
            status.rooms.back().players.push_back({f[1], static_cast<int>(a)});
        else
            return error = "line " + std::to_string(number) + " is not understood", false;
    }
    if (!host)
        return error = "no host line", false;
    return true;
}
