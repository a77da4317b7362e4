// Players coming and going: the player list and state a newcomer gets, and who hears of a departure.
#include "HostTable.h"
#include "RoomGame.h"
#include <gtest/gtest.h>

namespace
{
RoomGame::Settings Room() { return HostTable::Room(11); }
} // namespace

TEST(HostPresence, FirstPlayerWaitsAndSecondStartsTheGame)
{
    RoomGame room(Room());
    HostTable t(room);
    t.LogOn("ip101", "Amy");
    t.Say("ip101", "start_play");
    std::vector<std::string> amy = t.To("ip101");
    ASSERT_GE(amy.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(amy.end() - 4, amy.end()),
              (std::vector<std::string>{"start_list player 1", "list_item player 0 ip101 0 \"Amy\"",
                                        "end_list player",
                                        "current_state prestart_game 0 0 \"" + room.Category() + "\" 3 0"}));
    t.LogOn("ip102", "Bob");
    t.lines.clear();
    const std::string category = room.Category();
    t.Say("ip102", "start_play");
    EXPECT_EQ(t.lines, (std::vector<std::string>{
                           "ip102: start_list player 2", "ip102: list_item player 0 ip101 0 \"Amy\"",
                           "ip102: list_item player 1 ip102 0 \"Bob\"", "ip102: end_list player",
                           "ip102: current_state prestart_game 0 0 \"" + category + "\" 3 0",
                           "ip101: player add ip102 0 \"Bob\"", "#room1: start_game 10000 1 3",
                           // Every game starts both players at 0 on every list.
                           "#room1: start_list score 2", "#room1: list_item score 0 ip101 0 0",
                           "#room1: list_item score 1 ip102 0 0", "#room1: end_list score"}));
    EXPECT_EQ(room.Status(), "Playing");
}

TEST(HostPresence, DeparturesTellOnlyThoseWhoKnew)
{
    RoomGame room(Room());
    HostTable t(room);
    for (const char* n : {"ip101", "ip102", "ip103"})
    {
        t.LogOn(n, std::string("U") + n);
        t.Say(n, "start_play");
    }
    t.LogOn("ip104", "Waiter"); // logged on, not yet playing
    t.lines.clear();

    // A playing player's logoff: one line in the channel, the nickname as it was.
    t.Say("ip101", "logoff ip101 \"I got tired\"");
    EXPECT_EQ(t.lines, (std::vector<std::string>{"#room1: player remove ip101 \"logged off\""}));
    // A logoff naming someone else is not read.
    t.lines.clear();
    t.Say("ip102", "logoff ip103 \"I got tired\"");
    EXPECT_TRUE(t.lines.empty());
    // A player not yet playing: nobody was told of it, so nobody hears.
    t.Say("ip104", "logoff ip104 \"I got tired\"");
    EXPECT_TRUE(t.lines.empty());
    EXPECT_EQ(room.Find("ip104"), nullptr);
    // PART or QUIT without logoff: the others hear.
    room.Leave("ip102", t.now);
    t.Take();
    EXPECT_EQ(t.lines, (std::vector<std::string>{"#room1: player remove ip102 \"left the room\""}));
    EXPECT_EQ(room.PlayerCount(), 1);
}
