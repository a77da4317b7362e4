// The game room session end to end: the client's session and a scripted ZireZir in the same channel of a
// real IRC server (ngircd on a free loopback port). Every line the ZireZir receives is checked word for word.
#include "FakeClock.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Game/LogonResponse.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameTestKit.h"
#include "Ngircd.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "ZireZirPeer.h"
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Reads std::chrono::steady_clock directly, so the watchdog in Run counts real time even when a
// test moves its FakeClock ahead by tens of seconds.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// One ngircd serves the whole suite, while each test gets its own channel, a fresh master service,
// a slave under the screen user and a ZireZirPeer already joined to that channel.
class RoomSession : public ::testing::Test
{
protected:
    // A failed start is kept in sStarted instead of being asserted here, so every test's SetUp
    // fails with the server's own error text.
    static void SetUpTestSuite()
    {
        sServer = std::make_unique<Ngircd>();
        sStarted = sServer->Start();
    }
    static void TearDownTestSuite() { sServer.reset(); }

    // The order matters: the session data provider is installed before any service exists, the
    // master is initialized before the slave is built under it, and the peer is in the channel
    // before the session joins it.
    void SetUp() override
    {
        ASSERT_TRUE(sStarted) << sServer->Error();
        // A new channel per test (room1, room2, ...) keeps a session left over from an earlier
        // test from speaking into this test's channel.
        m_channel = "room" + std::to_string(++sRooms);
        QuorGameService::SetSessionDataProvider(&provider);
        master = new QuorGameService(&root, true);
        master->Initialize();
        screenSlave = new QuorGameService(&screen, false);
        screen.SendTo(screenSlave, ET_Startup);
        // The peer's nickname is later handed to the session as the bot nickname in JoinRoom, so
        // the peer must be connected first.
        ASSERT_TRUE(peer.Connect(sServer->Port()));
        ASSERT_TRUE(peer.Join(m_channel));
    }

    // Deletes in the reverse of creation order, slave before master, then clears the provider. On
    // a failed test it prints every captured trace line so the output shows what the session did.
    void TearDown() override
    {
        delete screenSlave;
        delete master;
        QuorGameService::SetSessionDataProvider(nullptr);
        if (HasFailure())
            for (const std::string& line : trace.Texts())
                std::printf("%s\n", line.c_str());
    }

    // Runs the loop (and the peer) until done() or a raised code; false on the watchdog.
    bool Run(const std::function<bool()>& done, int watchdogMs = 8000)
    {
        // The deadline is fixed once, so slow passes use up the same budget instead of extending
        // it.
        long end = NowMs() + watchdogMs;
        while (!done())
        {
            if (NowMs() > end)
                return false;
            int16_t c = LoopStep(root);
            // The peer runs on this thread too, so it must be pumped on every pass or it would
            // never read the client's lines.
            peer.Pump();
            // A nonzero code ends the run at once: it is stored in code, and the result is
            // whatever done() says then, so a raised code counts as success only for predicates
            // that look at code.
            if (c)
            {
                code = c;
                return done();
            }
        }
        return true;
    }
    bool RunUntilCode()
    {
        // True only if some pass raised a nonzero code before the watchdog ran out.
        return Run([&] { return code != 0; });
    }
    // Waits until the ZireZir has received n private lines.
    bool PeerGets(size_t n)
    {
        // The count is cumulative over the whole test, so callers pass an absolute total such as
        // mark + 1 rather than a number of new lines.
        return Run([&] { return peer.PrivateTexts().size() >= n; });
    }
    // n is a total since root.events was last cleared, so waiting for a second event of a type
    // needs n = 2.
    bool RootGets(uint32_t type, int n = 1)
    {
        return Run([&] { return root.Count(type) >= n; });
    }
    // Asked each time rather than cached, because the client's nickname can change while
    // connecting (see the taken-nickname test).
    std::string Nick() { return QuorGameService::GetNickname(); }
    // Speaks to the client privately, as the ZireZir does, by addressing the client's current
    // nickname.
    void Bot(const std::string& text) { peer.Say(Nick(), text); }

    // Starts the master, then describes a room on the loopback server with this test's channel and
    // the peer as its bot, and waits for the session to reach state 5. Each stage has its own
    // watchdog, and false means one of them ran out.
    bool JoinRoom()
    {
        root.PostTo(master, ET_Startup);
        if (!RootGets(ET_StartupDone))
            return false;
        GameRoomInfo room;
        room.SetText(GameRoomInfo::cServerName, "127.0.0.1");
        room.SetUShort(GameRoomInfo::cServerPort, sServer->Port());
        room.SetText(GameRoomInfo::cRoomName, "Test Room");
        room.SetText(GameRoomInfo::cChannelName, m_channel.c_str());
        room.SetText(GameRoomInfo::cBotNickname, peer.Nickname().c_str());
        Event logon(ET_LogOntoGameRoom);
        // The room goes over as the raw fixed-size byte image of GameRoomInfo, with its length
        // narrowed to the 16-bit size SetParam is given here.
        logon.SetParam(0, room.Bytes(), static_cast<uint16_t>(GameRoomInfo::cSize));
        root.PostTo(master, logon);
        return Run([&] { return QuorGameService::GetState() == 5; });
    }

    // The peer plays the server's part of the logon: a challenge, then an acceptance once the
    // client's two replies have arrived.
    bool LogOn()
    {
        if (!JoinRoom())
            return false;
        // 3000000000 is above the signed 32-bit limit of 2147483647, so the challenge only arrives
        // intact if it is read as unsigned; LogonExchangeIsAccepted checks this through the trace.
        Bot("logon_now 3000000000 \"Welcome to the room\"");
        if (!PeerGets(2)) // the logon and log record 3
            return false;
        Bot("logon_accepted 4.2 \"Have fun\"");
        return RootGets(ET_LogOntoGameRoomDone);
    }

    // Logs on, asks to play, waits for exactly one new line from the client, then has the peer
    // announce the given state with current_state.
    bool Play(const char* state = "prestart_game")
    {
        if (!LogOn())
            return false;
        // Counted before posting, so the wait below is for one line more than now and not for an
        // absolute count.
        size_t before = peer.PrivateTexts().size();
        root.PostTo(master, ET_StartPlaying);
        if (!PeerGets(before + 1))
            return false;
        Bot(std::string("current_state ") + state + " 3 30000 \"Any Topic\" 5 900");
        return RootGets(ET_QuorCurrentState);
    }

    // The start index is clamped to the list's size, so a mark past the end gives an empty vector
    // instead of an iterator beyond end().
    std::vector<std::string> PrivateSince(size_t from)
    {
        std::vector<std::string> all = peer.PrivateTexts();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                        all.end());
    }

    // Shared by every test of the suite; sRooms only grows, which keeps channel names unique.
    static std::unique_ptr<Ngircd> sServer;
    static bool sStarted;
    static int sRooms;

    // Tests move the service's time forward by hand through this clock, as the silent ZireZir test
    // does.
    FakeClock clock;
    // Holds the trace lines that tests search with Contains and that TearDown prints on failure.
    TraceCapture trace;
    TestProvider provider;
    // root is the top of the event tree and the master's parent; screen hangs under it and owns
    // the slave, the way a client screen would.
    RecordingUser root{nullptr, "GameClient"};
    RecordingUser screen{&root, "Screen"};
    QuorGameService* master = nullptr;
    QuorGameService* screenSlave = nullptr;
    ZireZirPeer peer;
    // Stays 0 until a loop pass raises a code; nothing resets it between Run calls, so a test that
    // reuses it clears it itself.
    int16_t code = 0;
    std::string m_channel;
};

std::unique_ptr<Ngircd> RoomSession::sServer;
bool RoomSession::sStarted = false;
int RoomSession::sRooms = 0;
} // namespace

TEST_F(RoomSession, LogonExchangeIsAccepted)
{
    ASSERT_TRUE(LogOn());
    // The expected answer is computed with the client's own LogonResponse::Compute from the
    // challenge the peer sent, so this test checks the wire format and not the response algorithm.
    std::string response = std::to_string(LogonResponse::Compute(3000000000u));
    EXPECT_EQ(peer.PrivateTexts(), (std::vector<std::string>{"logon \"Wordsmith\" \"s3cret''pw\" " +
                                                                 response + " 2 5 317 317 4000000001 77",
                                                             "command log_string \"QRM,3,1,77,42\""}));
    EXPECT_EQ(QuorGameService::GetState(), 7);
    EXPECT_TRUE(QuorGameService::GetSessionState().loggedOn);
    EXPECT_STREQ(QuorGameService::GetGameRoomName(), "Test Room");
    EXPECT_STREQ(QuorGameService::GetOwnPlayerName(), "Wordsmith");
    EXPECT_EQ(screen.Count(ET_LogOntoGameRoomDone), 1);
    EXPECT_TRUE(trace.Contains("    Authenticate code = 3000000000"));
    // The password never reaches the trace log, not even in the IRC layers' log of sent lines.
    EXPECT_TRUE(trace.Contains("    Password          = \"********\""));
    // Every captured line is searched for the password text, not only the lines the test expects.
    for (const std::string& line : trace.Texts())
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(RoomSession, LogonIsRejected)
{
    // Both reasons go through the same path: join, challenge, rejection, then a rebuilt master and
    // slave for the next reason.
    for (const char* reason : {"Wrong password", "Wordsmith is already logged on"})
    {
        SCOPED_TRACE(reason);
        // Joins only when the session is not already in state 5; each pass after the first starts
        // from a newly built master.
        if (QuorGameService::GetState() != 5)
        {
            ASSERT_TRUE(JoinRoom());
        }
        Bot("logon_now 17 hello");
        // Waits for the client's logon reply, one line more than the peer has now, so the
        // rejection comes after it.
        ASSERT_TRUE(PeerGets(peer.PrivateTexts().size() + 1));
        // Clearing the recorded events makes RootGets and Last below see only this pass's
        // rejection.
        root.events.clear();
        // The rejection is a leave_game_room command; its quoted reason becomes the event's text
        // parameter, as the next check shows with T'...'.
        Bot(std::string("command leave_game_room \"") + reason + "\"");
        ASSERT_TRUE(RootGets(ET_QuorLogonRejected));
        EXPECT_EQ(root.Last(ET_QuorLogonRejected), std::string("T'") + reason + "'");
        EXPECT_FALSE(QuorGameService::GetSessionState().loggedOn);
        // The game client tears the show down after a rejection; a fresh session starts over.
        delete screenSlave;
        delete master;
        master = new QuorGameService(&root, true);
        master->Initialize();
        screenSlave = new QuorGameService(&screen, false);
        screen.SendTo(screenSlave, ET_Startup);
        // Clearing the peer's lines lets the next pass count private lines from zero again.
        peer.ClearLines();
        root.events.clear();
    }
}

TEST_F(RoomSession, SecondLogonNowIsFatal)
{
    ASSERT_TRUE(JoinRoom());
    Bot("logon_now 1 one");
    // Waiting for the reply to the first challenge makes sure the second one arrives after the
    // logon has been sent.
    ASSERT_TRUE(PeerGets(1));
    Bot("logon_now 2 two");
    ASSERT_TRUE(RunUntilCode());
    EXPECT_EQ(code, 25);
    EXPECT_TRUE(trace.Contains("ERROR: QuorGameService unexpectedly got a Logon Now event from the server."));
}

TEST_F(RoomSession, SilentZireZirTimesOutThirtySecondsAfterTheJoin)
{
    ASSERT_TRUE(JoinRoom());
    // 29000 ms after the join is still inside the limit, so five more passes raise nothing.
    clock.Advance(29000);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LoopStep(root), 0);
    // 1001 ms more makes 30001 ms in all, one past 30000, and the next pass raises the code.
    clock.Advance(1001);
    ASSERT_TRUE(RunUntilCode());
    EXPECT_EQ(code, 25);
    EXPECT_TRUE(
        trace.Contains("ERROR: Quor Game Service timed out while waiting to log onto the game room."));
}

TEST_F(RoomSession, CurrentStateStartsPlaying)
{
    ASSERT_TRUE(Play("start_comp_round"));
    EXPECT_EQ(peer.PrivateTexts()[2], "start_play");
    // The leading L value is the same 13 that GetState reports below for start_comp_round.
    EXPECT_EQ(root.Last(ET_QuorCurrentState), "L13 US3 UI30000 T'Any Topic' L5");
    // The log record for the start of play comes after start_play, as the fourth private line.
    ASSERT_TRUE(PeerGets(4));
    EXPECT_EQ(peer.PrivateTexts()[3], "command log_string \"QRM,4,1,77,42,900,9,2\"");
    // The waiting announcement comes first.
    EXPECT_LT(root.IndexOf(ET_QuorWaitingToPlay), root.IndexOf(ET_QuorCurrentState));
    EXPECT_EQ(screen.Count(ET_QuorWaitingToPlay), 1);
    EXPECT_EQ(QuorGameService::GetState(), 13);
}

TEST_F(RoomSession, OneWholeRound)
{
    ASSERT_TRUE(Play());
    // Only lines sent after this mark are compared below, so the logon lines do not matter.
    size_t mark = peer.PrivateTexts().size();
    Bot("start_game 5000 901 1");
    Bot("start_comp_round 60000 50000 1 QRM \"Famous Places\"");
    ASSERT_TRUE(RootGets(ET_QuorStartComposition));
    EXPECT_EQ(root.Last(ET_QuorStartComposition), "UI60000 UI50000 US1 T'QRM' T'Famous Places'");
    EXPECT_EQ(screen.Last(ET_QuorStartComposition), "UI60000 UI50000 US1 T'QRM' T'Famous Places'");
    EXPECT_STREQ(QuorGameService::GetAcronym(), "QRM");
    EXPECT_STREQ(QuorGameService::GetCategory(), "Famous Places");
    // The FakeClock has not moved since the round started, so the full 60000 ms is left.
    EXPECT_EQ(QuorGameService::RoundTimeLeft(false), 60000u);
    // The phrase's initials spell the acronym QRM.
    EXPECT_TRUE(QuorGameService::IsValidAnswer("quick red mouse"));

    // The composition screen answers through its slave; the second answer is not logged again.
    for (const char* text : {"Quick \"red\" mouse", "Quite rare marmots"})
    {
        Event answer(ET_QuorResponse);
        // Kind 1 goes out as response answer, carrying 12345 and round 1 from parameters 1 and 2
        // in that order.
        answer.SetParam(0, int32_t{1});
        answer.SetParam(1, uint32_t{12345});
        answer.SetParam(2, uint16_t{1});
        answer.SetParam(3, text);
        screen.SendTo(screenSlave, answer);
    }
    Bot("answer_received 1");
    Bot("start_list answer 2");
    Bot("list_item answer 0 bob \"Quiet red moose\"");
    Bot("list_item answer 1 amy \"Queen rides motorbike\"");
    Bot("end_list answer");
    Bot("start_voting_round 30000 25000 1");
    ASSERT_TRUE(RootGets(ET_QuorStartVoting));
    // Kind 2 goes out as response vote, with the voted-for nickname and the round.
    Event vote(ET_QuorResponse);
    vote.SetParam(0, int32_t{2});
    vote.SetParam(1, "bob");
    vote.SetParam(2, uint16_t{1});
    screen.SendTo(screenSlave, vote);
    Bot("start_scores 10000 bob 3 amy 1");
    Bot("start_list score 2");
    Bot("list_item score 0 " + Nick() + " 4 2200");
    Bot("list_item score 1 bob 3 2500");
    Bot("end_list score");
    // Two list ends are expected: one for the answer list and one for the score list.
    ASSERT_TRUE(RootGets(ET_QuorListEnd, 2));
    // Seven new lines are expected: four log records, two answers and one vote.
    ASSERT_TRUE(PeerGets(mark + 7));
    // The double quotes typed in the first answer reach the ZireZir as two apostrophes each.
    EXPECT_EQ(PrivateSince(mark), (std::vector<std::string>{
                                      "command log_string \"QRM,4,1,77,42,901,9,1\"",
                                      "command log_string \"QRM,5,1,77,42,901\"",
                                      "response answer 12345 " + Nick() + " 1 \"Quick ''red'' mouse\"",
                                      "command log_string \"QRM,6,1,77,42,901\"",
                                      "response answer 12345 " + Nick() + " 1 \"Quite rare marmots\"",
                                      "response vote bob 1",
                                      "command log_string \"QRM,7,1,77,42,901,4\"",
                                  }));
    EXPECT_EQ(root.Last(ET_QuorAnswerReceived), "US1");
    EXPECT_EQ(root.Count(ET_QuorListItem), 4);
    EXPECT_EQ(root.Last(ET_QuorStartScores), "UI10000 T'bob' US3 T'amy' US1");
}

TEST_F(RoomSession, LongestAnswerReachesTheZireZirWhole)
{
    ASSERT_TRUE(Play());
    Bot("start_comp_round 60000 50000 7 QRM \"Famous Places\"");
    ASSERT_TRUE(RootGets(ET_QuorStartComposition));
    size_t mark = peer.PrivateTexts().size();
    Event answer(ET_QuorResponse);
    answer.SetParam(0, int32_t{1});
    answer.SetParam(1, uint32_t{12345});
    answer.SetParam(2, uint16_t{7});
    // 512 characters is more than fits in one line to the ZireZir.
    answer.SetParam(3, std::string(512, 'q'));
    screen.SendTo(screenSlave, answer);
    std::string got;
    // Scans on each pass for a line that starts with "response answer"; rfind at position 0 tests
    // for a prefix.
    ASSERT_TRUE(Run([&] {
        for (const std::string& text : PrivateSince(mark))
            if (text.rfind("response answer", 0) == 0)
                got = text;
        return !got.empty();
    }));
    std::string head = "response answer 12345 " + Nick() + " 7 \"";
    // With a head of h characters the answer keeps 399 - h of its 512 q's, so the whole line with
    // its closing quote is exactly 400 characters.
    EXPECT_EQ(got, head + std::string(399 - head.size(), 'q') + "\"");
    EXPECT_FALSE(trace.Contains("ERROR: xIRCQueue")) << "nothing cut or refused on the way";
}

TEST_F(RoomSession, CategoryChoiceAndFaceoff)
{
    ASSERT_TRUE(Play());
    size_t mark = peer.PrivateTexts().size();
    Bot("start_categories 20000 15000 2 \"Choose the next category\"");
    ASSERT_TRUE(RootGets(ET_QuorStartCategories));
    EXPECT_EQ(root.Last(ET_QuorStartCategories), "UI20000 UI15000 US2 T'Choose the next category'");
    Event choice(ET_QuorResponse);
    // Kind 3 goes out as response category, carrying the two numbers given in parameters 1 and 2.
    choice.SetParam(0, int32_t{3});
    choice.SetParam(1, uint16_t{3});
    choice.SetParam(2, uint16_t{2});
    screen.SendTo(screenSlave, choice);
    ASSERT_TRUE(PeerGets(mark + 1));
    EXPECT_EQ(peer.PrivateTexts()[mark], "response category 3 2");

    // bob comes in through a player list item and amy through player add with the display name
    // "Amy A".
    Bot("list_item player 0 bob 12 \"Bob B\"");
    Bot("player add amy 3 \"Amy A\"");
    // The player database takes the new player in its own pass.
    ASSERT_TRUE(Run([] { return PlayerDBService::FindPlayer("amy") != nullptr; }));
    // The faceoff names this client and amy; the getters below return own player name and amy's
    // display name.
    Bot("start_faceoff faceoff_player 9000 2 " + Nick() + " amy");
    ASSERT_TRUE(RootGets(ET_QuorStartFaceoffSegue));
    EXPECT_EQ(root.Last(ET_QuorStartFaceoffSegue), "UI9000");
    EXPECT_EQ(QuorGameService::IsFaceoffPlayer(), 1);
    EXPECT_EQ(QuorGameService::GetFaceoffNumber(), 2);
    EXPECT_STREQ(QuorGameService::GetFaceoffPlayerName(0), "Wordsmith");
    EXPECT_STREQ(QuorGameService::GetFaceoffPlayerName(1), "Amy A");
    Bot("start_rules faceoff_player 7000");
    Bot("start_faceoff_comp_round 40000 35000 1 XYZ");
    ASSERT_TRUE(RootGets(ET_QuorStartFaceoffComp));
    EXPECT_EQ(root.Last(ET_QuorStartFaceoffCompRules), "UI7000");
    // The faceoff composition round names no category, and GetCategory gives this text.
    EXPECT_STREQ(QuorGameService::GetCategory(), "General Quorumatic");
    EXPECT_EQ(QuorGameService::GetState(), 21);
}

TEST_F(RoomSession, ListsOfEveryKindWhilePlaying)
{
    ASSERT_TRUE(Play());
    // Each list kind and the parameters its event must carry; the leading L value tells the kinds
    // apart.
    struct
    {
        std::string item;
        std::string params;
    } cases[] = {
        {"answer 0 bob \"An answer\"", "L1 US0 T'bob' T'An answer'"},
        {"score 0 bob 7 900", "L2 US0 T'bob' S7 UI900"},
        {"category 1 Sports", "L3 US1 T'Sports'"},
        {"player 2 bob 7 \"Bob B\"", "L4 US2 T'bob' S7 T'Bob B'"},
        {"vote_count 0 bob 3 2", "L5 US0 T'bob' S3 S2"},
        {"faceoff_score 1 amy 9", "L6 US1 T'amy' S9"},
        {"faceoff_summary 0 bob XYZ 4 11", "L7 US0 T'bob' T'XYZ' S4 S11"},
        {"voted_for 0 bob amy", "L9 US0 T'bob' T'amy'"},
        {"play_ad 0 ad.srf \"Ad text\" 30", "L10 US0 T'ad.srf' T'Ad text' L30"},
        {"download_ad 0 ad.srf http://ads/ad.srf 4096", "L11 US0 T'ad.srf' T'http://ads/ad.srf' L4096"},
    };
    // n is the running total of list item events, since RootGets counts from the start of the
    // test.
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        Bot("list_item " + c.item);
        ASSERT_TRUE(RootGets(ET_QuorListItem, ++n));
        EXPECT_EQ(root.Last(ET_QuorListItem), c.params);
    }
    // A bot item with too few fields cannot be converted; answer_received is sent after it as a
    // marker, so once that arrives the bad line has been handled and the unchanged count proves it
    // made no event.
    Bot("list_item bot 0 Room pw host 6667");
    Bot("answer_received 9");
    ASSERT_TRUE(RootGets(ET_QuorAnswerReceived));
    EXPECT_EQ(root.Count(ET_QuorListItem), n);
    EXPECT_TRUE(trace.Contains("ERROR: Can't convert the Quor Message \"list_item bot\" to an event."));
}

TEST_F(RoomSession, RoomListAndFoundPlayersBeforePlaying)
{
    ASSERT_TRUE(LogOn());
    size_t mark = peer.PrivateTexts().size();
    Bot("start_list bot 1");
    // The fields of a full bot item travel as one data parameter, the same D532 form that
    // player_found uses below.
    Bot("list_item bot 0 \"Night Owls\" \"\" irc.quor.net 6667 \"\" owls \"\" ZZ7 1 \"Wait for players\" 4 "
        "310 0");
    Bot("end_list bot");
    Bot("player_found \"Old Pal\" \"Day Room\" \"\" irc.quor.net 6668 \"\" day \"\" ZZ8 0 ok 2 90 1");
    Bot("player_not_found \"Lost Friend\"");
    // Sent last, so waiting for its event also means the list and player lines before it have been
    // handled.
    Bot("list_sync_request");
    ASSERT_TRUE(RootGets(ET_QuorListSyncRequest));
    EXPECT_EQ(root.Last(ET_QuorListStart), "L8 US1");
    EXPECT_EQ(root.Last(ET_QuorListItem), "L8 US0 D532");
    EXPECT_EQ(root.Last(ET_QuorPlayerFound), "T'Old Pal' D532");
    EXPECT_EQ(root.Last(ET_QuorPlayerNotFound), "T'Lost Friend'");
    ASSERT_TRUE(PeerGets(mark + 1));
    EXPECT_EQ(peer.PrivateTexts()[mark], "list_sync_acknowledge");

    // Search for a friend and a log record from a screen.
    Event find(ET_BotCommand);
    // Bot command 0 becomes find_player and 1 becomes log_string, each with its double quotes
    // turned into two apostrophes.
    find.SetParam(0, int32_t{0});
    find.SetParam(1, "a\"b");
    screen.SendTo(screenSlave, find);
    Event log(ET_BotCommand);
    log.SetParam(0, int32_t{1});
    log.SetParam(1, "QRM,1,1,\"x\"");
    screen.SendTo(screenSlave, log);
    ASSERT_TRUE(PeerGets(mark + 3));
    EXPECT_EQ(PrivateSince(mark + 1), (std::vector<std::string>{"command find_player \"a''b\"",
                                                                "command log_string \"QRM,1,1,''x''\""}));
}

TEST_F(RoomSession, ChatInBothDirections)
{
    ASSERT_TRUE(Play());
    // A second peer that is not the ZireZir, to chat with the client.
    ZireZirPeer other("Chatter");
    ASSERT_TRUE(other.Connect(sServer->Port()));
    ASSERT_TRUE(other.Join(m_channel));
    other.Say("#" + m_channel, "chat \"hello room\"");
    other.Say(Nick(), "chat \"psst\"");
    ASSERT_TRUE(Run([&] { return screen.Count(ET_ChatMessageIn) >= 2; }));
    // The first chat event is the channel message (L0) and the last one the private message (L1).
    EXPECT_EQ(screen.events[static_cast<size_t>(screen.IndexOf(ET_ChatMessageIn))].params,
              "L0 T'" + Nick() + "' T'Chatter' T'hello room'");
    EXPECT_EQ(screen.Last(ET_ChatMessageIn), "L1 T'" + Nick() + "' T'Chatter' T'psst'");
    EXPECT_EQ(root.Count(ET_ChatMessageIn), 0); // handed to the slaves only

    struct
    {
        int32_t kind;
        std::string target;
        std::string text;
    } out[] = {
        {0, "", "Hi \"all\""},
        {1, Nick(), "to myself"},
        {1, "ip0", "to no one"},
        {1, "Chatter", "just you"},
        {1, peer.Nickname(), "to the host"},
        {5, "Chatter", "odd kind"},
    };
    for (const auto& o : out)
    {
        Event chat(ET_ChatMessageOut);
        chat.SetParam(0, o.kind);
        chat.SetParam(1, o.target.c_str());
        chat.SetParam(3, o.text.c_str());
        screen.SendTo(screenSlave, chat);
    }
    // The host's message is the last private one sent, so once it arrives the earlier sends have
    // been handled; the other peer is pumped here because Run pumps only peer.
    ASSERT_TRUE(Run([&] {
        other.Pump();
        return other.PrivateTexts().size() >= 1 && !peer.ChannelTexts().empty() &&
               peer.PrivateTexts().back() == "chat \"to the host\"";
    }));
    // The host peer sees both channel lines: the other peer's and the client's, with quotes turned
    // into apostrophes.
    EXPECT_EQ(peer.ChannelTexts(), (std::vector<std::string>{"chat \"hello room\"", "chat \"Hi ''all''\""}));
    EXPECT_EQ(other.PrivateTexts(), (std::vector<std::string>{"chat \"just you\""}));
    EXPECT_TRUE(trace.Contains("Attention: A private chat message was sent to no one."));
    EXPECT_TRUE(trace.Contains("ERROR: I'm sorry, I don't know how to chat like that yet."));
}

TEST_F(RoomSession, ChatArrivesAsTyped)
{
    ASSERT_TRUE(Play());
    ZireZirPeer other("Chatter");
    ASSERT_TRUE(other.Connect(sServer->Port()));
    ASSERT_TRUE(other.Join(m_channel));
    // Each line as another program in the room may send it: the chat text is data, so its spaces and quotes
    // stay (our own client replaces its quotes before sending).
    for (const char* typed : {"  indented", "\"quoted\"", "\"", "a \"b\" c  "})
    {
        SCOPED_TRACE(typed);
        // Counted before each send, so the wait is for one new chat event per typed line.
        int before = screen.Count(ET_ChatMessageIn);
        other.Say("#" + m_channel, std::string("chat \"") + typed + "\"");
        ASSERT_TRUE(Run([&] { return screen.Count(ET_ChatMessageIn) > before; }));
        EXPECT_EQ(screen.Last(ET_ChatMessageIn), "L0 T'" + Nick() + "' T'Chatter' T'" + typed + "'");
    }
}

TEST_F(RoomSession, CommandsFromTheZireZir)
{
    ASSERT_TRUE(Play());
    // The assertion failure count is taken before the commands, so the check at the end sees only
    // those the commands cause.
    long reports = xAssertFailureCount();
    const char* lines[] = {"command join_game_room Room pw", "command shutdown", "command leave_game_room"};
    for (const char* line : lines)
        Bot(line);
    ASSERT_TRUE(RootGets(ET_QuorCommand, 3));
    std::vector<std::string> got;
    for (const auto& e : root.events)
        if (e.type == ET_QuorCommand)
            got.push_back(e.params);
    // The three commands become L1 with a data parameter, L0 and L2, in the order they were sent.
    EXPECT_EQ(got, (std::vector<std::string>{"L1 D454", "L0", "L2"}));
    EXPECT_TRUE(trace.Contains(
        "Attention: QuorGameService: Hey, I don't want to deal with this JoinGameRoom Command"));
    EXPECT_EQ(xAssertFailureCount(), reports) << "server data opens no box";
}

TEST_F(RoomSession, ShutdownWhilePlayingLogsOffFirst)
{
    // Plays with the start_scores state, which decides the log record sent on shutdown.
    ASSERT_TRUE(Play("start_scores"));
    size_t mark = peer.PrivateTexts().size();
    root.PostTo(master, ET_Shutdown);
    ASSERT_TRUE(PeerGets(mark + 2));
    // A log record goes out first, then the logoff with the client's nickname.
    EXPECT_EQ(PrivateSince(mark), (std::vector<std::string>{"command log_string \"QRM,10,1,77,42,900,2\"",
                                                            "logoff " + Nick() + " \"I got tired\""}));
    EXPECT_EQ(QuorGameService::GetState(), 8);
    // Nothing more happens until the ZireZir removes the player.
    for (int i = 0; i < 10; ++i)
        LoopStep(root);
    EXPECT_EQ(root.Count(ET_ShutdownDone), 0);
    // Only the removal of the client's own nickname releases the shutdown.
    Bot("player remove " + Nick());
    ASSERT_TRUE(RootGets(ET_ShutdownDone));
    EXPECT_EQ(QuorGameService::GetState(), 1);
    EXPECT_FALSE(QuorGameService::GetSessionState().loggedOn);
    EXPECT_EQ(PlayerDBService::GetPlayerCount(), 0);
    // The IRC client left the channel and the server on its way down.
    ASSERT_TRUE(Run([&] {
        for (const auto& l : peer.Lines())
            if ((l.command == "PART" || l.command == "QUIT") && l.from == Nick())
                return true;
        return false;
    }));
}

TEST_F(RoomSession, LogOffBeforePlayingCompletesAtOnce)
{
    ASSERT_TRUE(LogOn());
    root.PostTo(master, ET_LogOffOfGameRoom);
    ASSERT_TRUE(RootGets(ET_LogOffOfGameRoomDone));
    EXPECT_EQ(peer.PrivateTexts().back(), "logoff " + Nick() + " \"I got tired\"");
    EXPECT_EQ(QuorGameService::GetState(), 3);
    EXPECT_EQ(screen.Count(ET_LogOffOfGameRoomDone), 1);
    // The same session can enter a room again.
    ASSERT_TRUE(Run([&] { return QuorGameService::GetState() == 3; }));
}

TEST_F(RoomSession, TakenNicknameIsReplacedAndTheSessionGoesOnUnderTheNewOne)
{
    // Another program on this machine already holds the generated nickname.
    const std::string generated = Nick();
    // The other peer takes the generated nickname before the session connects, so the session has
    // to use another one.
    ZireZirPeer other(generated);
    ASSERT_TRUE(other.Connect(sServer->Port()));
    // On failure the raised code is printed, if there was one.
    ASSERT_TRUE(LogOn()) << code;
    EXPECT_NE(Nick(), generated);
    EXPECT_STREQ(QuorGameService::GetOwnPlayerName(), "Wordsmith");
    root.PostTo(master, ET_LogOffOfGameRoom);
    ASSERT_TRUE(RootGets(ET_LogOffOfGameRoomDone));
    // The logoff names the replacement nickname, the one the session went on using.
    EXPECT_EQ(peer.PrivateTexts().back(), "logoff " + Nick() + " \"I got tired\"");
    EXPECT_EQ(code, 0);
}

TEST_F(RoomSession, ZireZirLeavingEndsTheSession)
{
    // The same check for the ZireZir leaving the channel and for it leaving the server.
    for (const char* how : {"PART", "QUIT"})
    {
        SCOPED_TRACE(how);
        // The previous pass left a code in code, so it is cleared first.
        code = 0;
        // The second pass needs a new master and slave, and the peer must join again because the
        // first pass made it part the channel.
        if (std::string(how) == "QUIT")
        {
            delete screenSlave;
            delete master;
            master = new QuorGameService(&root, true);
            master->Initialize();
            screenSlave = new QuorGameService(&screen, false);
            screen.SendTo(screenSlave, ET_Startup);
            root.events.clear();
            ASSERT_TRUE(peer.Join(m_channel));
        }
        ASSERT_TRUE(Play());
        // The raw command makes the peer leave the way a real ZireZir would.
        peer.Raw(std::string(how) == "PART" ? "PART #" + m_channel : "QUIT :gone fishing");
        ASSERT_TRUE(RunUntilCode());
        EXPECT_EQ(code, 25);
        EXPECT_TRUE(trace.Contains(std::string(how) == "PART"
                                       ? "ERROR: The ZireZir has unexpectedly Parted."
                                       : "ERROR: The ZireZir has unexpectedly Quit. (:"));
    }
}
