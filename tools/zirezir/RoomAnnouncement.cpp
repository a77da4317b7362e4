// Room announcements on the hosts channel.
#include "RoomAnnouncement.h"
#include "HostWords.h"

namespace
{
constexpr size_t cMaxUsersText = 360;

std::string Quoted(const std::string& text) { return "\"" + HostWords::Echo(text) + "\""; }

std::string Unescape(std::string text)
{
    // The search restarts from the front after each replacement, so "''''" becomes two double
    // quotes and "'''" becomes a double quote followed by an apostrophe.
    for (size_t p; (p = text.find("''")) != std::string::npos;)
        text.replace(p, 2, "\"");
    return text;
}
} // namespace

std::vector<std::string> RoomAnnouncement::Lines(const GameList::Room& r)
{
    std::vector<std::string> out;
    out.push_back("room " + Quoted(r.name) + " " + r.server + " " + std::to_string(r.port) + " " + r.channel +
                  " " + r.botNick + " " + (r.clean ? "1" : "0") + " " + Quoted(r.status) + " " +
                  std::to_string(r.players) + " " + std::to_string(r.highScore));
    std::string head = "users " + Quoted(r.name) + " ";
    // The first users line has flag 1, which Read turns into replace, so a receiver drops the
    // room's earlier users; a room without users still sends this line to clear them.
    std::string line = head + "1";
    for (const std::string& user : r.users)
    {
        std::string word = " " + Quoted(user);
        // A line is closed before a word would take it past cMaxUsersText; the word then starts a
        // line flagged 0, which receivers add to the earlier ones.
        if (line.size() + word.size() > cMaxUsersText)
        {
            out.push_back(line);
            line = head + "0";
        }
        line += word;
    }
    out.push_back(line);
    return out;
}

RoomAnnouncement::Kind RoomAnnouncement::Read(const std::string& text, GameList::Room& room,
                                              std::vector<std::string>& users, bool& replace)
{
    HostWords w(text);
    long port = 0, clean = 0, players = 0, high = 0, first = 0;
    if (w.Is(0, "room"))
    {
        // Word 7, the status, is only unescaped and not checked; word 6 counts as clean when it is
        // nonzero.
        if (w.Word(1).empty() || !HostWords::PlainWord(w.Word(2), 63) || !w.Number(3, port) || port <= 0 ||
            port > 65535 || !HostWords::PlainWord(w.Word(4), 63) || !HostWords::PlainWord(w.Word(5), 16) ||
            !w.Number(6, clean) || !w.Number(8, players) || players < 0 || players > 14 ||
            !w.Number(9, high) || high < 0)
            return eNone;
        room.name = Unescape(w.Word(1));
        room.server = w.Word(2);
        room.port = static_cast<uint16_t>(port);
        room.channel = w.Word(4);
        room.botNick = w.Word(5);
        room.clean = clean != 0;
        room.status = Unescape(w.Word(7));
        room.players = static_cast<int>(players);
        room.highScore = static_cast<int>(high);
        return eRoom;
    }
    if (w.Is(0, "users") && !w.Word(1).empty() && w.Number(2, first))
    {
        room.name = Unescape(w.Word(1));
        replace = first != 0;
        users.clear();
        // Users start at word 3 and are neither counted nor limited here; RemoteRooms caps them.
        for (size_t i = 3; i < w.Count(); ++i)
            if (!w.Word(i).empty())
                users.push_back(Unescape(w.Word(i)));
        return eUsers;
    }
    return eNone;
}
