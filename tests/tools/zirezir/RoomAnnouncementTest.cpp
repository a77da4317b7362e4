// Room announcements read back as they were written, in lines the server relays whole; other lines are not
// announcements.
#include "RoomAnnouncement.h"
#include <gtest/gtest.h>

TEST(HostRoomAnnouncement, RoundTripInBoundedLines)
{
    GameList::Room room;
    room.name = "Night \"Owls\"";
    room.server = "irc2.quor.net";
    room.port = 6668;
    room.channel = "owls";
    room.botNick = "ZZOwls";
    room.clean = false;
    room.status = "Playing";
    room.players = 14;
    room.highScore = 37;
    // Fourteen names of 30 or 31 characters, over 420 characters in all, cannot fit in one line of
    // at most 400, so the users must arrive over more than one line.
    for (int i = 0; i < 14; ++i)
        room.users.push_back("Player Number " + std::to_string(i) + std::string(15, 'x'));
    std::vector<std::string> lines = RoomAnnouncement::Lines(room);
    ASSERT_GE(lines.size(), 3u);
    GameList::Room read;
    std::vector<std::string> users, all;
    bool replace = false;
    for (const std::string& line : lines)
    {
        EXPECT_LE(line.size(), 400u) << line;
        // A room line fills read; a users line fills users and sets replace when the list starts
        // over, which is why all is cleared at that point.
        RoomAnnouncement::Kind kind = RoomAnnouncement::Read(line, read, users, replace);
        ASSERT_NE(kind, RoomAnnouncement::eNone) << line;
        if (kind == RoomAnnouncement::eUsers)
        {
            if (replace)
                all.clear();
            all.insert(all.end(), users.begin(), users.end());
        }
    }
    EXPECT_EQ(read.name, room.name);
    EXPECT_EQ(read.server, room.server);
    EXPECT_EQ(read.port, room.port);
    EXPECT_EQ(read.channel, room.channel);
    EXPECT_EQ(read.botNick, room.botNick);
    EXPECT_EQ(read.clean, room.clean);
    EXPECT_EQ(read.status, room.status);
    EXPECT_EQ(read.players, room.players);
    EXPECT_EQ(read.highScore, room.highScore);
    EXPECT_EQ(all, room.users);

    // Each of these is refused: a bare word, room with no fields, port 0, a player count of 99, a
    // comma in the host, users with no room, and users with no names.
    for (const char* other : {"hello", "room", "room \"X\" host 0 chan bot 1 \"S\" 1 1",
                              "room \"X\" host 6667 chan bot 1 \"S\" 99 1",
                              "room \"X\" h,st 6667 chan bot 1 \"S\" 1 1", "users", "users \"X\""})
        EXPECT_EQ(RoomAnnouncement::Read(other, read, users, replace), RoomAnnouncement::eNone) << other;
}
