// What room bots tell the hosts channel (a keyed channel of the network that only hosts join) so that the
// network's one list bot can list rooms run by other processes: a "room" line with what the list shows and
// "users" lines with the user names for finding players, each line well below the server's length limit.
#pragma once
#include "GameList.h"
#include <string>
#include <vector>

class RoomAnnouncement
{
public:
    enum Kind
    {
        eNone,
        eRoom,
        eUsers,
    };

    static std::vector<std::string> Lines(const GameList::Room& room);
    // Reads one line: a room line fills room (not its users); a users line names the room in room.name and
    // gives users, replacing the earlier ones when replace is set.
    static Kind Read(const std::string& text, GameList::Room& room, std::vector<std::string>& users,
                     bool& replace);
};
