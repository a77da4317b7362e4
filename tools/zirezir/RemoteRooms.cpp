// Rooms announced by other hosts.
#include "RemoteRooms.h"
#include "HostWords.h"
#include "RoomAnnouncement.h"
#include <algorithm>

namespace
{
// Users kept per room; further names in users lines are dropped.
constexpr size_t cMaxUsers = 14;
const char* cDead = "DEAD";
} // namespace

bool RemoteRooms::IsMember(const std::string& nick) const
{
    return std::any_of(m_members.begin(), m_members.end(),
                       [&](const std::string& m) { return HostWords::SameIgnoringCase(m, nick); });
}

bool RemoteRooms::IsLocal(const std::string& name) const
{
    return std::any_of(m_local.begin(), m_local.end(),
                       [&](const std::string& n) { return HostWords::SameIgnoringCase(n, name); });
}

void RemoteRooms::Joined(const std::string& nick)
{
    // Empty names, such as a NAMES word made only of status signs, and names already listed in any
    // case are skipped; once cMaxMembers are held, further joins are dropped.
    if (!nick.empty() && !IsMember(nick) && m_members.size() < cMaxMembers)
        m_members.push_back(nick);
}

void RemoteRooms::Named(const std::string& names)
{
    HostWords words(names);
    for (size_t i = 0; i < words.Count(); ++i)
    {
        // Every leading sign is stripped in the loop below, so "@+A" becomes "A".
        std::string nick = words.Word(i);
        // Channel status prefixes: operator, half operator, voice and the rest ngircd may send.
        while (!nick.empty() && std::string("@%+~&").find(nick[0]) != std::string::npos)
            nick.erase(0, 1);
        Joined(nick);
    }
}

void RemoteRooms::Renamed(const std::string& from, const std::string& to)
{
    for (std::string& m : m_members)
        if (HostWords::SameIgnoringCase(m, from))
            m = to;
    // A host's rooms follow its nickname change, so it can still update them and Left still finds
    // them.
    for (auto& [host, room] : m_rooms)
        if (HostWords::SameIgnoringCase(host, from))
            host = to;
}

std::vector<GameList::Room> RemoteRooms::Left(const std::string& nick)
{
    m_members.erase(
        std::remove_if(m_members.begin(), m_members.end(),
                       [&](const std::string& m) { return HostWords::SameIgnoringCase(m, nick); }),
        m_members.end());
    std::vector<GameList::Room> dead;
    // A room already DEAD is not reported again, so repeated leaves give an empty list.
    for (auto& [host, room] : m_rooms)
        if (HostWords::SameIgnoringCase(host, nick) && room.status != cDead)
        {
            room.status = cDead;
            room.players = 0;
            room.users.clear();
            dead.push_back(room);
        }
    return dead;
}

const GameList::Room* RemoteRooms::Message(const std::string& from, const std::string& text)
{
    if (!IsMember(from))
        return nullptr;
    GameList::Room room;
    std::vector<std::string> users;
    bool replace = false;
    RoomAnnouncement::Kind kind = RoomAnnouncement::Read(text, room, users, replace);
    if (kind == RoomAnnouncement::eNone || room.name.size() > cMaxRoomName || IsLocal(room.name))
        return nullptr;
    // Room names match exactly here, while members and local names match ignoring case.
    auto it = std::find_if(m_rooms.begin(), m_rooms.end(),
                           [&](const auto& r) { return r.second.name == room.name; });
    // Another live host's room is not this sender's to change.
    if (it != m_rooms.end() && !HostWords::SameIgnoringCase(it->first, from) && it->second.status != cDead)
        return nullptr;
    if (kind == RoomAnnouncement::eRoom)
    {
        if (it == m_rooms.end())
        {
            if (m_rooms.size() >= cMaxRooms)
                return nullptr;
            // A new room is appended, so older rooms keep their places; once cMaxRooms are held,
            // new names are refused.
            it = m_rooms.insert(m_rooms.end(), {from, room});
        }
        // A room line keeps the users already stored, so a DEAD room taken over starts from the
        // list Left cleared.
        room.users = it->second.users;
        *it = {from, room};
        return &it->second;
    }
    // A users line changes only a room its sender announced, so users lines that come before their
    // room line are lost.
    if (it == m_rooms.end() || !HostWords::SameIgnoringCase(it->first, from))
        return nullptr;
    if (replace)
        it->second.users.clear();
    for (const std::string& user : users)
        if (it->second.users.size() < cMaxUsers)
            it->second.users.push_back(user);
    return &it->second;
}

void RemoteRooms::Clear()
{
    // The local room names stay; only what the channel told is forgotten.
    m_members.clear();
    m_rooms.clear();
}
