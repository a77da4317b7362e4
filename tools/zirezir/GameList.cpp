// The game list.
#include "GameList.h"
#include <algorithm>

namespace
{
std::string Quoted(const std::string& text) { return "\"" + HostWords::Echo(text) + "\""; }

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return HostWords::SameIgnoringCase(n, name); });
}
} // namespace

GameList::GameList(std::string channel, std::string botNick, uint32_t seed)
    : HostChannel(std::move(channel), std::move(botNick), cMaxClients, seed)
{
}

std::string GameList::RoomWords(const Room& r, bool choosing) const
{
    // Room name, room password, server, port, server password, channel, channel password, bot, clean flag,
    // status, players, high score, choosing flag. Passwords and keys are never given out.
    return Quoted(r.name) + " \"\" " + r.server + " " + std::to_string(r.port) + " \"\" " + r.channel +
           " \"\" " + r.botNick + " " + (r.clean ? "1" : "0") + " " + Quoted(r.status) + " " +
           std::to_string(r.players) + " " + std::to_string(r.highScore) + " " + (choosing ? "1" : "0");
}

std::string GameList::Item(size_t index) const
{
    return "list_item bot " + std::to_string(index) + " " + RoomWords(m_rooms[index], false);
}

void GameList::UpdateRoom(const Room& room)
{
    auto it =
        std::find_if(m_rooms.begin(), m_rooms.end(), [&](const Room& r) { return r.name == room.name; });
    bool shown = true;
    if (it == m_rooms.end())
        it = m_rooms.insert(m_rooms.end(), room);
    else
    {
        shown = it->status != room.status || it->players != room.players || it->highScore != room.highScore;
        *it = room;
    }
    if (!shown)
        return;
    size_t index = static_cast<size_t>(it - m_rooms.begin());
    for (const Member& m : Members())
        if (m.stage == eLoggedOn)
            Say(m.nick, Item(index));
}

void GameList::Accepted(Member& m, long)
{
    Say(m.nick, "start_list bot " + std::to_string(m_rooms.size()));
    for (size_t i = 0; i < m_rooms.size(); ++i)
        Say(m.nick, Item(i));
    Say(m.nick, "end_list bot");
}

std::string GameList::NotUnderstood(const HostWords& words) const
{
    return "Sorry, I don't understand " + FirstWord(words.Is(0, "chat") ? words.Word(1) : words.Word(0)) +
           ". I am the game list: I understand logon, logoff and command find_player.";
}

bool GameList::Command(Member& m, const HostWords& words, long)
{
    if (!words.Is(0, "command") || !words.Is(1, "find_player"))
        return false;
    FindPlayer(m, words);
    return true;
}

void GameList::FindPlayer(Member& m, const HostWords& words)
{
    // The client sends the name as typed, without replacing quotes: "''" stands for '"'.
    std::string name = words.Word(2);
    for (size_t p; (p = name.find("''")) != std::string::npos;)
        name.replace(p, 2, "\"");
    if (name.empty() || HostWords::Echo(name).empty())
        return Say(m.nick, "player_not_found \"\"");
    bool choosing = Contains(UserNames(), name);
    for (const Room& r : m_rooms)
        if (Contains(r.users, name))
            return Say(m.nick, "player_found " + Quoted(name) + " " + RoomWords(r, choosing));
    // Still choosing and in no room: any room's words keep the message well formed; the flag says to wait.
    if (choosing && !m_rooms.empty())
        return Say(m.nick, "player_found " + Quoted(name) + " " + RoomWords(m_rooms[0], true));
    Say(m.nick, "player_not_found " + Quoted(name));
}
