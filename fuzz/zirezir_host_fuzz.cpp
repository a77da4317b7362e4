// Fuzz target: the game host's reading of what clients send. The input is split into lines; the first byte
// picks how far a three-player game has run. Each line is parsed as an IRC line and given to the room (and
// the game list) as a private message; every line the host sends must stay one bounded IRC line, and every
// usage record one CSV line.
#include "GameList.h"
#include "HostLog.h"
#include "IrcConnection.h"
#include "LogonChallenge.h"
#include "RoomGame.h"
#include "UsageLog.h"
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void Check(const std::vector<HostLine>& lines)
{
    for (const HostLine& l : lines)
    {
        if (l.text.size() + l.target.size() > 500)
            std::abort();
        for (char c : l.text + l.target)
            if (c == '\r' || c == '\n' || c == '\0')
                std::abort();
    }
}

void Seat(HostChannel& host, const std::string& nick, long now)
{
    host.Join(nick, now);
    std::vector<HostLine> lines = host.TakeLines();
    long code = 0;
    if (lines.empty() || !HostWords(lines.back().text).Number(1, code))
        std::abort();
    host.Message(nick,
                 "logon \"U" + nick + "\" \"pw\" " +
                     std::to_string(LogonChallenge::Response(static_cast<uint32_t>(code))) + " 1 0 0 0 0 0",
                 now);
    host.Message(nick, "start_play", now);
    Check(host.TakeLines());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    RoomGame::Settings s;
    s.roomName = "Fuzz Room";
    s.channel = "room1";
    s.botNick = "ZZ1";
    s.timing = TimingProfile::Fast();
    RoomGame room(s);
    GameList list("quorlist", "QuorList", 1);
    room.usageRecord = [](const HostChannel::Member& m, const std::string& record) {
        std::string line = UsageLog::Line(0, "#room1", m.user, record);
        if (line.find_first_of("\r\n") != std::string::npos)
            std::abort();
    };
    long now = 0;
    for (const char* nick : {"ip101", "ip102", "ip103"})
        Seat(room, nick, now);
    Seat(list, "ip101", now);
    // Run the show forward by the first byte's worth of seconds.
    for (int i = 0; i < data[0]; ++i)
    {
        now += 1000;
        room.Tick(now);
        Check(room.TakeLines());
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    HostLog log;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        IrcConnection::Message message;
        if (IrcConnection::Parse(line, message))
        {
            const std::string& body = message.Text().empty() ? line : message.Text();
            (void)log.Loggable(body);
            room.Message("ip101", body, now);
            room.Message("ip102", body, now);
            list.Message("ip101", body, now);
            Check(room.TakeLines());
            Check(list.TakeLines());
        }
        now += 250;
        room.Tick(now);
        Check(room.TakeLines());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return 0;
}
