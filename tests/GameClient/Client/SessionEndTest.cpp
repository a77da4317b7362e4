// Ending a round of the session: Exit, New Room, commands from the room's host program, rejected logons
// and the shutdown chain player database -> game service -> game client.
#include "ClientFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"

namespace
{
// The parameter is a client state passed to AdvanceTo; here, 3 is the chooser and 5 is playing.
class ExitInState : public ClientFixture, public ::testing::WithParamInterface<int32_t>
{
};
} // namespace

TEST_P(ExitInState, QuitsOnlyFromTheChooserAndWhilePlaying)
{
    const int32_t state = GetParam();
    TraceCapture trace;
    AdvanceTo(state);
    // The client posts Exit to itself when its window closes; the control panel posts the same event.
    m_client->PostTo(m_client, ET_ControlPanelExit);
    ASSERT_EQ(Run(), 0);
    // Of states 1 to 5, only the chooser and playing accept Exit; in the others both the trace
    // line and the flag must be absent.
    bool honoured = state == eClientChoosing || state == eClientPlaying;
    EXPECT_EQ(trace.Contains("**** GameClient: Got Exit from control panel. ****"), honoured);
    EXPECT_EQ(m_client->Flags().exitRequested != 0, honoured);
    if (!honoured)
    {
        // The player database is not created in the early states, so its shutdown count is checked
        // only when it exists.
        if (m_factory.playerDB)
        {
            EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 0);
        }
        EXPECT_EQ(m_client->GetState(), state);
        return;
    }
    // Exit ends the session once. The shutdown chain answered by the fixture then ends the run
    // with the quit code and leaves state eClientQuitting.
    EXPECT_EQ(m_factory.Calls("EndGameSession"), 1);
    EXPECT_EQ(AnswerShutdownChain(), cQuitCode);
    EXPECT_EQ(m_client->GetState(), eClientQuitting);
    EXPECT_TRUE(trace.Contains("**** GameClient: Quit. ****"));

    // In state 6 a further Exit does nothing.
    trace.Clear();
    // In eClientQuitting the event is dropped without even the trace line.
    m_client->PostTo(m_client, ET_ControlPanelExit);
    ASSERT_EQ(Run(), 0);
    EXPECT_FALSE(trace.Contains("Got Exit"));
}

// Every state from 1 to 5, honoured or not.
INSTANTIATE_TEST_SUITE_P(States, ExitInState, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(ClientFixture, ShutdownRunsDownThePlayerDatabaseThenTheGameService)
{
    AdvanceTo(5);
    // From sends an event as the given child and runs the loop, returning the run's code.
    ASSERT_EQ(From(m_factory.ui, ET_ControlPanelExit), 0);
    EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 1);
    EXPECT_EQ(m_factory.game->Count(ET_Shutdown), 0) << "the game service waits for the player database";
    // Only the player database's ShutdownDone sends Shutdown to the game service; the game
    // service's own ShutdownDone then quits.
    ASSERT_EQ(From(m_factory.playerDB, ET_ShutdownDone), 0);
    EXPECT_EQ(m_factory.game->Count(ET_Shutdown), 1);
    EXPECT_EQ(From(m_factory.game, ET_ShutdownDone), cQuitCode);
}

TEST_F(ClientFixture, ClosingTheWindowWhilePlayingIsExit)
{
    AdvanceTo(5);
    // While playing, closing the window requests Exit and starts the shutdown chain with the
    // player database.
    m_client->Close();
    ASSERT_EQ(Run(), 0);
    EXPECT_NE(m_client->Flags().exitRequested, 0);
    EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 1);
    m_client->Close(); // once Exit is requested, closing again adds nothing
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 1);
}

TEST_F(ClientFixture, NewRoomRebuildsTheShowAndReturnsToTheChooser)
{
    TraceCapture trace;
    AdvanceTo(3);
    // In the chooser, New Room is ignored.
    ASSERT_EQ(From(m_factory.ui, ET_ControlPanelNewRoom), 0);
    EXPECT_FALSE(trace.Contains("Got Choose New Room")) << "New Room counts only while playing";
    // Choosing the room, playing the introduction, finishing the room logon and ending the
    // introduction bring the client to eClientPlaying.
    ASSERT_EQ(RoomChosenThenClosed(true), 0);
    ASSERT_EQ(IntroductionPlayed(), 0);
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    ASSERT_EQ(From(m_factory.ui, ET_IntroductionDone), 0);
    ASSERT_EQ(m_client->GetState(), eClientPlaying);

    ChildDouble* oldUI = m_factory.ui;
    ASSERT_EQ(From(m_factory.ui, ET_ControlPanelNewRoom), 0);
    EXPECT_TRUE(trace.Contains("**** GameClient: Got Choose New Room from control panel. ****"));
    EXPECT_EQ(m_factory.Calls("EndGameSession"), 0) << "no end-of-session line when only the room changes";
    // The chain ends with 0 rather than the quit code: the game service and player database are
    // uninitialized, the animate service is reset and a second UI is created.
    ASSERT_EQ(AnswerShutdownChain(), 0);
    EXPECT_EQ(m_factory.Calls("UninitializeGameService"), 1);
    EXPECT_EQ(m_factory.Calls("UninitializePlayerDB"), 1);
    EXPECT_EQ(m_factory.Calls("ResetAnimateService"), 1);
    EXPECT_EQ(m_factory.Calls("Create ui"), 2);
    EXPECT_NE(m_factory.ui, nullptr);
    (void)oldUI;
    // The rebuilt game service starts, and answering the start-up chain returns to the chooser,
    // which asks the new UI for a room.
    EXPECT_EQ(m_factory.game->Count(ET_Startup), 1);
    ASSERT_EQ(AnswerStartupChain(), 0);
    EXPECT_EQ(m_client->GetState(), eClientChoosing);
    EXPECT_EQ(m_factory.ui->Count(ET_ChooseGameRoom), 1);

    // The second room plays no introduction, so LogOntoGameRoomDone alone starts play, and the New
    // Room flag is cleared.
    ASSERT_EQ(RoomChosenThenClosed(false), 0);
    EXPECT_EQ(m_factory.ui->Count(ET_PlayInstructions), 0) << "the introduction is not played again";
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 1);
    EXPECT_TRUE(trace.Contains("**** GameClient: Start Playing in another room. ****"));
    EXPECT_EQ(m_client->Flags().newRoomRequested, 0);
}

namespace
{
// A command number sent with ET_QuorCommand, whether the run then quits, and a trace text to find,
// or null to check none.
struct CommandCase
{
    int32_t command;
    bool quits;
    const char* trace;
};

class QuorCommand : public ClientFixture, public ::testing::WithParamInterface<CommandCase>
{
};
} // namespace

// From playing, each command starts the shutdown chain. Quitting commands end with the quit code
// and do not reset the animate service; the room change resets it once and ends with 0.
TEST_P(QuorCommand, EndsTheSessionOrChangesTheRoom)
{
    const CommandCase& c = GetParam();
    TraceCapture trace;
    AdvanceTo(5);
    Event command(ET_QuorCommand);
    command.SetParam(0, c.command);
    ASSERT_EQ(From(m_factory.game, command), 0);
    EXPECT_TRUE(trace.Contains("GameClient: Got QuorCommand"));
    if (c.trace)
    {
        EXPECT_TRUE(trace.Contains(c.trace));
    }
    EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 1);
    EXPECT_EQ(AnswerShutdownChain(), c.quits ? cQuitCode : 0);
    EXPECT_EQ(m_factory.Calls("ResetAnimateService"), c.quits ? 0 : 1);
}

// Commands 0 and 1 quit; 2 is handled like New Room. The trace text for 1 is matched literally,
// with its line break and indent.
INSTANTIATE_TEST_SUITE_P(
    Commands, QuorCommand,
    ::testing::Values(
        CommandCase{0, true, nullptr},
        CommandCase{1, true,
                    "Attention: Client was just asked to Join Another Game Room,\n           but it doesn't"},
        CommandCase{2, false, "**** GameClient: Got Choose New Room from control panel. ****"}));

TEST_F(ClientFixture, RejectionWhileLoggingOntoARoomAlreadyLoggedOnReturnsToTheLogon)
{
    TraceCapture trace;
    // State 4 is the room logon. An "already logged on" reason goes back to the logon without
    // ending the session, and its % signs are shown as plain text.
    AdvanceTo(4);
    Event rejected(ET_QuorLogonRejected);
    rejected.SetParam(0, "Nickname alice is already logged on %s%n");
    ASSERT_EQ(From(m_factory.game, rejected), 0);
    EXPECT_TRUE(trace.Contains("GameClient: Got LogonRejected"));
    EXPECT_EQ(m_factory.Calls("EndGameSession"), 0);
    ASSERT_EQ(AnswerShutdownChain(), 0);
    EXPECT_EQ(m_factory.Calls("ResetAnimateService"), 1);
    EXPECT_TRUE(trace.Contains("Message box \"Can Not Logon\": Nickname alice is already logged on %s%n"));
    // A second ET_Startup to the logon shows it was restarted; the rejection flag is already clear
    // again.
    ASSERT_EQ(m_factory.logon->Count(ET_Startup), 2);
    EXPECT_EQ(m_client->Flags().logonRejected, 0);

    // Logging on again goes back to the room chooser.
    ASSERT_EQ(LoggedOn(), 0);
    ASSERT_EQ(AnswerStartupChain(), 0);
    EXPECT_EQ(m_client->GetState(), eClientChoosing);
    EXPECT_EQ(m_factory.ui->Count(ET_ChooseGameRoom), 1);
}

TEST_F(ClientFixture, OtherRejectionWhileLoggingOntoARoomShowsItAndReturnsToTheChooser)
{
    TraceCapture trace;
    AdvanceTo(4);
    Event rejected(ET_QuorLogonRejected);
    rejected.SetParam(0, "Room full %s %d %n");
    ASSERT_EQ(From(m_factory.game, rejected), 0);
    // The server's text is shown literally: its % signs are not a format.
    EXPECT_TRUE(trace.Contains("Message box \"Game Room\": Room full %s %d %n"));
    // Any other reason is shown in a "Game Room" box and handled as New Room: the chain ends with
    // 0, the logon is not restarted and the client returns to the chooser.
    EXPECT_NE(m_client->Flags().newRoomRequested, 0);
    ASSERT_EQ(AnswerShutdownChain(), 0);
    EXPECT_FALSE(trace.Contains("Can Not Logon"));
    EXPECT_EQ(m_factory.logon->Count(ET_Startup), 1);
    ASSERT_EQ(AnswerStartupChain(), 0);
    EXPECT_EQ(m_client->GetState(), eClientChoosing);
    EXPECT_EQ(m_factory.ui->Count(ET_ChooseGameRoom), 1);
}

TEST_F(ClientFixture, RejectionInTheChooserReturnsToTheLogon)
{
    TraceCapture trace;
    AdvanceTo(3);
    Event rejected(ET_QuorLogonRejected);
    rejected.SetParam(0, "Bad password");
    // In the chooser the rejection comes from the UI. It goes back to the logon and keeps the
    // text, which GetRejectionText returns.
    ASSERT_EQ(From(m_factory.ui, rejected), 0);
    ASSERT_EQ(AnswerShutdownChain(), 0);
    EXPECT_TRUE(trace.Contains("Message box \"Can Not Logon\": Bad password"));
    EXPECT_EQ(m_factory.logon->Count(ET_Startup), 2);
    EXPECT_EQ(m_client->GetRejectionText(), "Bad password");
}

TEST_F(ClientFixture, RejectionOutsideTheRoomLogonIsAnInternalError)
{
    TraceCapture trace;
    AdvanceTo(2);
    Event rejected(ET_QuorLogonRejected);
    rejected.SetParam(0, "late");
    // In state 2 a rejection is a bad state, and the run ends with 7.
    EXPECT_EQ(From(m_factory.game, rejected), 7);
    EXPECT_TRUE(trace.Contains("GameClient: Bad state."));
}

TEST_F(ClientFixture, LogonDoneOutsideTheRoomLogonIsAnInternalError)
{
    AdvanceTo(3);
    // In the chooser LogOntoGameRoomDone is dropped; while playing, a second one ends the run with
    // 7.
    EXPECT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0) << "ignored in the chooser";
    ASSERT_EQ(RoomChosenThenClosed(true), 0);
    ASSERT_EQ(IntroductionPlayed(), 0);
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    ASSERT_EQ(From(m_factory.ui, ET_IntroductionDone), 0);
    ASSERT_EQ(m_client->GetState(), eClientPlaying);
    EXPECT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 7);
}

namespace
{
// The parameter is the event type the logon sends.
class LogonEnds : public ClientFixture, public ::testing::WithParamInterface<uint32_t>
{
};
} // namespace

TEST_P(LogonEnds, CancelledOrFailedLogonQuits)
{
    // After dispatch the logon runs; a cancelled or failed logon shuts the logon down and quits.
    AdvanceTo(1);
    ASSERT_EQ(Dispatched(), 0);
    EXPECT_EQ(From(m_factory.logon, GetParam()), cQuitCode);
    EXPECT_EQ(m_factory.logon->Count(ET_Shutdown), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogonEnds, ::testing::Values(ET_LogonCanceled, ET_LogonFailed));

namespace
{
// How the player leaves while the introduction runs.
enum class Leave
{
    CloseWindow,
    Exit,
    NewRoom,
};
// How the player leaves, and whether the room logon finished before leaving.
struct LeaveCase
{
    Leave how;
    bool loggedOntoRoom;
};

std::string LeaveCaseName(const ::testing::TestParamInfo<LeaveCase>& info)
{
    // Indexed by the enum's value, so the names must stay in the enum's order.
    const char* how[] = {"CloseWindow", "Exit", "NewRoom"};
    return std::string(how[static_cast<int>(info.param.how)]) +
           (info.param.loggedOntoRoom ? "AfterTheRoomLogon" : "BeforeTheRoomLogon");
}

class LeaveDuringIntroduction : public ClientFixture, public ::testing::WithParamInterface<LeaveCase>
{
};
} // namespace

TEST_P(LeaveDuringIntroduction, ActsAsWhilePlayingOnceTheRoomLogonSucceeded)
{
    const LeaveCase& c = GetParam();
    TraceCapture trace;
    AdvanceTo(4);
    ASSERT_EQ(IntroductionPlayed(), 0);
    if (c.loggedOntoRoom)
    {
        ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    }
    // The introduction is still running, so the state stays eClientLoggingOn even after the room
    // logon.
    ASSERT_EQ(m_client->GetState(), eClientLoggingOn) << "the introduction still runs";
    if (c.how == Leave::CloseWindow)
    {
        m_client->Close();
        ASSERT_EQ(Run(), 0);
    }
    else
    {
        ASSERT_EQ(From(m_factory.ui, c.how == Leave::Exit ? ET_ControlPanelExit : ET_ControlPanelNewRoom), 0);
    }
    // Before the room logon, all three ways are ignored: no shutdown and neither flag set.
    if (!c.loggedOntoRoom)
    {
        EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 0) << "nothing to leave before the room logon";
        EXPECT_EQ(m_client->Flags().exitRequested, 0);
        EXPECT_EQ(m_client->Flags().newRoomRequested, 0);
        return;
    }
    bool exits = c.how != Leave::NewRoom;
    EXPECT_TRUE(trace.Contains(exits ? "**** GameClient: Got Exit from control panel. ****"
                                     : "**** GameClient: Got Choose New Room from control panel. ****"));
    EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 1);
    // The introduction ends while the session shuts down: play must not start.
    ASSERT_EQ(From(m_factory.ui, ET_IntroductionDone), 0);
    EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 0);
    EXPECT_EQ(m_client->GetState(), eClientLoggingOn);
    // A second request during the shutdown starts no second chain.
    ASSERT_EQ(From(m_factory.ui, ET_ControlPanelExit), 0);
    EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 1);
    if (exits)
    {
        EXPECT_EQ(m_factory.Calls("EndGameSession"), 1);
        EXPECT_EQ(AnswerShutdownChain(), cQuitCode);
        return;
    }
    // Exit during New Room's shutdown wins: the program quits.
    EXPECT_EQ(AnswerShutdownChain(), cQuitCode);
}

TEST_F(ClientFixture, NewRoomDuringTheIntroductionReturnsToTheChooserAndPlaysLater)
{
    AdvanceTo(4);
    ASSERT_EQ(IntroductionPlayed(), 0);
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    ASSERT_EQ(From(m_factory.ui, ET_ControlPanelNewRoom), 0);
    ASSERT_EQ(AnswerShutdownChain(), 0);
    ASSERT_EQ(AnswerStartupChain(), 0);
    EXPECT_EQ(m_client->GetState(), eClientChoosing);
    // The cut-short introduction is played again. Play starts only after both the room logon and
    // the introduction are done, in either order.
    ASSERT_EQ(RoomChosenThenClosed(true), 0);
    // The introduction was cut short, so it plays again; play starts once both are done.
    EXPECT_EQ(m_factory.ui->Count(ET_PlayInstructions), 1);
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 0);
    ASSERT_EQ(IntroductionPlayed(), 0);
    ASSERT_EQ(From(m_factory.ui, ET_IntroductionDone), 0);
    EXPECT_EQ(m_client->GetState(), eClientPlaying);
    EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveDuringIntroduction,
                         ::testing::Values(LeaveCase{Leave::CloseWindow, true}, LeaveCase{Leave::Exit, true},
                                           LeaveCase{Leave::NewRoom, true},
                                           LeaveCase{Leave::CloseWindow, false},
                                           LeaveCase{Leave::Exit, false}, LeaveCase{Leave::NewRoom, false}),
                         LeaveCaseName);

namespace
{
struct RejectionCase
{
    bool introductionDone; // the state has become "playing", the room's session not yet
    // The server's text; it alone decides which box appears.
    const char* reason;
    // The expected box title: "Can Not Logon" for an "already logged on" reason, "Game Room"
    // otherwise.
    const char* box;
};

class RejectionAfterTheRoomLogon : public ClientFixture, public ::testing::WithParamInterface<RejectionCase>
{
};
} // namespace

TEST_P(RejectionAfterTheRoomLogon, IsHandledAsDuringTheRoomLogon)
{
    const RejectionCase& c = GetParam();
    TraceCapture trace;
    AdvanceTo(4);
    ASSERT_EQ(IntroductionPlayed(), 0);
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    if (c.introductionDone)
    {
        ASSERT_EQ(From(m_factory.ui, ET_IntroductionDone), 0);
    }
    ASSERT_EQ(m_client->GetState(), c.introductionDone ? eClientPlaying : eClientLoggingOn);
    // What the room's host program's "command leave_game_room" becomes before play has started.
    Event rejected(ET_QuorLogonRejected);
    rejected.SetParam(0, c.reason);
    // From the room logon until the room's session starts, a rejection shuts down the session and
    // shows its box, whether or not the introduction has ended.
    ASSERT_EQ(From(m_factory.game, rejected), 0) << "never the internal error";
    EXPECT_FALSE(trace.Contains("GameClient: Bad state."));
    EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 1);
    ASSERT_EQ(AnswerShutdownChain(), 0);
    EXPECT_TRUE(trace.Contains(std::string("Message box \"") + c.box + "\": " + c.reason));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejectionAfterTheRoomLogon,
    ::testing::Values(RejectionCase{false, "Room closed", "Game Room"},
                      RejectionCase{true, "Room closed", "Game Room"},
                      RejectionCase{false, "Wordsmith is already logged on", "Can Not Logon"},
                      RejectionCase{true, "Wordsmith is already logged on", "Can Not Logon"}),
    [](const ::testing::TestParamInfo<RejectionCase>& info) {
        // The name comes from the introduction flag and the box title.
        return std::string(info.param.introductionDone ? "IntroductionDone" : "IntroductionRunning") +
               (std::string(info.param.box) == "Game Room" ? "OtherReason" : "AlreadyLoggedOn");
    });

TEST_F(ClientFixture, RejectionAfterExitDuringTheIntroductionStartsNoSecondShutdown)
{
    TraceCapture trace;
    AdvanceTo(4);
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    ASSERT_EQ(From(m_factory.ui, ET_ControlPanelExit), 0);
    Event rejected(ET_QuorLogonRejected);
    rejected.SetParam(0, "Room closed");
    // After Exit has started the shutdown, a rejection shows no box and starts no second chain;
    // the run still quits.
    ASSERT_EQ(From(m_factory.game, rejected), 0);
    EXPECT_FALSE(trace.Contains("Message box"));
    EXPECT_EQ(m_factory.playerDB->Count(ET_Shutdown), 1);
    EXPECT_EQ(AnswerShutdownChain(), cQuitCode);
}

namespace
{
// The flag is passed to RoomChosenThenClosed, once with each value.
class ChoiceAfterExit : public ClientFixture, public ::testing::WithParamInterface<bool>
{
};
} // namespace

TEST_P(ChoiceAfterExit, IsDroppedWithATraceLine)
{
    TraceCapture trace;
    AdvanceTo(eClientChoosing);
    // A room chosen after Exit gets no room logon and no introduction; it is dropped with a trace
    // line, and the run quits.
    ASSERT_EQ(From(m_factory.ui, ET_ControlPanelExit), 0);
    ASSERT_EQ(RoomChosenThenClosed(GetParam()), 0);
    EXPECT_EQ(m_factory.game->Count(ET_LogOntoGameRoom), 0);
    EXPECT_EQ(m_factory.ui->Count(ET_PlayInstructions), 0);
    EXPECT_TRUE(trace.Contains("GameClient: Room chosen after Exit is dropped."));
    EXPECT_EQ(AnswerShutdownChain(), cQuitCode);
}

INSTANTIATE_TEST_SUITE_P(ChosenFirstOrClosedFirst, ChoiceAfterExit, ::testing::Bool());
