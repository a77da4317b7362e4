// The logon client against quorweb as a real process (and the scripted peer for broken servers): register
// through the wizard, log on, a wrong password, a name on the word list corrected through the change
// request, silence ended by the small box, the server's spelling of the name, and no password in the trace.
#include "GameClient/Logon/LogonClient.h"
#include "FakeClock.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Logon/CorrectionDialog.h"
#include "GameClient/Logon/LogonDialog.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include "GameClient/Logon/MembershipWizard.h"
#include "GameClient/Logon/SavedPlayers.h"
#include "GameClient/Logon/SmallProgressBox.h"
#include "HttpPeer.h"
#include "LoopStep.h"
#include "QuorWebProcess.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xSockLookup.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xRand.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xUnzip.h"
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
// Gives the client fixed online settings. The path getters point at folders that do not exist, and
// the two setters drop their values. `config` is public so a test can change it before
// `StartLogon`, as the no-validation test does.
class TestData : public OnlineDataProvider
{
public:
    const ClientConfig& GetOnlineConfig() const override { return config; }
    VersionNumber GetProgramVersion() const override { return VersionNumber(1, 1, 0, 106); }
    const char* GetProgramFilePath() const override { return "/nonexistent/Quorumatic"; }
    const char* GetAdFolderPath() const override { return "/nonexistent/Ads/"; }
    void SetAdServerFolder(const char*) override {}
    void SetAdExpirationDays(int32_t) override {}
    // Handed out by reference from `GetOnlineConfig`, so a change made to it before the client is
    // created is what the client reads.
    ClientConfig config;
};

// Stands in for the client's parent. It records every event type it receives, in arrival order,
// and keeps the values of the last `ET_LogonSuccess`; tests poll `Got` inside `Run` to learn when
// the client has finished a step.
class Parent : public EventHandler
{
public:
    Parent() : EventHandler(nullptr) {}
    int16_t Handle(Event& event) override
    {
        // Recorded before the type check, so `Got` works for every event type and not only for a
        // successful logon.
        types.push_back(event.GetType());
        if (event.GetType() == ET_LogonSuccess)
        {
            // Parameters 0 and 1 are read as strings and 2 and 3 as numbers narrowed to 32 bits; a
            // second success event overwrites the first one's values.
            event.GetParam(0, name);
            event.GetParam(1, password);
            playerId = static_cast<uint32_t>(event.GetParam(2));
            sessionId = static_cast<uint32_t>(event.GetParam(3));
        }
        return 1;
    }
    // A linear search over everything recorded. Nothing here ever removes an entry, so a type
    // stays seen until a test clears `types`, as the looping tests do between cases.
    bool Got(uint32_t type) const { return std::find(types.begin(), types.end(), type) != types.end(); }
    std::vector<uint32_t> types;
    std::string name, password;
    uint32_t playerId = 0, sessionId = 0;
};

// Real elapsed time from the steady clock, kept apart from `m_clock`, so advancing the fake clock
// never shortens `Run`'s ten-second watchdog.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Copies a dialog item's text into a 128-byte buffer, passing its size to `GetItemText` as the
// bound.
std::string Text(const xDialog& d, int id)
{
    char buffer[128];
    d.GetItemText(id, buffer, sizeof buffer);
    return buffer;
}
} // namespace

class LogonClientTest : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary folder, and `XDG_CONFIG_HOME` points into it, so whatever
    // the client keeps under the config home starts empty and is removed in `TearDown`.
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-logon-XXXXXX";
        // `mkdtemp` rewrites the `XXXXXX` in place, which is why the pattern is a writable array
        // and not a string literal.
        m_folder = mkdtemp(pattern);
        const char* home = std::getenv("XDG_CONFIG_HOME");
        // Both the old value and whether it was set at all are kept, because `TearDown` must tell
        // an empty variable from an unset one when restoring it.
        m_savedHome = home ? home : "";
        m_hadHome = home != nullptr;
        setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        // Platform layers start in this order: files, lookup, sockets, socket queue, unzip.
        // `TearDown` cleans them up in the reverse order.
        xFileStartup(100);
        xPlatLookupSetFilesOnly(true);
        xSockStartupInfo info{};
        xSockStartup(nullptr, 0x0101, &info, 12);
        xSockQStartup(16, nullptr, 60000, 0);
        xUnzipStartup();
        xMessageBoxClearAnswers();
        // These paths travel to the client inside `m_dispatch` with the start-up event; the
        // register path is the same one the tests post to the server directly.
        m_dispatch.m_registerCGI = "/accounts/register";
        m_dispatch.m_validateCGI = "/accounts/validate";
        m_dispatch.m_changeCGI = "/accounts/change";
    }
    void TearDown() override
    {
        // The client is deleted first, then the server process is stopped, then the platform
        // layers are shut down.
        delete m_client;
        m_server.reset();
        xUnzipCleanup();
        xSockQCleanup();
        xSockCleanup();
        xFileCleanup();
        if (m_hadHome)
            setenv("XDG_CONFIG_HOME", m_savedHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(m_folder);
    }
    // Each call replaces any earlier server, but the accounts folder under `m_folder` stays the
    // same, so a restarted server still holds accounts registered before the restart; the
    // word-list test depends on this.
    QuorWebProcess& StartServer(const std::vector<std::string>& arguments = {})
    {
        m_server = std::make_unique<QuorWebProcess>(QUORWEB_PATH, m_folder + "/accounts");
        m_server->AddArguments(arguments);
        // `EXPECT` rather than `ASSERT`, because a gtest fatal assertion cannot be used in a
        // function that returns a value; a failed start is reported with the server's error text.
        EXPECT_TRUE(m_server->Start()) << m_server->Error();
        return *m_server;
    }
    // Starts the logon client against the given registration server.
    void StartLogon(uint16_t port)
    {
        // A single registration server on the loopback address, at the port the caller's server or
        // scripted peer listens on.
        m_dispatch.m_registrationServerCount = 1;
        m_dispatch.m_registrationServers[0].m_hostName = "127.0.0.1";
        m_dispatch.m_registrationServers[0].m_port = port;
        m_client = new LogonClient(&m_parent, m_data);
        m_client->Init("QRM/1.1");
        Event startup(ET_Startup);
        SetDispatchInfoParam(startup, 0, &m_dispatch);
        startup.SetParam(1, "QRM");
        startup.SetParam(2, "");
        startup.SetParam(3, "1.1.0.106");
        startup.SetParam(4, "W");
        m_parent.PostTo(m_client, startup);
        // Waiting for either event lets a refused start-up end the loop at once instead of running
        // to the watchdog. The assert that follows only returns from this helper, so the calling
        // test carries on.
        Run([&] { return m_parent.Got(ET_StartupDone) || m_parent.Got(ET_LogonFailed); });
        ASSERT_TRUE(m_parent.Got(ET_StartupDone));
    }
    LogonModule& Module() { return *m_client->Module(); }
    LogonDialog& Dialog() { return *Module().GetLogonDialog(); }
    // Steps the loop until done (or the watchdog); advanceMs moves the fake clock each step.
    bool Run(const std::function<bool()>& done, HttpPeer* peer = nullptr, uint32_t advanceMs = 0)
    {
        // Ten seconds of real time. Example: with `advanceMs` 250, thirty fake seconds pass in 120
        // steps, far inside that limit.
        long end = NowMs() + 10000;
        while (!done())
        {
            if (NowMs() > end)
                return false;
            // The scripted peer is stepped in the same loop before each client step, so it gets
            // its turn to accept and answer between client steps.
            if (peer)
                peer->Step();
            m_clock.Advance(advanceMs);
            LoopStep(m_parent, 1);
        }
        return true;
    }
    bool RequestDone()
    {
        // A request counts as finished once the small progress box has closed. The result is false
        // only if the box is still open when the watchdog runs out.
        return Run([&] { return !Module().GetProgressBox()->IsOpen(); });
    }
    void LogOn(const std::string& name, const std::string& password)
    {
        // The user name goes in through `Type` and the password through `SetItemText`. The reply
        // only comes as the loop runs, so callers follow this with `RequestDone` or `Run`.
        Dialog().Type(cIdUserName, name.c_str());
        Dialog().SetItemText(cIdPassword, password.c_str());
        Dialog().Press(cIdEnter);
    }

    FakeClock m_clock;
    TraceCapture m_trace;
    TestData m_data;
    Parent m_parent;
    DispatchInfo m_dispatch;
    // Owned and deleted in `TearDown`, and also before each rebuild in the looping tests; null
    // until a client is created.
    LogonClient* m_client = nullptr;
    std::unique_ptr<QuorWebProcess> m_server;
    std::string m_folder;
    std::string m_savedHome;
    bool m_hadHome = false;
};

TEST_F(LogonClientTest, RegisterThroughTheWizardThenLogOnWithQuorwebsIds)
{
    StartLogon(StartServer().Port());
    Dialog().Press(cIdNewMember);
    MembershipWizard& wizard = *Module().GetWizard();
    ASSERT_TRUE(wizard.IsOpen());
    EXPECT_FALSE(Dialog().IsVisible()) << "the logon dialog hides behind the wizard";
    EXPECT_EQ(wizard.Page(), 1);
    EXPECT_EQ(wizard.GetFocus(), cIdUserName);
    // "Al" is shorter than the 3-character minimum named in the traced message, so the page does
    // not change.
    wizard.SetItemText(cIdUserName, "Al");
    wizard.Press(cIdWizardNext);
    EXPECT_EQ(wizard.Page(), 1) << "a failed check keeps the page";
    EXPECT_EQ(wizard.GetFocus(), cIdUserName);
    EXPECT_TRUE(m_trace.Contains("User Name\nThis field is required,\nand must be 3 - 12"));
    wizard.SetItemText(cIdUserName, "Alice");
    wizard.SetItemText(cIdPassword, "s3cret pw");
    wizard.SetItemText(cIdVerifyPassword, "s3cret pw");
    wizard.SetItemText(cIdRealName, "Alice Liddell");
    wizard.SetItemText(cIdEmail, "alice@example.org");
    wizard.SetItemText(cIdPostalCode, "12345");
    wizard.Choose(cIdSex, 2);
    wizard.Press(cIdWizardNext);
    EXPECT_EQ(wizard.Page(), 1);
    EXPECT_TRUE(m_trace.Contains("Age is a required field."));
    EXPECT_EQ(wizard.GetFocus(), cIdAge);
    // Age is left unchosen until here so that the second Next fails on age alone.
    wizard.Choose(cIdAge, 4);
    wizard.Press(cIdWizardNext);
    ASSERT_EQ(wizard.Page(), 2);
    wizard.Choose(cIdIncome, 3);
    wizard.Press(cIdWork);
    wizard.Press(cIdWizardFinish);
    EXPECT_FALSE(wizard.IsOpen());
    ASSERT_TRUE(RequestDone());
    EXPECT_TRUE(m_trace.Contains("Thank you for registering for Jovium.\nHave fun!"));
    EXPECT_TRUE(Dialog().IsVisible());
    EXPECT_EQ(Dialog().GetFocus(), cIdEnter);
    EXPECT_STREQ(Dialog().GetItemAt(cIdUserName, 0), "Alice") << "top of the list";
    EXPECT_EQ(Text(Dialog(), cIdPassword), "s3cret pw");

    // With Save Password checked, a successful logon stores the player; `Load` below finds exactly
    // one entry, under the server's spelling.
    Dialog().SetCheck(cIdSavePassword, true);
    Dialog().Type(cIdUserName, "ALICE");
    Dialog().SetItemText(cIdPassword, " s3cret pw");
    Dialog().Press(cIdEnter);
    ASSERT_TRUE(Run([&] { return m_parent.Got(ET_LogonSuccess) || m_parent.Got(ET_LogonFailed); }));
    ASSERT_TRUE(m_parent.Got(ET_LogonSuccess));
    EXPECT_EQ(m_parent.name, "Alice") << "the server's spelling";
    EXPECT_EQ(m_parent.password, "s3cret pw") << "leading white space removed";
    // Both this test and the word-list test expect 1000001 for the only account in a fresh
    // accounts folder.
    EXPECT_EQ(m_parent.playerId, 1000001u);
    EXPECT_NE(m_parent.sessionId, 0u);
    std::vector<SavedPlayer> players = SavedPlayers::Load();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0].name, "Alice");
    EXPECT_EQ(players[0].password, "s3cret pw");
    // Every traced line is searched for the password; the next check shows the field was traced,
    // masked.
    for (const std::string& line : m_trace.Lines())
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    EXPECT_TRUE(m_trace.Contains("    password =    ********"));
}

TEST_F(LogonClientTest, WrongPasswordEmptiesTheFieldAndStaysUp)
{
    StartServer();
    // The account is registered by posting to the server directly. The logon then types "bobby" in
    // lower case, so the name match ignores case, as the "ALICE" logon also shows.
    ASSERT_EQ(m_server->Post("/accounts/register", "Email=b@x.org&Name=Bobby&Password=right"), "Result=0");
    StartLogon(m_server->Port());
    LogOn("bobby", "wrong");
    ASSERT_TRUE(RequestDone());
    EXPECT_TRUE(m_trace.Contains("The User Name or Password is incorrect.\nPlease try again."));
    EXPECT_EQ(Text(Dialog(), cIdPassword), "");
    EXPECT_EQ(Dialog().GetFocus(), cIdPassword);
    EXPECT_TRUE(Dialog().IsVisible());
    // A wrong password is handled inside the dialog; nothing reaches the parent.
    EXPECT_FALSE(m_parent.Got(ET_LogonFailed));
    LogOn("nobody", "whatever");
    ASSERT_TRUE(RequestDone());
    EXPECT_TRUE(m_trace.Contains("User Name not found."));
}

TEST_F(LogonClientTest, NameOnTheWordListIsCorrectedAndTheSavedPlayerRenamed)
{
    StartServer();
    ASSERT_EQ(m_server->Post("/accounts/register", "Email=m@x.org&Name=Malice&Password=secret"), "Result=0");
    m_server->Stop();
    // "Malice" contains "alic", so once restarted with this list the server rejects the saved name
    // when it is validated.
    std::ofstream(m_folder + "/words") << "alic\n";
    StartServer({"--words", m_folder + "/words"});
    // Saved before the client starts, so the dialog opens already filled with this name and
    // password.
    SavedPlayers::Save("Malice", "secret", true, 100);
    StartLogon(m_server->Port());
    EXPECT_EQ(Text(Dialog(), cIdUserName), "Malice");
    EXPECT_EQ(Text(Dialog(), cIdPassword), "secret");
    Dialog().Press(cIdEnter);
    ASSERT_TRUE(RequestDone());
    CorrectionDialog& correction = *Module().GetCorrection();
    ASSERT_TRUE(correction.IsOpen());
    // `CorrectionState` reads 8 while the correction dialog asks for a new name and -1 once the
    // change has gone through.
    EXPECT_EQ(Module().CorrectionState(), 8);
    EXPECT_EQ(Text(correction, cIdCorrectionLine2), "matches a word on our profanity list.");
    correction.SetItemText(cIdCorrectionEdit, "Kindly");
    correction.Press(cIdCorrectionOK);
    ASSERT_TRUE(RequestDone());
    EXPECT_EQ(Module().CorrectionState(), -1);
    EXPECT_TRUE(Dialog().IsVisible());
    EXPECT_STREQ(Dialog().GetItemAt(cIdUserName, 0), "Kindly");
    std::vector<SavedPlayer> players = SavedPlayers::Load();
    // One entry, not two: the saved player is renamed rather than added again.
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0].name, "Kindly");
    Dialog().Press(cIdEnter);
    ASSERT_TRUE(Run([&] { return m_parent.Got(ET_LogonSuccess) || m_parent.Got(ET_LogonFailed); }));
    EXPECT_EQ(m_parent.name, "Kindly");
    EXPECT_EQ(m_parent.playerId, 1000001u);
    // The saved password went through validate and change, and must show up in neither request's
    // trace.
    for (const std::string& line : m_trace.Lines())
        EXPECT_EQ(line.find("secret"), std::string::npos)
            << "no password after validate and change: " << line;
}

TEST_F(LogonClientTest, SilenceEndsWithTheErrorBoxAfter30Ticks)
{
    // No answer is queued on the peer, so the logon request never gets a reply.
    HttpPeer peer;
    StartLogon(peer.Port());
    LogOn("Silent", "secret");
    ASSERT_TRUE(Module().GetProgressBox()->IsOpen());
    // Each step moves the fake clock 250 ms, so the box's thirty seconds pass in 120 steps.
    ASSERT_TRUE(Run([&] { return m_parent.Got(ET_LogonFailed); }, &peer, 250));
    EXPECT_TRUE(m_trace.Contains("ProgressDlgProc timed out"));
    EXPECT_TRUE(m_trace.Contains("Message box \"Error\": We are unable to contact the server data base"));
    EXPECT_FALSE(m_trace.Contains("timed out waiting for a server response"))
        << "the box's 30 s come before the client's own 60 s";
}

TEST_F(LogonClientTest, ScriptedAnswersLeadToTheirSteps)
{
    struct Case
    {
        const char* name;
        std::string answer;
        const char* trace;
        uint32_t event; // 0: none
    };
    // Four replies and what each leads to. An over-long name still logs on, with an attention
    // message. A reply without ids is reported as unprocessable. An answer of 1025 bytes is
    // reported as a failure to contact. Result=10 is a ban.
    const Case cases[] = {
        {"300-character name",
         "Result=0&PlayerNameOriginal=" + std::string(300, 'A') + "&PlayerId=5&SessionId=6",
         "Attention: The server's spelling", ET_LogonSuccess},
        {"no ids", "Result=0&Detail=0", "We are unable to process the response from the server.",
         ET_LogonFailed},
        {"1025 bytes", std::string(1025, 'x'), "We are unable to contact the server at this time.",
         ET_LogonFailed},
        {"banned", "Result=10", "This user has been BANNED.", ET_LogonFailed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpPeer peer;
        peer.Add(HttpPeer::Ok(c.answer));
        // Rebuilding the client, and clearing the recorded types and the trace, lets `Got` and
        // `Contains` see only this case's events and lines.
        delete m_client;
        m_client = nullptr;
        m_parent.types.clear();
        m_trace.Clear();
        StartLogon(peer.Port());
        LogOn("Typed", "secret");
        ASSERT_TRUE(Run([&] { return m_parent.Got(c.event); }, &peer));
        EXPECT_TRUE(m_trace.Contains(c.trace));
        // Even when the server sends a 300-character spelling, the parent receives the name as
        // typed.
        if (c.event == ET_LogonSuccess)
        {
            EXPECT_EQ(m_parent.name, "Typed");
        }
    }
}

TEST_F(LogonClientTest, RegisterAnswerOfBadIncomeReopensTheWizardOnPage2)
{
    HttpPeer peer;
    peer.Add(HttpPeer::Ok("Result=14&Detail=17"));
    StartLogon(peer.Port());
    // Filling the registration record before opening the wizard supplies the user name, so only
    // the remaining fields are typed in.
    RegistrationRecord& r = Module().EditRegistration();
    r.m_userName = "Carol";
    Dialog().Press(cIdNewMember);
    MembershipWizard& wizard = *Module().GetWizard();
    wizard.SetItemText(cIdPassword, "secret");
    wizard.SetItemText(cIdVerifyPassword, "secret");
    wizard.SetItemText(cIdRealName, "Carol C");
    wizard.SetItemText(cIdEmail, "c@x.org");
    wizard.SetItemText(cIdPostalCode, "12345");
    wizard.Choose(cIdSex, 1);
    wizard.Choose(cIdAge, 2);
    wizard.Press(cIdWizardNext);
    wizard.Press(cIdWizardFinish);
    // The wizard closes when Finish is pressed; this waits for the peer's reply to reopen it.
    ASSERT_TRUE(Run([&] { return wizard.IsOpen(); }, &peer));
    EXPECT_EQ(wizard.Page(), 2);
    EXPECT_EQ(wizard.GetFocus(), cIdIncome);
    EXPECT_TRUE(
        m_trace.Contains("The server data base cannot process your Income.\nPlease try another value"));
    ASSERT_FALSE(peer.Requests().empty());
    // Country=US appears although no country was chosen, as it does in the keyboard test. The
    // chosen sex and age reach the form as `Gender=M` and `Agerange=7`.
    EXPECT_NE(peer.Requests()[0].find("Name=Carol&Password=secret&Country=US&Zip=12345&Gender=M&Agerange=7"),
              std::string::npos)
        << peer.Requests()[0];
}

TEST_F(LogonClientTest, WithoutValidationTheLogonSucceedsAtOnceWithNumbersFrom999)
{
    // With validation off, the logon must finish without any connection; `Accepts` being 0 checks
    // that.
    m_data.config.m_validateLogon = 0;
    HttpPeer peer;
    StartLogon(peer.Port());
    // The numbers continue the program's own sequence, seeded at start-up: the logon does not seed it again
    // from the tick count, which would give every client started alike the same numbers.
    xRandSeed(77);
    // The expected ids are the first two draws after seeding 77, each between 9990000 and 9999999.
    // Seeding 77 again makes the client draw the same two, player id first.
    const uint32_t player = 9990000u + static_cast<uint32_t>(xRand(10000));
    const uint32_t session = 9990000u + static_cast<uint32_t>(xRand(10000));
    xRandSeed(77);
    LogOn("Offline", "secret");
    ASSERT_TRUE(Run([&] { return m_parent.Got(ET_LogonSuccess); }));
    EXPECT_EQ(m_parent.name, "Offline");
    EXPECT_EQ(m_parent.playerId, player);
    EXPECT_EQ(m_parent.sessionId, session);
    EXPECT_EQ(peer.Accepts(), 0);
}

TEST_F(LogonClientTest, ExitCancelsAndShutdownCloses)
{
    HttpPeer peer;
    StartLogon(peer.Port());
    // Exit ends the logon with `ET_LogonCanceled`; shutdown is posted only after that has arrived.
    Dialog().Press(cIdExit);
    ASSERT_TRUE(Run([&] { return m_parent.Got(ET_LogonCanceled); }));
    m_parent.PostTo(m_client, ET_Shutdown);
    ASSERT_TRUE(Run([&] { return m_parent.Got(ET_ShutdownDone); }));
    EXPECT_TRUE(m_trace.Contains("LogonClient: Shutdown done."));
}

TEST(SavedPlayers, ScrambleIsOneToOneAndReversible)
{
    std::string all;
    // The 95 printable characters from 32 to 126, built in ascending order, so sorting the
    // scrambled string must give this exact string back.
    for (int c = 32; c < 127; ++c)
        all += static_cast<char>(c);
    std::string scrambled = SavedPlayers::Scramble(all);
    EXPECT_EQ(scrambled.size(), all.size());
    EXPECT_NE(scrambled, all);
    std::string sorted = scrambled;
    std::sort(sorted.begin(), sorted.end());
    // Equal after sorting with the same length means each character appears exactly once.
    EXPECT_EQ(sorted, all) << "a permutation of the printable characters";
    EXPECT_EQ(SavedPlayers::Unscramble(scrambled), all);
}

TEST_F(LogonClientTest, FormsAreNeverSentInClearOffTheMachine)
{
    // A documentation address stands for a server off the machine: it is left out before any connection.
    struct Case
    {
        std::vector<std::string> hosts;
        bool started;
    };
    // With only the outside address, start-up never completes. With loopback listed after it,
    // start-up completes on the remaining server, and the refusal message appears in both cases.
    const Case cases[] = {
        {{"192.0.2.9"}, false},
        {{"192.0.2.9", "127.0.0.1"}, true},
    };
    for (const Case& c : cases)
    {
        // Labels each case by its host count, 1 or 2.
        SCOPED_TRACE(c.hosts.size());
        // A capture made inside the loop, so each case checks only the lines traced while it ran.
        TraceCapture trace;
        m_parent.types.clear();
        m_dispatch.m_registrationServerCount = static_cast<int>(c.hosts.size());
        for (size_t i = 0; i < c.hosts.size(); ++i)
        {
            m_dispatch.m_registrationServers[i].m_hostName = c.hosts[i];
            m_dispatch.m_registrationServers[i].m_port = 18080;
        }
        // The start-up event here carries only the dispatch info and the first string parameter,
        // fewer than `StartLogon` sends.
        delete m_client;
        m_client = new LogonClient(&m_parent, m_data);
        m_client->Init("QRM/1.1");
        Event startup(ET_Startup);
        SetDispatchInfoParam(startup, 0, &m_dispatch);
        startup.SetParam(1, "QRM");
        m_parent.PostTo(m_client, startup);
        ASSERT_TRUE(Run([&] { return m_parent.Got(ET_StartupDone) || m_parent.Got(ET_LogonFailed); }));
        EXPECT_EQ(m_parent.Got(ET_StartupDone), c.started);
        EXPECT_TRUE(
            trace.Contains("Message box \"No secure connection\": Quorumatic will not send your logon, "
                           "registration or password change to the server 192.0.2.9:18080"));
        // The outside address may appear in the message box, but never in a lookup or connection
        // line.
        EXPECT_FALSE(trace.Contains("192.0.2.9\n    port") || trace.Contains("address: 192.0.2.9"));
    }
}
