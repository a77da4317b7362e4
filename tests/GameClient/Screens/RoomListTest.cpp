// The chooser's room rules without the show: scores, merging, rows of a kind and the pick.
#include "GameClient/Screens/RoomList.h"
#include "TraceCapture.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
// Defaults give an ordinary room that passes every check. Each case overrides only the fields it
// tests, through designated initializers.
struct RoomSpec
{
    std::string name = "Room";
    int32_t players = 5;
    int32_t highScore = 3;
    std::string status = "Playing";
    int clean = 1;
    uint16_t port = 6667;
    std::string server = "irc.example";
    std::string channel = "#quor1";
    std::string nick = "ZireZir";
};

// Starts from a zero-filled block of cBlockSize bytes, so unwritten fields stay zero, then writes
// each spec field at its GameRoomInfo offset.
RoomList::Block MakeBlock(const RoomSpec& s)
{
    RoomList::Block b{};
    constexpr size_t n = GameRoomInfo::cBlockSize;
    GameRoomInfo::SetText(b.data(), n, GameRoomInfo::cRoomName, s.name.c_str());
    GameRoomInfo::SetText(b.data(), n, GameRoomInfo::cServerName, s.server.c_str());
    GameRoomInfo::SetNumber16(b.data(), n, GameRoomInfo::cServerPort, s.port);
    GameRoomInfo::SetText(b.data(), n, GameRoomInfo::cChannelName, s.channel.c_str());
    GameRoomInfo::SetText(b.data(), n, GameRoomInfo::cBotNickname, s.nick.c_str());
    GameRoomInfo::SetNumber16(b.data(), n, GameRoomInfo::cCleanLanguage, static_cast<uint16_t>(s.clean));
    GameRoomInfo::SetText(b.data(), n, GameRoomInfo::cStatusText, s.status.c_str());
    GameRoomInfo::SetNumber32(b.data(), n, GameRoomInfo::cPlayerCount, s.players);
    GameRoomInfo::SetNumber32(b.data(), n, GameRoomInfo::cHighScore, s.highScore);
    return b;
}

// Returns a draw that always yields the same value, so scores and picks that use chance are fixed.
RoomList::Draw Always(int value)
{
    return [value] { return value; };
}
} // namespace

TEST(RoomList, ScoresFollowThePlayersAndHighScoreTables)
{
    // Worked from the cases: 10 players earn 1400 (the strict high-score-30 case) and high score 3
    // earns 220, giving 1620. 13 players earn 1700 when a draw of 5 hits the chance, giving 1920,
    // and nothing on 50. 14 players give -10000 + 220. At 15 or -1 players, or a high score of -1,
    // the whole score is zero.
    struct Case
    {
        int32_t players, highScore;
        bool randomise;
        int draw;
        int32_t score;
    } cases[] = {
        {10, 3, true, 0, 1620},   // both rows certain
        {13, 3, true, 5, 1920},   // the 10 % chance came up
        {13, 3, true, 50, 220},   // and did not
        {11, 0, false, 0, 220},   // strict: uncertain player rows earn nothing
        {12, 0, false, 0, 220},   //
        {13, 0, false, 0, 220},   //
        {10, 30, false, 0, 1400}, // high score 21-99 earns nothing
        {1, 16, true, 99, 120},   // 1 player (10) + high score 16-20 (110)
        {14, 3, true, 0, -9780},  // full rooms sink
        {15, 3, true, 0, 0},      // beyond the table
        {-1, 3, true, 0, 0},      //
        {5, -1, true, 0, 0},      //
        {5, 100, true, 0, 1200},  // a high score beyond the table adds nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.score, RoomList::Score(c.players, c.highScore, c.randomise, Always(c.draw)))
            << c.players << " players, high score " << c.highScore;
}

TEST(RoomList, RowsShowTheKindWithFullAndUnavailableRoomsDisabled)
{
    // Expected players and status text and whether the row can be chosen. A 40-character status is
    // cut to 32 and "Wait For Players" shows blank. A dead status, bad port, channel, nickname or
    // server marks the room Unavailable.
    struct Case
    {
        RoomSpec room;
        const char* players;
        const char* status;
        bool enabled;
    } cases[] = {
        {{.name = "a", .status = "dead"}, "5", "Unavailable", false},
        {{.name = "b", .status = "Wait For Players"}, "5", "", true},
        {{.name = "c", .status = std::string(40, 'x')}, "5", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", true},
        {{.name = "d", .players = 13}, "13", "Playing", true},
        {{.name = "e", .players = 14}, "Full", "Playing", false},
        {{.name = "f", .players = -5}, "-5", "Unavailable", false},
        {{.name = "g", .port = 0}, "5", "Unavailable", false},
        {{.name = "h", .channel = "quor1,#other"}, "5", "Unavailable", false},
        {{.name = "i", .nick = "Zire Zir"}, "5", "Unavailable", false},
        {{.name = "j", .server = ""}, "5", "Unavailable", false},
        {{.name = "k", .players = 20, .status = "DEAD"}, "Full", "Unavailable", false},
    };
    RoomList list;
    for (const Case& c : cases)
        EXPECT_TRUE(list.Add(MakeBlock(c.room).data()));
    EXPECT_TRUE(list.Add(MakeBlock({.name = "adult", .clean = 0}).data()));

    // Rows(0) lists the eleven rooms whose clean field is 1, in the order added; Rows(1) lists
    // only the adult one.
    std::vector<RoomList::Row> rows = list.Rows(0);
    ASSERT_EQ(std::size(cases), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(cases[i].room.name);
        EXPECT_EQ(cases[i].room.name, rows[i].name);
        EXPECT_EQ(cases[i].players, rows[i].players);
        EXPECT_EQ("3", rows[i].highScore);
        EXPECT_EQ(cases[i].status, rows[i].status);
        EXPECT_EQ(cases[i].enabled, rows[i].enabled);
        // A row's room is its index among all rooms added, so the adult room is index 11 although
        // it is the only row of its kind.
        EXPECT_EQ(i, rows[i].room);
    }
    rows = list.Rows(1);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("adult", rows[0].name);
    EXPECT_EQ(std::size(cases), rows[0].room);
}

// Add reports whether the list changed. A status differing only in case is no change, while a name
// differing in case is a new room. A change of players or high score replaces the known room in
// place.
TEST(RoomList, KnownRoomIsReplacedOnlyWhenItChanged)
{
    RoomList list;
    ASSERT_TRUE(list.Add(MakeBlock({.name = "Den", .status = "Playing"}).data()));
    // The same in another case: no change.
    EXPECT_FALSE(list.Add(MakeBlock({.name = "Den", .status = "PLAYING"}).data()));
    // Names compare exactly: another room.
    EXPECT_TRUE(list.Add(MakeBlock({.name = "den", .status = "Playing"}).data()));
    EXPECT_EQ(2u, list.Count());
    EXPECT_TRUE(list.Add(MakeBlock({.name = "Den", .players = 6}).data()));
    EXPECT_TRUE(list.Add(MakeBlock({.name = "Den", .players = 6, .highScore = 9}).data()));
    EXPECT_EQ(2u, list.Count());
    EXPECT_EQ("6", list.Rows(0)[0].players);
    EXPECT_EQ("9", list.Rows(0)[0].highScore);
}

// Sort orders by name regardless of case, so "Bravo" comes between "alpha" and "Charlie".
TEST(RoomList, SortIgnoresCase)
{
    RoomList list;
    for (const char* name : {"delta", "Bravo", "alpha", "Charlie"})
        list.Add(MakeBlock({.name = name}).data());
    list.Sort();
    std::vector<std::string> names;
    for (const RoomList::Row& row : list.Rows(0))
        names.push_back(row.name);
    EXPECT_EQ((std::vector<std::string>{"alpha", "Bravo", "Charlie", "delta"}), names);
}

TEST(RoomList, PickTakesTheBestJoinableRoomOfTheKind)
{
    // The dead room, the comma channel and the adult room are out of kind 0. Of the rest, eight
    // players score 1300 plus 220 for high score 3, beating two and one player.
    RoomList list;
    list.Add(MakeBlock({.name = "dead", .players = 10, .status = "DEAD"}).data());
    list.Add(MakeBlock({.name = "comma", .players = 10, .channel = "quor1,#other"}).data());
    list.Add(MakeBlock({.name = "adult", .players = 10, .clean = 0}).data());
    list.Add(MakeBlock({.name = "two", .players = 2}).data());
    list.Add(MakeBlock({.name = "eight", .players = 8}).data());
    list.Add(MakeBlock({.name = "one", .players = 1}).data());
    EXPECT_EQ(4, list.Pick(0, false, Always(0)));
    EXPECT_EQ(1300 + 220,
              GameRoomInfo::GetNumber32(list.Room(4), GameRoomInfo::cBlockSize, GameRoomInfo::cChooserScore));
    // The adult room is the only one of kind 1, so it is picked at index 2.
    EXPECT_EQ(2, list.Pick(1, false, Always(0)));
}

TEST(RoomList, StrictPickWantsAThousand)
{
    // Strict picks want at least 1000. One player gives only 10 + 220, and 12 players earn nothing
    // when strict, so both are refused; 2 and 10 players pass. The plain pick always takes the
    // only room.
    struct Case
    {
        int32_t players;
        int expected;
    } cases[] = {{1, -1}, {12, -1}, {2, 0}, {10, 0}};
    for (const Case& c : cases)
    {
        RoomList list;
        list.Add(MakeBlock({.players = c.players}).data());
        EXPECT_EQ(c.expected, list.Pick(0, true, Always(0))) << c.players << " players";
        EXPECT_EQ(0, list.Pick(0, false, Always(0)));
    }
}

TEST(RoomList, OnlyUnavailableRoomsGiveNoPick)
{
    RoomList list;
    list.Add(MakeBlock({.name = "a", .players = 5, .status = "DEAD"}).data());
    list.Add(MakeBlock({.name = "b", .players = 5, .status = "dead"}).data());
    EXPECT_EQ(-1, list.Pick(0, false, Always(0)));
    EXPECT_EQ(-1, list.Pick(0, true, Always(0)));
}

TEST(RoomList, EqualBestRoomsAreDrawnAmong)
{
    RoomList list;
    for (const char* name : {"a", "b", "c"})
        list.Add(MakeBlock({.name = name}).data());
    // With three tied rooms, draws 0, 2 and 4 pick 0, 2 and 1, matching the draw taken modulo the
    // three.
    EXPECT_EQ(0, list.Pick(0, false, Always(0)));
    EXPECT_EQ(2, list.Pick(0, false, Always(2)));
    EXPECT_EQ(1, list.Pick(0, false, Always(4)));
}

TEST(RoomList, RowsAndRoomsAreBounded)
{
    TraceCapture trace;
    RoomList list;
    list.BeginList();
    // 1100 rooms are offered; the list stops at cMaxRooms and traces the overflow once, not once
    // per extra room.
    for (int i = 0; i < 1100; ++i)
        list.Add(MakeBlock({.name = "room" + std::to_string(i)}).data());
    EXPECT_EQ(RoomList::cMaxRooms, list.Count());
    int overflowLines = 0;
    for (const std::string& line : trace.Texts())
        overflowLines += line.find("More than 1000 game rooms") != std::string::npos;
    EXPECT_EQ(1, overflowLines);

    // Rows stop at cMaxRows; the last is room 199, so the rows are the first rooms added, in
    // order.
    std::vector<RoomList::Row> rows = list.Rows(0);
    ASSERT_EQ(static_cast<size_t>(RoomList::cMaxRows), rows.size());
    EXPECT_EQ(199u, rows.back().room);
    EXPECT_EQ("room199", rows.back().name);
}

// RecordFault gives null for a good record and otherwise names the faulty field. The cases: port
// 0, a server name with a space, an empty channel or one with a control character, and a nickname
// with a comma.
TEST(RoomList, RecordFaultNamesTheField)
{
    struct Case
    {
        RoomSpec room;
        const char* fault;
    } cases[] = {
        {{}, nullptr},
        {{.port = 0}, "server port"},
        {{.server = "irc example"}, "server name"},
        {{.channel = ""}, "channel name"},
        {{.channel = "#a\x01"}, "channel name"},
        {{.nick = "Zire,Zir"}, "bot nickname"},
    };
    for (const Case& c : cases)
    {
        RoomList::Block b = MakeBlock(c.room);
        const char* fault = RoomList::RecordFault(GameRoomInfo(b.data()));
        EXPECT_STREQ(c.fault, fault);
    }
}
