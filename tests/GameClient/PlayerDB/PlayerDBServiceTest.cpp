// The player database: the 14-player table, lookups with their placeholders, and the table kept from the
// ZireZir's player list and player messages through the game session.
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "FakeClock.h"
#include "GameClient/Game/QuorGameService.h"
#include "RoomSessionDriver.h"
#include "TraceCapture.h"
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// A screen that counts the ET_PlayerList announcements its player database slave hands it.
class ListScreen : public EventHandler
{
public:
    explicit ListScreen(EventHandler* pParent) : EventHandler(pParent) { SetName("PlayerList"); }
    int16_t Handle(Event& event) override
    {
        // Only ET_PlayerList events are counted, but every event reports itself handled by
        // returning 1.
        lists += event.GetType() == ET_PlayerList;
        return 1;
    }
    int lists = 0;
};

// Members are built in declaration order, and that order is needed: session is built from &root,
// and own is read from session once session exists. Each test gets a new fake clock, trace
// capture, root and session.
class PlayerDB : public ::testing::Test
{
protected:
    FakeClock clock;
    TraceCapture trace;
    SessionRoot root;
    RoomSessionDriver session{&root};
    std::string own = session.Nickname();

    // Counts captured trace lines that contain the fragment. Each line counts at most once, so a
    // line holding the fragment twice still adds 1.
    int Errors(const std::string& fragment) const
    {
        int n = 0;
        for (const std::string& line : trace.Texts())
            n += line.find(fragment) != std::string::npos;
        return n;
    }
    // Reads the table by index from 0 to GetPlayerCount() - 1, so the result shows both which
    // players are present and their record order.
    std::vector<std::string> Nicknames() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < PlayerDBService::GetPlayerCount(); ++i)
            out.push_back(PlayerDBService::GetPlayer(i)->nickname);
        return out;
    }
};
} // namespace

// Adds p0 through p14 with scores 0 through 14. The fifteenth add, p14, is refused with one error,
// so the table stops at 14 records and p13 is the last one accepted.
TEST_F(PlayerDB, TableHoldsFourteenPlayers)
{
    for (int i = 0; i < 15; ++i)
        PlayerDBService::AddPlayer(("p" + std::to_string(i)).c_str(), static_cast<int16_t>(i), "Name");
    EXPECT_EQ(PlayerDBService::GetPlayerCount(), 14);
    EXPECT_EQ(Errors("ERROR: PlayerDBService added too many players."), 1);
    // The refused player left no record behind.
    EXPECT_EQ(PlayerDBService::FindPlayer("p14"), nullptr);
    EXPECT_TRUE(trace.Contains("PlayerDBService: Added - nick=\"p13\", score=13, name=\"Name\""));

    // Removal keeps the records together in order.
    PlayerDBService::RemovePlayer("p3", "left");
    // The removal trace carries the reason given by the caller.
    EXPECT_TRUE(trace.Contains("PlayerDBService: Removed - nick=\"p3\", reason=\"left\""));
    std::vector<std::string> expected;
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        expected.push_back("p" + std::to_string(i));
    // The records after p3 move down one place, so the table has no hole and keeps its order; the
    // last record is not moved into the gap.
    EXPECT_EQ(Nicknames(), expected);
    // p3 is already gone, so a second removal finds nothing and reports exactly one error.
    PlayerDBService::RemovePlayer("p3", "again");
    EXPECT_EQ(Errors("ERROR: PlayerDBService could not remove the requested player."), 1);
    PlayerDBService::RemoveAllPlayers();
    EXPECT_EQ(PlayerDBService::GetPlayerCount(), 0);
}

// A duplicate nickname is not refused, unlike an add past the size limit. Both records stay, and
// the error is traced together with a second line that names the nickname.
TEST_F(PlayerDB, DuplicatesAreAddedAndReported)
{
    PlayerDBService::AddPlayer("bob", 1, "Bob");
    PlayerDBService::AddPlayer("bob", 2, "Bobby");
    EXPECT_EQ(PlayerDBService::GetPlayerCount(), 2);
    EXPECT_EQ(Errors("ERROR: PlayerDBService is adding the same player more than once."), 1);
    EXPECT_TRUE(trace.Contains("Tryed to add nickname \"bob\"."));
    // Lookups find the first.
    EXPECT_EQ(PlayerDBService::GetPlayerScore("bob"), 1);
}

TEST_F(PlayerDB, LookupsAndPlaceholders)
{
    PlayerDBService::AddPlayer("bob", 5, "Bob the Builder");
    PlayerDBService::AddPlayer(own.c_str(), 0, "Wordsmith");
    // Fills the eight bytes with '#' so the test can see whether a lookup writes into the caller's
    // buffer.
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    // The "ip0" nickname gets the -No Player- placeholder back, and the buffer is left untouched.
    EXPECT_STREQ(PlayerDBService::GetPlayerName("ip0", buf, sizeof buf), "-No Player-");
    EXPECT_EQ(buf[0], '#');
    // An unknown nickname gets -Not Found- back, traces an attention line, and does not touch the
    // buffer.
    EXPECT_STREQ(PlayerDBService::GetPlayerName("nobody", buf, sizeof buf), "-Not Found-");
    EXPECT_EQ(buf[0], '#');
    EXPECT_TRUE(trace.Contains("Attention: PlayerDBService could not get the name of the requested player."));
    // For a known player the full name is returned, while buf gets a copy cut to sizeof buf - 1 =
    // 7 characters plus the terminator, "Bob the". So the pointer returned here is not buf.
    EXPECT_STREQ(PlayerDBService::GetPlayerName("bob", buf, sizeof buf), "Bob the Builder");
    EXPECT_STREQ(buf, "Bob the");
    // Nicknames compare exactly; display names without regard to letter case.
    EXPECT_EQ(PlayerDBService::FindPlayer("BOB"), nullptr);
    // Display names are matched regardless of letter case, so the upper-case name finds bob.
    ASSERT_NE(PlayerDBService::FindPlayerByName("BOB THE BUILDER"), nullptr);
    EXPECT_EQ(PlayerDBService::FindPlayerByName("BOB THE BUILDER")->nickname, "bob");
    // A missing player's score comes back as -1, and an error is traced.
    EXPECT_EQ(PlayerDBService::GetPlayerScore("nobody"), -1);
    EXPECT_TRUE(trace.Contains("ERROR: PlayerDBService could not get the score of the requested player."));
    // One call sets both the score and the time: 9 and 1500.
    PlayerDBService::SetPlayerScore("bob", 9, 1500);
    EXPECT_EQ(PlayerDBService::GetPlayerScore("bob"), 9);
    EXPECT_EQ(PlayerDBService::FindPlayer("bob")->time, 1500);
    PlayerDBService::SetPlayerName("bob", "Robert");
    // A null buffer with size 0 is accepted, and the name is still returned.
    EXPECT_STREQ(PlayerDBService::GetPlayerName("bob", nullptr, 0), "Robert");
    // The setters on an unknown nickname each report one error, counted below.
    PlayerDBService::SetPlayerName("nobody", "x");
    PlayerDBService::SetPlayerScore("nobody", 1, 1);
    EXPECT_EQ(Errors("could not set the name of the requested player"), 1);
    EXPECT_EQ(Errors("could not set the score of the requested player"), 1);
    // The own player is never removed.
    PlayerDBService::RemovePlayer(own.c_str(), "kicked");
    EXPECT_NE(PlayerDBService::FindPlayer(own.c_str()), nullptr);
    // Missing texts are reported and refused.
    PlayerDBService::AddPlayer(nullptr, 1, "x");
    // A null nickname trips the assertion on pcszNickname. The count stays at 2 (bob and the own
    // player), so nothing was added.
    EXPECT_TRUE(trace.Contains("pcszNickname is NOT TRUE"));
    EXPECT_EQ(PlayerDBService::GetPlayerCount(), 2);
}

TEST_F(PlayerDB, KeptFromTheZireZirsMessages)
{
    // The slave is made with the screen as its parent and started before the session plays, so it
    // is in place when list messages arrive; screen.lists counts what it passes on.
    ListScreen screen(&root);
    PlayerDBService slave(&screen, false);
    screen.SendTo(&slave, ET_Startup);
    // Once play starts, the table holds only the own player and the list is not yet complete.
    ASSERT_TRUE(session.Play());
    EXPECT_EQ(Nicknames(), (std::vector<std::string>{own}));
    EXPECT_STREQ(QuorGameService::GetOwnPlayerName(), "Wordsmith");
    EXPECT_FALSE(PlayerDBService::IsPlayerListComplete());

    // Each list_item carries an index, a nickname, a score and a display name, which is quoted
    // when it contains a space.
    session.Message("start_list player 3");
    session.Message("list_item player 0 " + own + " 0 Wordsmith");
    session.Message("list_item player 1 bob 4 \"Bob B\"");
    session.Message("list_item player 2 amy 7 \"Amy A\"");
    session.Pass();
    // The items alone do not complete the list; only end_list does.
    EXPECT_FALSE(PlayerDBService::IsPlayerListComplete());
    session.Message("end_list player");
    session.Pass();
    EXPECT_TRUE(PlayerDBService::IsPlayerListComplete());
    EXPECT_EQ(Nicknames(), (std::vector<std::string>{own, "bob", "amy"}));
    EXPECT_TRUE(trace.Contains("PlayerDBService: List Item - #1"));
    // The whole three-item list reaches the screen as a single announcement, not one per item.
    EXPECT_EQ(screen.lists, 1);

    // The add, the repeated own add, the removal and the score list bring the screen's count of
    // announcements from 1 to 5.
    session.Message("player add carl 2 \"Carl C\"");
    session.Message("player add " + own + " 0 Wordsmith"); // the own player is not added twice
    session.Message("player remove bob \"left the room\"");
    session.Message("start_list score 3");
    session.Message("list_item score 0 amy 12 3400");
    session.Message("end_list score");
    session.Pass(4);
    // carl goes to the end, bob's removal closes its gap, and the own player appears only once.
    EXPECT_EQ(Nicknames(), (std::vector<std::string>{own, "amy", "carl"}));
    EXPECT_EQ(PlayerDBService::GetPlayerScore("amy"), 12);
    EXPECT_EQ(PlayerDBService::FindPlayer("amy")->time, 3400);
    // The score trace names the player by display name, "Amy A", not by nickname.
    EXPECT_TRUE(trace.Contains("PlayerDBService: Set score for Amy A = 12 (time = 3400)"));
    EXPECT_EQ(screen.lists, 5);

    // A list of 15 keeps the first 14 and reports the 15th.
    session.Message("start_list player 15");
    for (int i = 0; i < 15; ++i)
        session.Message("list_item player " + std::to_string(i) + " n" + std::to_string(i) + " 0 N");
    session.Message("end_list player");
    session.Pass(4);
    EXPECT_EQ(PlayerDBService::GetPlayerCount(), 14);
    // Whatever the table held before this list, it ends at 14 records, and this is the first
    // too-many error in this test.
    EXPECT_EQ(Errors("ERROR: PlayerDBService added too many players."), 1);

    // The log-off empties the table.
    session.Master()->Post(Event(ET_LogOffOfGameRoom));
    session.Pass();
    // The own player's removal arrives after the log-off; the removal test above showed this
    // player is otherwise kept. The count is read only after both messages are handled.
    session.Message("player remove " + own);
    session.Pass();
    EXPECT_EQ(PlayerDBService::GetPlayerCount(), 0);
}

TEST_F(PlayerDB, MasterAndSlaveRules)
{
    // The session's master already owns a player database, so any master made later is a second
    // one.
    PlayerDBService* master = session.Master()->GetPlayerDB();
    ASSERT_NE(master, nullptr);
    ListScreen screen(&root);
    {
        // The inner scope makes the second master's destructor run at the closing brace, before
        // the slave is built.
        PlayerDBService second(&root, true);
        EXPECT_TRUE(trace.Contains("ERROR: PlayerDBService master already instantiated."));
    }
    PlayerDBService slave(&screen, false);
    // The second master took the class with it: a slave made now finds no master.
    EXPECT_TRUE(trace.Contains("ERROR: PlayerDBService master not instantiated yet."));
    // Initialize on a slave only traces an attention line.
    slave.Initialize();
    EXPECT_TRUE(trace.Contains("Attention: A PlayerDBService slave does not get initialized."));
    screen.SendTo(&slave, ET_Startup);
    // Sending the slave ET_Startup a second time is reported.
    screen.SendTo(&slave, ET_Startup);
    EXPECT_TRUE(trace.Contains("Attention: Player DB Service slave started up more than once."));
    // Start and shutdown of the master reach its parent, the session.
    root.SendTo(master, ET_Startup);
    EXPECT_TRUE(trace.Contains("PlayerDBService: Startup."));
    root.SendTo(master, ET_Shutdown);
    EXPECT_TRUE(trace.Contains("PlayerDBService: Shutdown."));
}
