// The rooms other host processes announce on the hosts channel, as the list bot keeps them: read only from
// the channel's members, at most cMaxRooms, never under the name of one of this host's own rooms, and each
// changed only by the host that announced it until that host leaves (the room is then DEAD, and any host
// may announce it again). A room once listed keeps its place in the list.
#pragma once
#include "GameList.h"
#include <string>
#include <utility>
#include <vector>

class RemoteRooms
{
public:
    static constexpr size_t cMaxRooms = 1000;
    static constexpr size_t cMaxMembers = 4096;
    static constexpr size_t cMaxRoomName = 63;

    explicit RemoteRooms(std::vector<std::string> localNames) : m_local(std::move(localNames)) {}

    // The channel's members as the server tells them: a JOIN, a NAMES reply's list ("@A +B C"), a NICK.
    void Joined(const std::string& nick);
    void Named(const std::string& names);
    void Renamed(const std::string& from, const std::string& to);
    // A member left (PART, QUIT, KICK): the rooms it announced, now DEAD.
    std::vector<GameList::Room> Left(const std::string& nick);
    // One line said in the channel by from; the room it changed, or nullptr when it changed none.
    const GameList::Room* Message(const std::string& from, const std::string& text);
    void Clear();
    size_t Count() const { return m_rooms.size(); }

private:
    bool IsMember(const std::string& nick) const;
    bool IsLocal(const std::string& name) const;

    std::vector<std::string> m_local;
    std::vector<std::string> m_members;
    // The announcing host's nickname and its room.
    std::vector<std::pair<std::string, GameList::Room>> m_rooms;
};
