// The rooms other hosts announce on the hosts channel, as the list bot keeps them: only members are heard,
// the list is bounded, and a remote room never takes the place of a local one or of another host's room.
#include "RemoteRooms.h"
#include "RoomAnnouncement.h"
#include <gtest/gtest.h>

namespace
{
// Builds the first line of an announcement for a room with a fixed server, port, channel and bot;
// only the name and status vary between calls.
std::string RoomLine(const std::string& name, const std::string& status = "Wait for players")
{
    GameList::Room room;
    room.name = name;
    room.server = "10.0.0.9";
    room.port = 6667;
    room.channel = "far";
    room.botNick = "ZZFar";
    room.status = status;
    return RoomAnnouncement::Lines(room)[0];
}
} // namespace

TEST(HostRemoteRooms, OnlyMembersAnnounceAndNeverOverALocalOrAnotherHostsRoom)
{
    struct Case
    {
        const char* what;
        const char* sender;
        std::string line;
        bool listed;
    } cases[] = {
        {"a member's new room", "ZZOther", RoomLine("Far Room"), true},
        {"a message from outside the channel", "Outsider", RoomLine("Far Room"), false},
        {"a member naming a local room", "ZZOther", RoomLine("local room"), false},
        {"a member naming another live host's room", "ZZOther", RoomLine("Taken Room", "Playing"), false},
        {"a name too long for the list", "ZZOther", RoomLine(std::string(64, 'n')), false},
    };
    for (const Case& c : cases)
    {
        // Local Room belongs to this host; the case naming "local room" is refused, so that
        // comparison ignores case.
        RemoteRooms rooms({"Local Room"});
        // A names reply: ZZList, ZZOther and ZZThird become members, with the @ and + prefixes
        // stripped.
        rooms.Named("@ZZList ZZOther +ZZThird");
        // ZZThird's room is listed first, so every case starts with one room and a listed case
        // ends with two.
        ASSERT_NE(rooms.Message("ZZThird", RoomLine("Taken Room")), nullptr);
        const GameList::Room* room = rooms.Message(c.sender, c.line);
        EXPECT_EQ(room != nullptr, c.listed) << c.what;
        EXPECT_EQ(rooms.Count(), c.listed ? 2u : 1u) << c.what;
    }
}

TEST(HostRemoteRooms, TenThousandAnnouncementsKeepAThousandRooms)
{
    RemoteRooms rooms({});
    rooms.Joined("ZZFlood");
    size_t listed = 0;
    // Each announcement names a new room from one member; listed counts the accepted ones, which
    // stop at cMaxRooms.
    for (int i = 0; i < 10000; ++i)
        listed += rooms.Message("ZZFlood", RoomLine("Room " + std::to_string(i))) != nullptr;
    EXPECT_EQ(listed, RemoteRooms::cMaxRooms);
    EXPECT_EQ(rooms.Count(), RemoteRooms::cMaxRooms);
}

TEST(HostRemoteRooms, AHostThatLeavesLeavesItsRoomsDeadForAnyoneToAnnounceAgain)
{
    RemoteRooms rooms({});
    rooms.Joined("ZZOne");
    rooms.Joined("ZZTwo");
    ASSERT_NE(rooms.Message("ZZOne", RoomLine("Shared Name")), nullptr);
    // Left returns the rooms that host had announced, marked DEAD.
    std::vector<GameList::Room> dead = rooms.Left("ZZOne");
    ASSERT_EQ(dead.size(), 1u);
    EXPECT_EQ(dead[0].status, "DEAD");
    // Gone from the channel: no longer heard.
    rooms.Renamed("ZZTwo", "ZZTwoB");
    EXPECT_EQ(rooms.Message("ZZOne", RoomLine("Shared Name")), nullptr);
    // The dead room's name is free again: ZZTwoB takes it with its own status, and the list still
    // holds one entry, not two.
    const GameList::Room* back = rooms.Message("ZZTwoB", RoomLine("Shared Name"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->status, "Wait for players");
    EXPECT_EQ(rooms.Count(), 1u);
}
