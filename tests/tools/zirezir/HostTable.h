// A game room or the game list driven by hand: players join, log on with the client's own response code,
// and every line the host sends is kept in order, written as "target: text". Also the test room's settings.
#pragma once
#include "GameClient/Game/LogonResponse.h"
#include "HostChannel.h"
#include "HostWords.h"
#include "RoomGame.h"
#include <string>
#include <vector>

class HostTable
{
public:
    explicit HostTable(HostChannel& host) : m_host(host) {}

    // "Test Room" in #room1 with bot ZZ1, no ads.
    static RoomGame::Settings Room(uint32_t seed)
    {
        RoomGame::Settings s;
        s.roomName = "Test Room";
        s.channel = "room1";
        s.botNick = "ZZ1";
        s.seed = seed;
        return s;
    }

    long now = 0;
    std::vector<std::string> lines;

    void Take()
    {
        for (const HostLine& l : m_host.TakeLines())
            lines.push_back(l.target + ": " + l.text);
    }
    // Joins (from host, as the server names the connection's host) and returns the challenge code read from
    // the logon_now line (0 when there was none).
    uint32_t Join(const std::string& nick, const std::string& host = "")
    {
        m_host.Join(nick, now, host);
        Take();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->rfind(nick + ": logon_now ", 0) == 0)
            {
                HostWords words(it->substr(nick.size() + 2));
                long code = 0;
                return words.Number(1, code) ? static_cast<uint32_t>(code) : 0;
            }
        return 0;
    }
    void Say(const std::string& nick, const std::string& text)
    {
        m_host.Message(nick, text, now);
        Take();
    }
    // The client's logon line for this code.
    static std::string LogonLine(const std::string& user, uint32_t code, int delta = 0)
    {
        return "logon \"" + user + "\" \"secret\" " + std::to_string(LogonResponse::Compute(code) + delta) +
               " 1 0 25 25 7 9";
    }
    void LogOn(const std::string& nick, const std::string& user, const std::string& host = "")
    {
        uint32_t code = Join(nick, host);
        Say(nick, LogonLine(user, code));
    }
    // The token of nick's join, for answering its password check.
    uint64_t Token(const std::string& nick) const
    {
        const HostChannel::Member* m = m_host.Find(nick);
        return m ? m->token : 0;
    }
    void Advance(long ms)
    {
        now += ms;
        m_host.Tick(now);
        Take();
    }
    bool Has(const std::string& line) const
    {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    }
    std::vector<std::string> To(const std::string& target) const
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(target + ": ", 0) == 0)
                out.push_back(l.substr(target.size() + 2));
        return out;
    }

private:
    HostChannel& m_host;
};
