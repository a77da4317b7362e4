// ZireZir message -> event, both reading modes, as tables of message lines and the events they become.
#include "FakeClock.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Game/QuorMessageConverter.h"
#include "GameClient/Game/QuorSessionState.h"
#include "GameTestKit.h"
#include "TraceCapture.h"
#include "XPlat/X/xExcept.h"
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// One message line, the sender and mode it arrives with, and the event it must give. params uses
// the DescribeParams format.
struct Case
{
    bool playing;
    const char* sender;
    const char* text;
    uint32_t type; // 0: no event
    const char* params;
    const char* trace; // a fragment the trace must contain, or null
};

// Members are constructed in declaration order, so state and hooks exist before converter is given
// references to them. The clock comes first and starts at 5000, the tick that start_game records.
class Converter : public ::testing::Test
{
protected:
    // The bot's nickname is "ZireZir". Messages from it, matched without regard to case ("zirezir"
    // counts), are read as bot commands, while other senders are refused or treated as players.
    Converter() : converter(state, hooks) { state.room.SetText(GameRoomInfo::cBotNickname, "ZireZir"); }

    // Sets the playing mode for the case and clears earlier traces before converting. A type of 0
    // means no event may be produced, and then the params are not compared. isPrivate defaults to
    // true, as for a message sent to this client alone.
    void Check(const Case& c, bool isPrivate = true)
    {
        SCOPED_TRACE(c.text);
        state.playing = c.playing;
        trace.Clear();
        Event out;
        bool produced = converter.Convert(c.text, c.sender, isPrivate, out);
        EXPECT_EQ(produced, c.type != 0);
        if (c.type)
        {
            EXPECT_EQ(out.GetType(), c.type) << EventTypeName(out.GetType());
            EXPECT_EQ(DescribeParams(out), c.params);
        }
        if (c.trace)
        {
            EXPECT_TRUE(trace.Contains(c.trace)) << "missing trace: " << c.trace;
        }
    }

    FakeClock clock{5000};
    TraceCapture trace;
    QuorSessionState state;
    RecordingHooks hooks;
    QuorMessageConverter converter;
};
} // namespace

TEST_F(Converter, MessagesReadWhileNotPlaying)
{
    const Case cases[] = {
        {false, "ZireZir", "logon_now 1234 \"Welcome to the room\"", ET_QuorLogonNow,
         "L1234 T'Welcome to the room'", nullptr},
        {false, "zirezir", "LOGON_NOW 4000000000 hi", ET_QuorLogonNow, "L-294967296 T'hi'", nullptr},
        {false, "Other", "logon_now 1234 \"Welcome\"", 0, "",
         "QuorGameService: Ignoring Quor Message \"logon_now 1234 \"Welcome\"\" from nickname Other while "
         "not "
         "playing."},
        {false, "ZireZir", "logon_accepted 3.1 \"Have fun\"", ET_QuorLogonAccepted, "T'3.1' T'Have fun'",
         nullptr},
        {false, "ZireZir", "command leave_game_room \"Bad password\"", ET_QuorLogonRejected,
         "T'Bad password'", nullptr},
        {false, "ZireZir", "command shutdown", 0, "",
         "QuorrGameService: Ignoring Quor Message \"command shutdown\""},
        {false, "ZireZir", "player remove ip2130706433", ET_LogOffOfGameRoomDone, "", nullptr},
        {false, "ZireZir", "player remove IP2130706433", 0, "", "while not playing"},
        {false, "ZireZir", "player remove someoneelse", 0, "", "while not playing"},
        {false, "ZireZir", "sponsor_ad ad1.srf \"Drink cola\" 15", ET_QuorSponsorAd,
         "T'ad1.srf' T'Drink cola' L15", nullptr},
        {false, "ZireZir", "start_list player 3", ET_QuorListStart, "L4 US3", nullptr},
        {false, "ZireZir", "start_list bot 12", ET_QuorListStart, "L8 US12", nullptr},
        {false, "ZireZir", "end_list download_ad", ET_QuorListEnd, "L11", nullptr},
        {false, "ZireZir", "start_list score 3", 0, "", "while not playing"},
        {false, "ZireZir", "start_list nonsense 3", 0, "",
         "ERROR: Can't convert the Quor Message \"start_list nonsense\" to an event."},
        {false, "ZireZir", "list_item player 2 bob 12 \"Bob B\"", ET_QuorListItem,
         "L4 US2 T'bob' S12 T'Bob B'", nullptr},
        {false, "ZireZir", "list_item download_ad 0 a.srf http://x/a 300", ET_QuorListItem,
         "L11 US0 T'a.srf' T'http://x/a' L300", nullptr},
        {false, "ZireZir", "list_item answer 0 bob text", 0, "", "while not playing"},
        {false, "ZireZir", "player_not_found \"Lost Friend\"", ET_QuorPlayerNotFound, "T'Lost Friend'",
         nullptr},
        {false, "ZireZir", "list_sync_request", ET_QuorListSyncRequest, "", nullptr},
        {false, "ZireZir", "chat \"hello\"", 0, "", "while not playing"},
        {false, "ZireZir", "start_game 1000 5 1", 0, "", "QuorrGameService: Ignoring Quor Message"},
    };
    // Of all these lines, only list_sync_request reaches a hook, giving one "sync" call. logon_now
    // reads 4000000000 as a signed 32-bit value, -294967296.
    for (const Case& c : cases)
        Check(c);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"sync"}));
}

TEST_F(Converter, MessagesReadWhilePlaying)
{
    // Calls are cleared so that only calls made by these cases could be compared.
    hooks.calls.clear();
    const Case cases[] = {
        {true, "Player7", "chat \"hi there\"", ET_ChatMessageIn, "L1 T'ip2130706433' T'Player7' T'hi there'",
         nullptr},
        // Chat is data: spaces and quotes inside the wrapping quotes stay.
        {true, "Player7", "chat \"  indented\"", ET_ChatMessageIn,
         "L1 T'ip2130706433' T'Player7' T'  indented'", nullptr},
        {true, "Player7", "chat \"\"quoted\" twice \"here\"\"", ET_ChatMessageIn,
         "L1 T'ip2130706433' T'Player7' T'\"quoted\" twice \"here\"'", nullptr},
        {true, "ZireZir", "start_game 15000 4242 3", ET_QuorStartGame, "UI15000 L4242 S3", nullptr},
        {true, "ZireZir", "start_comp_round 60000 50000 2 QRM \"Famous Places\"", ET_QuorStartComposition,
         "UI60000 UI50000 US2 T'QRM' T'Famous Places'", nullptr},
        {true, "ZireZir", "start_voting_round 30000 25000 2", ET_QuorStartVoting, "UI30000 UI25000 US2",
         nullptr},
        {true, "ZireZir", "start_scores 10000 bob 5 amy 3", ET_QuorStartScores,
         "UI10000 T'bob' US5 T'amy' US3", nullptr},
        {true, "ZireZir", "start_categories 20000 15000 3 \"Pick one\"", ET_QuorStartCategories,
         "UI20000 UI15000 US3 T'Pick one'", nullptr},
        {true, "ZireZir", "start_ad 8000", ET_QuorStartAds, "UI8000", nullptr},
        {true, "ZireZir", "start_faceoff faceoff_player 9000 2 bob amy", ET_QuorStartFaceoffSegue, "UI9000",
         nullptr},
        {true, "ZireZir", "start_rules faceoff_player 7000", ET_QuorStartFaceoffCompRules, "UI7000", nullptr},
        {true, "ZireZir", "start_rules FACEOFF_VOTER 7000", ET_QuorStartFaceoffVoteRules, "UI7000", nullptr},
        {true, "ZireZir", "start_rules referee 7000", 0, "",
         "ERROR: Can't convert the Quor Message \"start_rules referee\" to an event."},
        {true, "ZireZir", "start_faceoff_comp_round 40000 35000 1 XYZ", ET_QuorStartFaceoffComp,
         "UI40000 UI35000 US1 T'XYZ'", nullptr},
        {true, "ZireZir", "start_faceoff_voting_round 20000 15000 1 XYZ", ET_QuorStartFaceoffVote,
         "UI20000 UI15000 US1 T'XYZ'", nullptr},
        {true, "ZireZir", "start_face_scores 6000 \"bob wins\"", ET_QuorStartFaceoffScores,
         "UI6000 T'bob wins'", nullptr},
        {true, "ZireZir", "start_faceoff_summary 2 XYZ bob", ET_QuorStartFaceoffSummary, "I2 T'XYZ' T'bob'",
         nullptr},
        {true, "ZireZir", "start_final_scores 12000 done", ET_QuorStartFinalScores, "UI12000 T'done'",
         nullptr},
        {true, "ZireZir", "answer_received 4", ET_QuorAnswerReceived, "US4", nullptr},
        {true, "ZireZir", "start_list voted_for 6", ET_QuorListStart, "L9 US6", nullptr},
        {true, "ZireZir", "end_list faceoff_summary", ET_QuorListEnd, "L7", nullptr},
        {true, "ZireZir", "list_item answer 1 bob \"Quick red mouse\"", ET_QuorListItem,
         "L1 US1 T'bob' T'Quick red mouse'", nullptr},
        {true, "ZireZir", "list_item score 0 bob 25 1500", ET_QuorListItem, "L2 US0 T'bob' S25 UI1500",
         nullptr},
        {true, "ZireZir", "list_item category 2 Sports", ET_QuorListItem, "L3 US2 T'Sports'", nullptr},
        {true, "ZireZir", "list_item player 0 bob 7 Bob", ET_QuorListItem, "L4 US0 T'bob' S7 T'Bob'",
         nullptr},
        {true, "ZireZir", "list_item vote_count 1 bob 3 -1", ET_QuorListItem, "L5 US1 T'bob' S3 S-1",
         nullptr},
        {true, "ZireZir", "list_item faceoff_score 1 bob 9", ET_QuorListItem, "L6 US1 T'bob' S9", nullptr},
        {true, "ZireZir", "list_item faceoff_summary 0 bob \"An answer\" 4 11", ET_QuorListItem,
         "L7 US0 T'bob' T'An answer' S4 S11", nullptr},
        {true, "ZireZir", "list_item voted_for 0 bob amy", ET_QuorListItem, "L9 US0 T'bob' T'amy'", nullptr},
        {true, "ZireZir", "list_item play_ad 0 a.srf text 12", ET_QuorListItem,
         "L10 US0 T'a.srf' T'text' L12", nullptr},
        {true, "ZireZir", "list_item bot 0 Room pw host 6667", 0, "",
         "ERROR: Can't convert the Quor Message \"list_item bot\" to an event."},
        {true, "ZireZir", "player add bob 12 \"Bob B\"", ET_QuorAddPlayer, "T'bob' S12 T'Bob B'", nullptr},
        {true, "ZireZir", "player remove bob \"left the room\"", ET_QuorRemovePlayer,
         "T'bob' T'left the room'", nullptr},
        {true, "ZireZir", "player rename bob", 0, "",
         "ERROR: Can't convert the Quor Message \"player rename\" to an event."},
        {true, "ZireZir", "command shutdown", ET_QuorCommand, "L0", nullptr},
        {true, "ZireZir", "command leave_game_room", ET_QuorCommand, "L2", nullptr},
        {true, "ZireZir", "command join_game_room Room pw", ET_QuorCommand, "L1 D454",
         "QuorGameService: Hey, I don't want to deal with this JoinGameRoom Command"},
        {true, "Player7", "start_game 1 2 3", 0, "",
         "**** Attention ****   The following message could have been sent by an unauthorized client!"},
        {true, "ZireZir", "logon_now 1 2", 0, "",
         "QuorrGameService: Got an unknown Quor Message \"logon_now 1 2\" from nickname ZireZir."},
    };
    // A bad sender or a bad list name gives a trace and no event. The join_game_room command still
    // becomes an event, with a 454-byte data parameter.
    for (const Case& c : cases)
        Check(c);
    // Chat through the channel is marked 0.
    Check({true, "Player7", "chat hey", ET_ChatMessageIn, "L0 T'ip2130706433' T'Player7' T'hey'", nullptr},
          false);
}

TEST_F(Converter, PlayingMessagesChangeTheSessionState)
{
    // start_game sets the game serial, marks a game in progress, sets state 12 and the phase time,
    // and clears the answer time. The phase tick is the clock's current 5000.
    state.playing = 1;
    Event out;
    converter.Convert("start_game 15000 4242 3", "ZireZir", true, out);
    EXPECT_EQ(state.gameSerial, 4242);
    EXPECT_EQ(state.gameInProgress, 1);
    EXPECT_EQ(state.state, 12);
    EXPECT_EQ(state.phaseTime, 15000u);
    EXPECT_EQ(state.answerTime, 0u);
    EXPECT_EQ(state.phaseTick, 5000u);

    // After 100 ms on the fake clock, the next phase's tick is 5100.
    clock.Advance(100);
    converter.Convert("start_comp_round 60000 50000 7 QRM \"Famous Places\"", "ZireZir", true, out);
    EXPECT_EQ(state.state, 13);
    EXPECT_EQ(state.roundNumber, 7);
    EXPECT_STREQ(state.acronym, "QRM");
    EXPECT_STREQ(state.category, "Famous Places");
    EXPECT_EQ(state.answeredThisRound, 1);
    EXPECT_EQ(state.answerTime, 50000u);
    EXPECT_EQ(state.phaseTick, 5100u);

    // Both faceoff names pass through the LookupPlayerName hook, hence the "Name of " prefix. The
    // first word, faceoff_player or faceoff_voter, sets faceoffPlayer to 1 or 0.
    converter.Convert("start_faceoff faceoff_player 9000 2 bob amy", "ZireZir", true, out);
    EXPECT_EQ(state.faceoffPlayer, 1);
    EXPECT_EQ(state.faceoffNumber, 2);
    EXPECT_STREQ(state.faceoffNames[0], "Name of bob");
    EXPECT_STREQ(state.faceoffNames[1], "Name of amy");
    converter.Convert("start_faceoff faceoff_voter 9000 2 bob amy", "ZireZir", true, out);
    EXPECT_EQ(state.faceoffPlayer, 0);

    // A faceoff composition round replaces the category with a fixed text, keeps the new acronym
    // and moves to state 21.
    converter.Convert("start_faceoff_comp_round 40000 35000 1 XYZ", "ZireZir", true, out);
    EXPECT_STREQ(state.category, "General Quorumatic");
    EXPECT_STREQ(state.acronym, "XYZ");
    EXPECT_EQ(state.state, 21);

    // A new game while one is in progress ends it first.
    hooks.calls.clear();
    // Game 4242 is still in progress, so record 10 closes it with "4242,1" before record 4 opens
    // 4243. The 9 in that record is the number both test kits give for record 4.
    converter.Convert("start_game 15000 4243 3", "ZireZir", true, out);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"record 10: 4242,1", "record 4: 4243,9,1"}));
}

TEST_F(Converter, OwnScoreRaisesAreLogged)
{
    state.playing = 1;
    state.gameSerial = 88;
    Event out;
    // Only the first line and the 12 produce records. The repeated 5 is no raise, "IP2130706433"
    // differs in case from the own nickname, and bob is another player. The second record holds
    // the raise, 12 - 5 = 7.
    for (const char* line : {"list_item score 0 ip2130706433 5 10", "list_item score 0 ip2130706433 5 10",
                             "list_item score 0 IP2130706433 50 10", "list_item score 0 ip2130706433 12 10",
                             "list_item score 1 bob 40 10"})
        converter.Convert(line, "ZireZir", true, out);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"record 7: 88,5", "record 7: 88,7"}));
    EXPECT_EQ(state.lastReportedScore, 12);
}

TEST_F(Converter, CurrentStateEntersPlayingMode)
{
    Event out;
    // prestart_game maps to the first field 11, and the game is not marked in progress. The trace
    // and the "playing" hook show that playing mode was entered.
    ASSERT_TRUE(
        converter.Convert("current_state prestart_game 0 30000 \"Any Topic\" 5 900", "ZireZir", true, out));
    EXPECT_EQ(out.GetType(), static_cast<uint32_t>(ET_QuorCurrentState));
    EXPECT_EQ(DescribeParams(out), "L11 US0 UI30000 T'Any Topic' L5");
    EXPECT_EQ(state.playing, 1);
    EXPECT_EQ(state.gameSerial, 900);
    EXPECT_EQ(state.gameInProgress, 0);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"playing"}));
    EXPECT_TRUE(trace.Contains("QuorGameService: Start Playing."));

    state.playing = 0;
    hooks.calls.clear();
    // A voting round in progress sets state 14 and the round number. Record 4 with the new serial
    // is sent before the hook reports playing.
    ASSERT_TRUE(
        converter.Convert("current_state start_voting_round 4 20000 Sports 0 901", "ZireZir", true, out));
    EXPECT_EQ(DescribeParams(out), "L14 US4 UI20000 T'Sports' L0");
    EXPECT_EQ(state.roundNumber, 4);
    EXPECT_EQ(state.gameInProgress, 1);
    EXPECT_EQ(state.state, 14);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"record 4: 901,9,2", "playing"}));

    // An unknown state name is fatal.
    state.playing = 0;
    // An unknown state name raises code 25, which xProtected catches so the test can go on.
    int16_t code =
        xProtected([&] { converter.Convert("current_state dancing 1 2 x 0 1", "ZireZir", true, out); });
    EXPECT_EQ(code, 25);
    EXPECT_TRUE(trace.Contains("ERROR: Don't recognize Quor Message \"current_state dancing\"."));
}

TEST_F(Converter, RoomBlocksAreZeroedAndBounded)
{
    // The 64-character room name is one longer than the 63 characters the block keeps.
    const std::string word64(64, 'r');
    std::string line =
        "list_item bot 3 " + word64 +
        " roompw irc.example.net 6667 srvpw quorroom chanpw ZZ2 1 \"Wait for players\" 9 120 0";
    Event out;
    ASSERT_TRUE(converter.Convert(line.c_str(), "ZireZir", true, out));
    EXPECT_EQ(DescribeParams(out), "L8 US3 D532");
    uint8_t block[GameRoomInfo::cBlockSize];
    // Filling with 0xEE means any byte the event left unwritten would not read as 0.
    std::memset(block, 0xEE, sizeof block);
    // Parameter 2 is the third one, the data block described as D532.
    out.GetParam(2, block, static_cast<int>(sizeof block));
    const size_t n = sizeof block;
    // A 64-character word keeps 63 characters and its terminator: it does not run into the next field.
    EXPECT_EQ(std::string(GameRoomInfo::GetText(block, n, GameRoomInfo::cRoomName)), word64.substr(0, 63));
    EXPECT_STREQ(GameRoomInfo::GetText(block, n, GameRoomInfo::cRoomPassword), "roompw");
    EXPECT_STREQ(GameRoomInfo::GetText(block, n, GameRoomInfo::cServerName), "irc.example.net");
    EXPECT_EQ(GameRoomInfo::GetNumber16(block, n, GameRoomInfo::cServerPort), 6667);
    EXPECT_STREQ(GameRoomInfo::GetText(block, n, GameRoomInfo::cServerPassword), "srvpw");
    EXPECT_STREQ(GameRoomInfo::GetText(block, n, GameRoomInfo::cChannelName), "quorroom");
    EXPECT_STREQ(GameRoomInfo::GetText(block, n, GameRoomInfo::cChannelPassword), "chanpw");
    EXPECT_STREQ(GameRoomInfo::GetText(block, n, GameRoomInfo::cBotNickname), "ZZ2");
    EXPECT_EQ(GameRoomInfo::GetNumber16(block, n, GameRoomInfo::cCleanLanguage), 1);
    EXPECT_STREQ(GameRoomInfo::GetText(block, n, GameRoomInfo::cStatusText), "Wait for players");
    EXPECT_EQ(GameRoomInfo::GetNumber32(block, n, GameRoomInfo::cPlayerCount), 9);
    EXPECT_EQ(GameRoomInfo::GetNumber32(block, n, GameRoomInfo::cHighScore), 120);
    EXPECT_EQ(GameRoomInfo::GetNumber16(block, n, GameRoomInfo::cChoosing), 0);
    EXPECT_EQ(GameRoomInfo::GetNumber32(block, n, GameRoomInfo::cChooserScore), 0);
    // The two bytes after the status text are never written, and still defined.
    EXPECT_EQ(block[518], 0);
    EXPECT_EQ(block[519], 0);
    EXPECT_EQ(block[130 + 63], 0);

    // Empty quoted words read as empty texts; the other fields still land in their places.
    ASSERT_TRUE(converter.Convert(
        "player_found \"Old Pal\" Room2 \"\" irc.quor.net 7000 \"\" den \"\" ZZ9 0 ok 3 10 1", "ZireZir",
        true, out));
    EXPECT_EQ(DescribeParams(out), "T'Old Pal' D532");
    // player_found has the block as its second parameter, after the name.
    out.GetParam(1, block, static_cast<int>(sizeof block));
    EXPECT_STREQ(GameRoomInfo::GetText(block, n, GameRoomInfo::cRoomName), "Room2");
    EXPECT_EQ(GameRoomInfo::GetNumber16(block, n, GameRoomInfo::cServerPort), 7000);
    EXPECT_STREQ(GameRoomInfo::GetText(block, n, GameRoomInfo::cBotNickname), "ZZ9");
    EXPECT_EQ(GameRoomInfo::GetNumber16(block, n, GameRoomInfo::cChoosing), 1);
}

TEST_F(Converter, MalformedMessagesGiveTracesAndNoCrash)
{
    const std::string longList = "start_list " + std::string(600, 'w');
    const std::string longLine = "chat \"" + std::string(700, 'x') + "\"";
    const Case cases[] = {
        // Missing words read as empty texts and zero numbers.
        {true, "ZireZir", "start_comp_round", ET_QuorStartComposition, "UI0 UI0 US0 T'' T''", nullptr},
        {true, "ZireZir", "list_item faceoff_summary", ET_QuorListItem, "L7 US0 T'' T'' S0 S0", nullptr},
        {true, "ZireZir", "list_item score 0", ET_QuorListItem, "L2 US0 T'' S0 UI0", nullptr},
        {false, "ZireZir", "logon_now", ET_QuorLogonNow, "L0 T''", nullptr},
        // Extra words are not read.
        {true, "ZireZir", "start_ad 8000 and more words", ET_QuorStartAds, "UI8000", nullptr},
        // Numbers that are not numbers read as 0; digits stop at the first other character; big values
        // hold at the ends of the range.
        {true, "ZireZir", "start_voting_round abc 12xyz -3", ET_QuorStartVoting, "UI0 UI12 US65533", nullptr},
        {true, "ZireZir", "start_game 99999999999999999999 -1 40000", ET_QuorStartGame,
         "UI4294967295 L-1 S-25536", nullptr},
        {true, "ZireZir", "answer_received +7", ET_QuorAnswerReceived, "US7", nullptr},
        // Over-long words and lines are cut, never overrun.
        {true, "ZireZir", longList.c_str(), 0, "", "Can't convert the Quor Message"},
        {true, "ZireZir", "", 0, "", "Got an unknown Quor Message \"\""},
        {true, "ZireZir", "fly_away 1 2", 0, "", "Got an unknown Quor Message \"fly_away 1 2\""},
        {false, "ZireZir", "fly_away 1 2", 0, "", "QuorrGameService: Ignoring Quor Message \"fly_away 1 2\""},
        {true, "ZireZir", "\"unterminated quote", 0, "", "Got an unknown Quor Message"},
        {true, "ZireZir", "list_item nonsense 1 a b", 0, "",
         "Can't convert the Quor Message \"list_item nonsense\""},
    };
    for (const Case& c : cases)
        Check(c);
    Event out;
    state.playing = 1;
    // A 700-character chat through the channel still gives an event, but its text, parameter 3, is
    // kept to at most 512 characters.
    ASSERT_TRUE(converter.Convert(longLine.c_str(), "bob", false, out));
    std::string text;
    out.GetParam(3, text);
    EXPECT_LE(text.size(), 512u);
    // A 64-character acronym and category keep 63 characters.
    std::string line = "start_comp_round 1 1 1 " + std::string(80, 'A') + " " + std::string(70, 'c');
    // An 80-character acronym and a 70-character category are each cut to 63 characters in the
    // session state.
    converter.Convert(line.c_str(), "ZireZir", true, out);
    EXPECT_EQ(std::string(state.acronym), std::string(63, 'A'));
    EXPECT_EQ(std::string(state.category), std::string(63, 'c'));
}
