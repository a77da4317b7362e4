// The idle pass (lost connections offer a new room, quitting opens the service's page) and the update and
// restart through the updater program.
#include "ClientFixture.h"
#include "TraceCapture.h"
#include "VerboseTrace.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xLaunch.h"

namespace
{
struct DisconnectCase
{
    // The code the game service raises.
    int16_t code;
    // The answer queued for the Disconnected box.
    int answer;
};

class Disconnected : public ClientFixture, public ::testing::WithParamInterface<DisconnectCase>
{
protected:
    // The game service raises the code while it handles an event.
    int16_t LoseConnection(int16_t code)
    {
        // The game double raises the code when it handles ET_Timer, so queuing one timer and
        // running makes the connection loss happen inside a normal delivery pass.
        m_factory.game->m_throwType = ET_Timer;
        m_factory.game->m_throwCode = code;
        m_factory.game->QueueBack(Event(ET_Timer));
        return Run();
    }
};
} // namespace

TEST_P(Disconnected, OkOffersANewRoomAndCancelOrTimeOutQuits)
{
    const DisconnectCase& c = GetParam();
    TraceCapture trace;
    AdvanceTo(5);
    // The answer is queued before the loss, so the box opened during Run takes it.
    xMessageBoxQueueAnswer(c.answer);
    int16_t code = LoseConnection(c.code);
    EXPECT_TRUE(trace.Contains("Message box \"Disconnected\": There is a problem communicating with the game "
                               "server.\nSelect OK to choose another game room or Cancel to quit."));
    // Cancel or a time-out makes Run return cQuitCode, and nothing else is checked.
    if (c.answer != xIDOK)
    {
        EXPECT_EQ(code, cQuitCode);
        return;
    }
    // OK leaves no code and a cleared error code. The show is rebuilt: the animate service is
    // reset once, a second game service is created and sent one ET_Startup, and after the startup
    // chain the UI is asked once to choose a room.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(xGetErrorCode(), 0) << "the loop goes on";
    EXPECT_EQ(m_factory.Calls("ResetAnimateService"), 1);
    EXPECT_EQ(m_factory.Calls("Create game"), 2);
    EXPECT_NE(m_client->Flags().newRoomRequested, 0);
    EXPECT_EQ(m_factory.game->Count(ET_Startup), 1);
    ASSERT_EQ(AnswerStartupChain(), 0);
    EXPECT_EQ(m_client->GetState(), eClientChoosing);
    EXPECT_EQ(m_factory.ui->Count(ET_ChooseGameRoom), 1);
}

// Each of the codes 15, 24 and 25 is run once with OK and once with Cancel or a time-out.
INSTANTIATE_TEST_SUITE_P(Codes, Disconnected,
                         ::testing::Values(DisconnectCase{15, xIDOK}, DisconnectCase{24, xIDOK},
                                           DisconnectCase{25, xIDOK}, DisconnectCase{15, xIDCANCEL},
                                           DisconnectCase{24, xIDTIMEOUT}, DisconnectCase{25, xIDCANCEL}));

// The game service answers its start and loses the connection in the same pass: the answer waits in the
// game client's queue while OK rebuilds the show, and must not pass for the new game service's answer.
TEST_F(ClientFixture, AnEventOfTheLostShowHasNoSourceOnceTheShowIsRebuilt)
{
    AdvanceTo(5);
    TraceCapture trace;
    VerboseTrace verbose;
    m_factory.game->m_throwType = ET_Timer;
    m_factory.game->m_throwCode = 24;
    // The double posts ET_StartupDone and then raises 24, so the stale answer is already queued in
    // the client when OK rebuilds the show.
    m_factory.game->m_postBeforeThrow = ET_StartupDone;
    m_factory.game->QueueBack(Event(ET_Timer));
    xMessageBoxQueueAnswer(xIDOK);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(m_factory.Calls("Create game"), 2);
    // The stale event is traced as having an unknown source. The player database getting no
    // ET_Startup shows the event did not advance the new chain.
    EXPECT_TRUE(trace.Contains("--To-- " + m_client->GetFullName() + " --From-- <Unknown>"));
    EXPECT_EQ(m_factory.playerDB->Count(ET_Startup), 0) << "the old answer must not start the new chain";
    EXPECT_EQ(m_factory.game->Count(ET_Startup), 1);
    ASSERT_EQ(AnswerStartupChain(), 0);
    EXPECT_EQ(m_client->GetState(), eClientChoosing);
}

TEST_F(ClientFixture, OtherCodesReachTheMainLoop)
{
    TraceCapture trace;
    AdvanceTo(5);
    m_factory.game->m_throwType = ET_Timer;
    m_factory.game->m_throwCode = 29;
    m_factory.game->QueueBack(Event(ET_Timer));
    // Code 29 is not handled as a lost connection: Run passes it up unchanged and no Disconnected
    // box appears.
    EXPECT_EQ(Run(), 29);
    EXPECT_FALSE(trace.Contains("Disconnected"));
}

TEST_F(ClientFixture, QuittingOpensTheDispatchedWebServersPageWhenAllowed)
{
    // InvokeBrowser=1 together with m_dispatch yields exactly one xdg-open launch with the page
    // built from the dispatch's server, port and success page.
    WriteConfig("[Client]\nInvokeBrowser=1\n");
    AdvanceTo(5);
    ASSERT_EQ(From(m_factory.ui, ET_ControlPanelExit), 0);
    EXPECT_EQ(AnswerShutdownChain(), cQuitCode);
    ASSERT_EQ(m_launches.size(), 1u);
    EXPECT_EQ(m_launches[0], (std::vector<std::string>{"xdg-open", "http://web.example:8080/done.html"}));
}

TEST_F(ClientFixture, QuittingOpensNothingWithoutBrowserOrDispatch)
{
    AdvanceTo(5); // InvokeBrowser=0
    ASSERT_EQ(From(m_factory.ui, ET_ControlPanelExit), 0);
    EXPECT_EQ(AnswerShutdownChain(), cQuitCode);
    EXPECT_TRUE(m_launches.empty());

    // A second scenario in the same test: TearDown and SetUp give a fresh folder, environment and
    // launch list, and no client.
    TearDown();
    SetUp();
    WriteConfig("[Client]\nInvokeBrowser=1\n");
    MakeClient();
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    // The progress dialog is cancelled before any dispatch info arrives, so quitting has no page
    // to open.
    m_factory.progress->Cancel(); // nothing dispatched yet
    EXPECT_EQ(Run(), cQuitCode);
    EXPECT_TRUE(m_launches.empty());
}

TEST_F(ClientFixture, CancellingTheProgressDialogWhileStartingQuits)
{
    TraceCapture trace;
    AdvanceTo(1);
    // The progress double exists while the client starts and is null once its shutdown is done.
    ASSERT_NE(m_factory.progress, nullptr);
    m_factory.progress->Cancel();
    EXPECT_TRUE(trace.Contains("GameClient: Progress Dialog canceled."));
    EXPECT_EQ(Run(), cQuitCode);
    EXPECT_EQ(m_factory.progress, nullptr);
    EXPECT_TRUE(trace.Contains("GameClient: Progress Dialog shutdown done."));
}

TEST_F(ClientFixture, UpdateAndRestartStartsTheUpdaterWithEveryPathAndQuits)
{
    WriteConfig("[Client]\nInvokeBrowser=1\n");
    TraceCapture trace;
    // The double requests updates for handles 3 and 4. Each accepted handle adds a pair of paths:
    // the program folder's file and its downloaded replacement.
    m_factory.updateHandles = {3, 4};
    AdvanceTo(1);
    EXPECT_EQ(Dispatched(), cQuitCode);
    EXPECT_TRUE(trace.Contains("**** GameClient: Update resources and restart. ****"));
    EXPECT_FALSE(trace.Contains("Play game"));
    const std::string program = m_client->Settings().Identity().ProgramPath();
    const std::string parms = "PARMS for updater \"" + program + "\" \"" + m_folder +
                              "File3.srf\" \"/var/tmp/quor " + "updates/File3.srf\" \"" + m_folder +
                              "File4.srf\" \"/var/tmp/quor updates/File4.srf\" ";
    // The traced parameter line quotes every path, while the launch below receives each path,
    // spaces included, as a single argument.
    EXPECT_TRUE(trace.Contains(parms)) << parms;
    // Each path reaches the updater as one argument; the service's page is not opened.
    ASSERT_EQ(m_launches.size(), 1u);
    EXPECT_EQ(m_launches[0],
              (std::vector<std::string>{m_folder + "QuorUpd", program, m_folder + "File3.srf",
                                        "/var/tmp/quor updates/File3.srf", m_folder + "File4.srf",
                                        "/var/tmp/quor updates/File4.srf"}));
    // Even with InvokeBrowser=1, the updater is the only launch and web pages are suppressed.
    EXPECT_TRUE(m_client->WebPagesSuppressed());
}

// The resource service keeps an update pending unless the game client answers that it took care of it.
TEST_F(ClientFixture, ARefusedUpdateRequestIsAnsweredWithZero)
{
    TraceCapture trace;
    // Handles -1 and 100 are refused and answered with 0, while 3 is accepted and answered with 1.
    // The single launch therefore has 4 arguments: the updater, the program and one pair of paths.
    m_factory.updateHandles = {-1, 100, 3};
    AdvanceTo(1);
    EXPECT_EQ(Dispatched(), cQuitCode);
    EXPECT_EQ(m_factory.updateAnswers, (std::vector<int16_t>{0, 0, 1}));
    EXPECT_TRUE(trace.Contains("ERROR: GameClient: No updatable resource file for handle -1."));
    EXPECT_TRUE(
        trace.Contains("ERROR: GameClient: No downloaded replacement for resource file File100.srf."));
    ASSERT_EQ(m_launches.size(), 1u);
    EXPECT_EQ(m_launches[0].size(), 4u) << "the program and one pair of paths";
}

TEST_F(ClientFixture, RefusedUpdateRequestsAloneLeaveNothingPending)
{
    // When every request is refused, Dispatched returns 0 rather than quitting, nothing stays
    // pending and nothing is launched.
    m_factory.updateHandles = {-2};
    AdvanceTo(1);
    EXPECT_EQ(Dispatched(), 0);
    EXPECT_EQ(m_factory.updateAnswers, (std::vector<int16_t>{0}));
    EXPECT_FALSE(m_client->Flags().updatePending);
    EXPECT_TRUE(m_launches.empty());
}

TEST_F(ClientFixture, UpdaterThatCannotStartIsAnInternalError)
{
    TraceCapture trace;
    m_factory.updateHandles = {5};
    AdvanceTo(1);
    // The launcher is swapped after state 1 for one that always fails, so starting the updater
    // makes Dispatched return 7.
    xSetLauncher([](const char*, const char* const*, void*) { return false; }, nullptr);
    EXPECT_EQ(Dispatched(), 7);
    EXPECT_TRUE(trace.Contains("GameClient: An error occurred trying to invoke QuorUpd.exe."));
}

TEST_F(ClientFixture, AfterALostRoomPlayWaitsForTheLogonToTheNextRoom)
{
    AdvanceTo(4);
    // At state 4 the introduction is still playing, so the first room's logon alone does not start
    // play.
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0); // the first room accepted the logon
    EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 0) << "the introduction is still playing";
    m_factory.game->m_throwType = ET_Timer;
    m_factory.game->m_throwCode = 24;
    m_factory.game->QueueBack(Event(ET_Timer));
    xMessageBoxQueueAnswer(xIDOK);
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(AnswerStartupChain(), 0);
    ASSERT_EQ(RoomChosenThenClosed(true), 0);
    ASSERT_EQ(IntroductionPlayed(), 0);
    ASSERT_EQ(From(m_factory.ui, ET_IntroductionDone), 0);
    EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 0) << "the new room has not accepted the logon yet";
    // After the rebuild, the introduction has ended but the new room has not accepted the logon.
    // The client stays logging on, which shows the first room's logon does not carry over.
    EXPECT_EQ(m_client->GetState(), eClientLoggingOn);
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 1);
    EXPECT_EQ(m_client->GetState(), eClientPlaying);
}

TEST_F(ClientFixture, ARebuildThatFailsAfterALostConnectionQuits)
{
    TraceCapture trace;
    AdvanceTo(5);
    m_factory.game->m_throwType = ET_Timer;
    m_factory.game->m_throwCode = 15;
    m_factory.game->QueueBack(Event(ET_Timer));
    // With gameServiceFailure set before OK, the rebuild after the lost connection does not
    // succeed: Run returns cQuitCode and the trace shows the Failed to Restart box.
    m_factory.gameServiceFailure = 7;
    xMessageBoxQueueAnswer(xIDOK);
    EXPECT_EQ(Run(), cQuitCode);
    EXPECT_TRUE(trace.Contains("Message box \"Failed to Restart\": Unable to restart game. Exiting."));
}
