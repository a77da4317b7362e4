// The normal start of a session: dispatch file, update, logon, services and screens, the room, the
// introduction and the start of play, with the "either order" pairs in both orders.
#include "ClientFixture.h"
#include "FakeClock.h"
#include "GameClient/Client/ProductChildFactory.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xRand.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
// Wraps the out-parameter form of GetParam so an assertion can compare a parameter with a string
// literal in one expression; the string starts empty before GetParam fills it.
std::string Text(const Event& e, int16_t index)
{
    std::string s;
    e.GetParam(index, s);
    return s;
}

// The two "either order" choices of one run: roomChosenFirst is handed to RoomChosenThenClosed,
// and introductionFirst picks whether the UI's ET_IntroductionDone or the game's
// ET_LogOntoGameRoomDone reaches the client first.
struct Orders
{
    bool roomChosenFirst;
    bool introductionFirst;
};

// Adds a gtest parameter to the fixture so that the one test body below runs once for each Orders
// value in the instantiation at the end.
class StartSequence : public ClientFixture, public ::testing::WithParamInterface<Orders>
{
};
} // namespace

// Each From(child, reply) feeds the client one child's answer, and the Counts after it check what
// the client sent in return, so the steps must keep this order: each request is asserted before
// its reply is given.
TEST_P(StartSequence, ReachesPlayingInEitherOrder)
{
    TraceCapture trace;
    MakeClient();
    // rfind with position 0 only matches at the start, so this checks that the name begins with
    // "GameClient(".
    EXPECT_EQ(m_client->GetName().rfind("GameClient(", 0), 0u);
    EXPECT_EQ(m_client->GetState(), eClientCreated);
    EXPECT_EQ(GetGameClient(), m_client);

    // Start alone only queues work; Run drains the queue, after which the client is starting and
    // has sent exactly one dispatch request.
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(m_client->GetState(), eClientStarting);
    ASSERT_EQ(m_factory.dispatch->Count(ET_GetDispatchInfo), 1);
    Event get = m_factory.dispatch->Received(ET_GetDispatchInfo)[0];
    // The request's parameters are the host, the port as a long (80), the remote file path, the
    // local target inside the test folder, then two identity strings; the host, port and path
    // match the defaults that ConfigFileTest checks for a missing Quor.ini.
    EXPECT_EQ(Text(get, 0), "localhost");
    EXPECT_EQ(get.GetParamType(1), ePTLong);
    EXPECT_EQ(get.GetParam(1), 80);
    EXPECT_EQ(Text(get, 2), "/quorumatic/dispatch/client/Dispatch.ini");
    EXPECT_EQ(Text(get, 3), m_folder + "Dispatch.ini");
    EXPECT_EQ(Text(get, 4), "QRM");
    EXPECT_EQ(Text(get, 5), "1.0.0");

    // The reply carries a pointer to the fixture's own m_dispatch record.
    Event done(ET_GetDispatchInfoDone);
    SetDispatchInfoParam(done, 0, &m_dispatch);
    ASSERT_EQ(From(m_factory.dispatch, done), 0);
    ASSERT_EQ(m_factory.fileUpdate->Count(ET_Startup), 1);
    // The update service gets the client's own copy of the record.
    Event updateStart = m_factory.fileUpdate->Received(ET_Startup)[0];
    // These are address comparisons: the update service is handed the client's member, not the
    // fixture's record, and the web server name shows that its content came across.
    EXPECT_EQ(GetDispatchInfoParam(updateStart, 0), &m_client->GetDispatchInfo());
    EXPECT_EQ(m_client->GetDispatchInfo().m_webServerName, "web.example");

    // Continuing after the file update builds the show: the trace line, the six children created
    // by the factory, the progress dialog closed, and the UI given a 640 by 480 area at the
    // origin.
    ASSERT_EQ(From(m_factory.fileUpdate, ET_FileUpdateContinue), 0);
    EXPECT_TRUE(trace.Contains("**** GameClient: Play game. ****"));
    for (ChildDouble* child : {m_factory.playerDB, m_factory.game, m_factory.sound, m_factory.keyboard,
                               m_factory.mouse, m_factory.ui})
        EXPECT_NE(child, nullptr);
    EXPECT_EQ(m_factory.progress, nullptr) << "the progress dialog closes once the show is built";
    EXPECT_EQ(m_factory.uiBounds, (HandlerRect{0, 0, 640, 480}));
    // Logon starts only once the show is built, with the same dispatch record, the identity code,
    // an installer origin, the version formatted from the settings, and a one-letter code.
    ASSERT_EQ(m_factory.logon->Count(ET_Startup), 1);
    Event logonStart = m_factory.logon->Received(ET_Startup)[0];
    EXPECT_EQ(GetDispatchInfoParam(logonStart, 0), &m_client->GetDispatchInfo());
    EXPECT_EQ(Text(logonStart, 1), "QRM");
    EXPECT_EQ(Text(logonStart, 2), "error"); // no installer origin in this registry
    EXPECT_EQ(Text(logonStart, 3), m_client->Settings().Identity().Version().Format());
    EXPECT_EQ(Text(logonStart, 4), "W");

    // Before any logon reply the credentials are the "-undefined-" placeholder, the same value
    // ConfigFileTest finds as the default user name.
    EXPECT_STREQ(m_client->GetUserName(), "-undefined-") << "no account validated yet";
    EXPECT_STREQ(m_client->GetPassword(), "-undefined-");
    // LoggedOn answers the logon service; the client then takes the name, password and both
    // serials from that reply, shuts the logon service down once, loads language filter 1000 and
    // starts the game service.
    ASSERT_EQ(LoggedOn(), 0);
    EXPECT_EQ(m_client->GetState(), eClientValidated);
    EXPECT_STREQ(m_client->GetUserName(), "alice");
    EXPECT_STREQ(m_client->GetPassword(), "secret");
    EXPECT_EQ(m_client->GetUserSerial(), 77u);
    EXPECT_EQ(m_client->GetSessionSerial(), 99u);
    EXPECT_EQ(m_factory.logon->Count(ET_Shutdown), 1);
    EXPECT_EQ(m_factory.Calls("LoadLanguageFilter 1000"), 1);
    EXPECT_EQ(m_factory.game->Count(ET_Startup), 1);
    EXPECT_EQ(m_factory.playerDB->Count(ET_Startup), 0) << "the player database waits for the game service";

    // Start-up is a chain: the game's done starts the player database, its done starts the UI, and
    // the UI's done moves the client to choosing and sends the room chooser the dispatch record.
    // Each Count of zero shows a service is not started early.
    ASSERT_EQ(From(m_factory.game, ET_StartupDone), 0);
    EXPECT_EQ(m_factory.playerDB->Count(ET_Startup), 1);
    EXPECT_EQ(m_factory.ui->Count(ET_Startup), 0);
    ASSERT_EQ(From(m_factory.playerDB, ET_StartupDone), 0);
    EXPECT_EQ(m_factory.ui->Count(ET_Startup), 1);
    ASSERT_EQ(From(m_factory.ui, ET_StartupDone), 0);
    EXPECT_EQ(m_client->GetState(), eClientChoosing);
    ASSERT_EQ(m_factory.ui->Count(ET_ChooseGameRoom), 1);
    EXPECT_EQ(GetDispatchInfoParam(m_factory.ui->Received(ET_ChooseGameRoom)[0], 0),
              &m_client->GetDispatchInfo());

    // Either order of room choice and chooser close must leave the client logging on to the chosen
    // room.
    const Orders orders = GetParam();
    ASSERT_EQ(RoomChosenThenClosed(orders.roomChosenFirst), 0);
    EXPECT_EQ(m_client->GetState(), eClientLoggingOn);
    EXPECT_TRUE(trace.Contains("**** GameClient: Logging Onto Game room. ****"));
    ASSERT_EQ(m_factory.game->Count(ET_LogOntoGameRoom), 1);
    Event logOnto = m_factory.game->Received(ET_LogOntoGameRoom)[0];
    // The room goes as one data parameter of GameRoomInfo::cSize bytes; the room name is read as a
    // C string at byte 130, the same offset GotoGameRoomSkipsLogonChooserAndIntroduction reads.
    ASSERT_EQ(logOnto.GetParamType(0), ePTData);
    ASSERT_EQ(logOnto.GetParamLength(0), GameRoomInfo::cSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(logOnto.GetParam(0)) + 130, "Word Cellar");
    // Instructions are requested as logging on begins, before any ad is ready.
    EXPECT_EQ(m_factory.ui->Count(ET_PlayInstructions), 1);

    // A ready sponsor ad from the update service lets the UI allow skipping the instructions.
    Event ad(ET_SponsorAdFileReady);
    ad.SetParam(0, "sponsor1.mp3");
    ad.SetParam(1, "Brought to you by our sponsor");
    ASSERT_EQ(From(m_factory.fileUpdate, ad), 0);
    EXPECT_EQ(m_factory.ui->Count(ET_InstructionsAllowSkip), 1);
    // Once the introduction helper runs, the UI has had one request each for the ad, the jingle
    // and the introduction.
    ASSERT_EQ(IntroductionPlayed(), 0);
    ASSERT_EQ(m_factory.ui->Count(ET_PlaySponsorAd), 1);
    Event play = m_factory.ui->Received(ET_PlaySponsorAd)[0];
    // The ad path is the ad folder, m_folder + "Ads", joined with the name from the update
    // service.
    EXPECT_EQ(Text(play, 0), m_folder + "Ads/sponsor1.mp3");
    EXPECT_EQ(Text(play, 1), "Brought to you by our sponsor");
    EXPECT_EQ(m_factory.ui->Count(ET_PlayJovium), 1);
    EXPECT_EQ(m_factory.ui->Count(ET_PlayIntroduction), 1);

    // Play needs both the UI's introduction done and the game's log-on done; whichever comes first
    // must not start play, only the second does.
    if (orders.introductionFirst)
    {
        ASSERT_EQ(From(m_factory.ui, ET_IntroductionDone), 0);
        EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 0);
        ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    }
    else
    {
        ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
        EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 0);
        ASSERT_EQ(From(m_factory.ui, ET_IntroductionDone), 0);
    }
    // Exactly one start request, in whichever order the two replies came.
    EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 1);
    EXPECT_EQ(m_client->GetState(), eClientPlaying);
    EXPECT_TRUE(trace.Contains("**** GameClient: Start Playing. ****"));
}

// All four combinations of the two booleans.
INSTANTIATE_TEST_SUITE_P(Orders, StartSequence,
                         ::testing::Values(Orders{true, true}, Orders{true, false}, Orders{false, true},
                                           Orders{false, false}));

// Making the client, without Start, writes the banner, registers the resource files and creates
// the dispatch, logon and update children, each factory log entry ending with the user agent; the
// show children wait for play.
TEST_F(ClientFixture, InitialisationWritesTheBannerAndMakesTheChildrenWithTheUserAgent)
{
    TraceCapture trace;
    MakeClient();
    // Only the prefix is checked; ClientSettingsTest shows the full agent is "QRM/1.1".
    EXPECT_TRUE(trace.Contains("   User-Agent:   QRM/"));
    EXPECT_EQ(m_factory.Calls("RegisterResourceFiles"), 1);
    std::string agent = m_client->Settings().Identity().UserAgent();
    EXPECT_EQ(m_factory.Calls("Create dispatch " + agent), 1);
    EXPECT_EQ(m_factory.Calls("Create logon " + agent), 1);
    EXPECT_EQ(m_factory.Calls("Create fileUpdate " + agent), 1);
    EXPECT_EQ(m_factory.game, nullptr) << "the show is built only when play begins";
}

TEST_F(ClientFixture, ProgressDialogFollowsTheStartAndClosesBeforeLogon)
{
    TraceCapture trace;
    MakeClient();
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    ASSERT_NE(m_factory.progress, nullptr);
    // Dispatched answers the dispatch request and runs the start-up on to where the show is built.
    ASSERT_EQ(Dispatched(), 0);
    std::vector<std::string> expected = {"Progress title Starting Game",
                                         "Progress text Loading resources...",
                                         "LoadResourceFiles",
                                         "Progress text Initializing...",
                                         "Progress reset",
                                         "Cancel off",
                                         "Progress seconds 20",
                                         "Create playerDB",
                                         "Create game",
                                         "Create sound",
                                         "Create keyboard",
                                         "Create mouse",
                                         "Create background",
                                         "Create ui",
                                         "Progress close"};
    // The log is compared from the first progress title to its end, so no other entry may come
    // between these or after them, and the children are created in exactly this order.
    auto first = std::find(m_factory.log.begin(), m_factory.log.end(), expected[0]);
    ASSERT_NE(first, m_factory.log.end());
    EXPECT_EQ(std::vector<std::string>(first, m_factory.log.end()), expected);
    // The background is given the client's own bounds, not the UI's 640 by 480 area.
    EXPECT_EQ(m_factory.backgroundBounds, m_client->GetBounds());
    EXPECT_TRUE(trace.Contains("GameClient: Progress Dialog shutdown done."));
}

// The background master goes after the screens that hold its slaves and before the sound master its
// music sequences play through.
TEST_F(ClientFixture, TearingDownTheShowDeletesItsChildrenInReverseOfBuilding)
{
    // Stage 5 is the show built and playing. The queued ET_Timer makes the game double throw code
    // 15, which the file comments call a lost connection, and the queued OK answers the client's
    // prompt, so Run tears the show down and builds it again.
    AdvanceTo(5);
    ASSERT_TRUE(m_factory.deletions.empty());
    m_factory.game->m_throwType = ET_Timer;
    m_factory.game->m_throwCode = 15;
    m_factory.game->QueueBack(Event(ET_Timer));
    xMessageBoxQueueAnswer(xIDOK);
    ASSERT_EQ(Run(), 0);
    // Building goes playerDB, game, sound, keyboard, mouse, background, ui (as logged in the
    // progress test), so deletion is the exact reverse, from UIDouble back to PlayerDBDouble.
    const std::vector<std::string> expected = {"UIDouble",       "BackgroundDouble", "MouseDouble",
                                               "KeyboardDouble", "SoundDouble",      "GameDouble",
                                               "PlayerDBDouble"};
    EXPECT_EQ(m_factory.deletions, expected);
    // The teardown is followed by a rebuild, so the factory holds a background again.
    EXPECT_NE(m_factory.background, nullptr) << "built again";
}

TEST_F(ClientFixture, GotoGameRoomSkipsLogonChooserAndIntroduction)
{
    // GotoGameRoom takes the room and credentials from the [GameRoom] section, and NoSoundSupport
    // makes the sound child silent.
    WriteConfig("[Client]\nInvokeBrowser=0\nGotoGameRoom=1\nNoSoundSupport=1\n"
                "[GameRoom]\nUserName=bob\nPassword=pw\nGameRoomName=Quiet Room\nServerName=irc.example\n"
                "ServerPort=6667\nChannelName=quiet\nZireZirNickname=ZireZir\n");
    MakeClient();
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(Dispatched(), 0);
    // On this path no logon service is started; the client is validated straight from the
    // configured user name.
    EXPECT_EQ(m_factory.logon->Count(ET_Startup), 0);
    EXPECT_EQ(m_factory.Calls("Create sound silent"), 1);
    EXPECT_STREQ(m_client->GetUserName(), "bob");
    EXPECT_EQ(m_client->GetState(), eClientValidated);
    // After the start-up chain no room chooser is asked for: the client goes straight to logging
    // on with the configured room.
    ASSERT_EQ(AnswerStartupChain(), 0);
    EXPECT_EQ(m_factory.ui->Count(ET_ChooseGameRoom), 0);
    EXPECT_EQ(m_client->GetState(), eClientLoggingOn);
    ASSERT_EQ(m_factory.game->Count(ET_LogOntoGameRoom), 1);
    Event logOnto = m_factory.game->Received(ET_LogOntoGameRoom)[0];
    // The record is read as raw bytes: the server name at 0, a 16-bit port at 64, the room name at
    // 130, the channel at 258, the nickname at 386 and a 16-bit field at 450 that is expected to
    // be 1. memcpy reads the 16-bit values whatever their alignment.
    const auto* record = reinterpret_cast<const uint8_t*>(logOnto.GetParam(0));
    uint16_t port = 0;
    uint16_t clean = 0;
    std::memcpy(&port, record + 64, 2);
    std::memcpy(&clean, record + 450, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(record), "irc.example");
    EXPECT_EQ(port, 6667);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 130), "Quiet Room");
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 258), "quiet");
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 386), "ZireZir");
    EXPECT_EQ(clean, 1);
    ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
    // No instructions or introduction here: play starts as soon as the game confirms the log-on.
    EXPECT_EQ(m_factory.ui->Count(ET_PlayInstructions), 0);
    EXPECT_EQ(m_factory.game->Count(ET_StartPlaying), 1);
    EXPECT_EQ(m_client->GetState(), eClientPlaying);
}

// Stage 4 is before play. Each name climbs out with "..", holds a separator or a colon, is empty,
// or holds a control byte; every one leaves the ad file empty.
TEST_F(ClientFixture, SponsorAdNameFromTheServerStaysInTheAdFolder)
{
    TraceCapture trace;
    AdvanceTo(4);
    const char* names[] = {"../../etc/passwd", "sub/ad.mp3", "..", "", "..:x", "ad:sub", "a\x01.srf"};
    for (const char* name : names)
    {
        Event ad(ET_SponsorAdFileReady);
        ad.SetParam(0, name);
        ad.SetParam(1, "text");
        ASSERT_EQ(From(m_factory.fileUpdate, ad), 0);
        EXPECT_EQ(m_client->GetSponsorAdFile(), "") << name;
    }
    // Only these two refusals are checked in the trace.
    EXPECT_TRUE(trace.Contains("ERROR: GameClient: Sponsor ad file name refused: \"../../etc/passwd\"."));
    EXPECT_TRUE(trace.Contains("ERROR: GameClient: Sponsor ad file name refused: \"..:x\"."));
    // Refused names still let the UI skip instructions, once per name: 7 in all.
    EXPECT_EQ(m_factory.ui->Count(ET_InstructionsAllowSkip), static_cast<int>(std::size(names)));
}

// List events from the game go on to the update service, and chat events go to the UI with their
// text unchanged.
TEST_F(ClientFixture, EventsForOtherChildrenAreForwarded)
{
    AdvanceTo(5);
    for (uint32_t type : {ET_QuorSponsorAd, ET_QuorListStart, ET_QuorListItem, ET_QuorListEnd})
    {
        ASSERT_EQ(From(m_factory.game, type), 0);
        EXPECT_EQ(m_factory.fileUpdate->Count(type), 1);
    }
    for (uint32_t type : {ET_ChatMessageIn, ET_ChatMessageOut, ET_ChatCommand})
    {
        Event chat(type);
        chat.SetParam(0, "hello");
        ASSERT_EQ(From(m_factory.game, chat), 0);
        ASSERT_EQ(m_factory.ui->Count(type), 1);
        EXPECT_EQ(Text(m_factory.ui->Received(type)[0], 0), "hello");
    }
}

// At stage 1 no account is validated, so Break sends nothing to the UI; after LoggedOn a Break
// sends the control panel request at once, with no Run needed.
TEST_F(ClientFixture, EscapeOpensTheControlPanelOnlyOnceTheAccountIsValidated)
{
    AdvanceTo(1);
    m_client->Break();
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(Dispatched(), 0);
    EXPECT_EQ(m_factory.ui->Count(ET_ControlPanelStartup), 0);
    ASSERT_EQ(LoggedOn(), 0);
    m_client->Break();
    EXPECT_EQ(m_factory.ui->Count(ET_ControlPanelStartup), 1);
}

// Unlocking is done before logon (one call) and ignored after it, so the count stays at 1.
TEST_F(ClientFixture, ResourceUnlockRequestsAreHonouredOnlyOutsideTheSession)
{
    AdvanceTo(1);
    Event unlock(ET_ResourceUnlockRequest);
    unlock.SetParam(0, static_cast<int32_t>(12));
    ASSERT_EQ(From(m_factory.resources, unlock), 0);
    EXPECT_EQ(m_factory.Calls("UnlockResource 12"), 1);
    ASSERT_EQ(Dispatched(), 0);
    ASSERT_EQ(LoggedOn(), 0);
    ASSERT_EQ(From(m_factory.resources, unlock), 0);
    EXPECT_EQ(m_factory.Calls("UnlockResource 12"), 1);
}

// The tick count is about 0 at every start-up: it must not decide the numbers a run draws.
TEST_F(ClientFixture, EachStartDrawsItsOwnRandomNumbers)
{
    // The fake clock holds the tick count at 0 for both clients, so two runs that differ only in
    // real time must still draw different 20-number sequences.
    FakeClock clock(0);
    auto drawsOfANewClient = [this] {
        MakeClient();
        std::vector<uint32_t> draws;
        for (int i = 0; i < 20; ++i)
            draws.push_back(xRand(1000000));
        delete m_client;
        m_client = nullptr;
        return draws;
    };
    std::vector<uint32_t> first = drawsOfANewClient();
    // The short wait separates the two starts in real time while the fake tick count stays at 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(drawsOfANewClient(), first);
}

// With no fixture no client exists: the accessor returns null and raises exactly one assertion
// failure naming the failed check.
TEST(GameClientAccessor, ReportsWhenThereIsNoGameClient)
{
    TraceCapture trace;
    long before = xAssertFailureCount();
    EXPECT_EQ(GetGameClient(), nullptr);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("pGame != NULL is NOT TRUE"));
}

// The configuration is written as Quor.ini so the program's own factory function can build a
// client; xProtected returns 0 when no exception escapes. One Start and one Idle must reach the
// real dispatch client's request.
TEST_F(ClientFixture, TheProgramsApplicationIsTheGameClientAndAsksForTheDispatchFile)
{
    std::ofstream(m_folder + "Quor.ini") << m_config;
    TraceCapture trace;
    xApplication* app = nullptr;
    ASSERT_EQ(xProtected([&] { app = xCreateApplication(); }), 0);
    auto* client = dynamic_cast<GameClient*>(app);
    ASSERT_NE(client, nullptr);
    client->Start();
    client->Idle();
    EXPECT_FALSE(trace.Contains("GameClient: This build has no dispatch client yet."));
    EXPECT_TRUE(trace.Contains("DispatchClient: Get dispatch info file."));
    delete app;
}
