// Game client fixture.
#include "ClientFixture.h"
#include "GameClient/Config/ConfigFile.h"
#include "LaunchRecorder.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xLaunch.h"
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
// Upper bound on idle passes in Run. A client that still reports pending work after 200 passes is
// treated as never settling, so the test fails instead of looping forever.
constexpr int cMaxPasses = 200;

} // namespace

void ClientFixture::SetUp()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the array must be writable, and afterwards
    // it holds the created folder's path. A null result stops the set-up before any environment
    // variable is touched.
    char pattern[] = "/tmp/quor-client-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The trailing slash lets later code append file names directly, as in m_folder + "Quor.ini".
    m_folder = std::string(pattern) + "/";
    // The working directory, XDG_CONFIG_HOME and BROWSER are saved, each variable with a flag
    // saying whether it was set. This lets TearDown restore an absent variable as absent rather
    // than as an empty string.
    m_savedCwd = std::filesystem::current_path().string();
    const char* home = std::getenv("XDG_CONFIG_HOME");
    m_hadConfigHome = home != nullptr;
    m_savedConfigHome = home ? home : "";
    // Config lookups made through XDG_CONFIG_HOME now land inside the private folder, which
    // TearDown deletes.
    setenv("XDG_CONFIG_HOME", (m_folder + "config").c_str(), 1);
    const char* browser = std::getenv("BROWSER");
    m_hadBrowser = browser != nullptr;
    m_savedBrowser = browser ? browser : "";
    unsetenv("BROWSER");
    xPathsSetProgramFolder(m_folder.c_str());
    // Every launch the client makes goes to RecordLaunch with m_launches as its context, so tests
    // compare recorded argument lists instead of starting programs.
    xSetLauncher(&RecordLaunch, &m_launches);
    // Queued message-box answers, the configured user name and the error code may be left over
    // from an earlier test, so all three are reset here.
    xMessageBoxClearAnswers();
    SetConfigUserName(nullptr);
    xSetErrorCode(0);

    // Dispatch info that Dispatched() hands to the client. The quitting tests expect the browser
    // launch to be built from this server name, port and success page.
    m_dispatch.m_showID = "QRM";
    m_dispatch.m_webServerName = "web.example";
    m_dispatch.m_webServerPort = 8080;
    m_dispatch.m_successPage = "/done.html";
}

void ClientFixture::TearDown()
{
    // The client is deleted before the launcher and program folder it was made under are reset.
    // The remaining steps undo SetUp in roughly reverse order.
    delete m_client;
    m_client = nullptr;
    xSetErrorCode(0);
    xMessageBoxClearAnswers();
    xSetLauncher(nullptr, nullptr);
    xPathsSetProgramFolder(nullptr);
    std::filesystem::current_path(m_savedCwd);
    if (m_hadConfigHome)
        setenv("XDG_CONFIG_HOME", m_savedConfigHome.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // There is no else branch: BROWSER was removed in SetUp, so it stays unset when it was absent
    // before.
    if (m_hadBrowser)
        setenv("BROWSER", m_savedBrowser.c_str(), 1);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(m_folder, ec);
}

// Only stores the text. It reaches disk in MakeClient, so it must be called before MakeClient or
// AdvanceTo creates the client.
void ClientFixture::WriteConfig(const std::string& text) { m_config = text; }

void ClientFixture::MakeClient()
{
    // The temporary ofstream is flushed and closed at the end of this statement, so Quor.ini is
    // complete before Create runs.
    std::ofstream(m_folder + "Quor.ini") << m_config;
    // xProtected returns the code raised inside the lambda, or 0 when nothing was raised.
    int16_t code = xProtected([this] { m_client = GameClient::Create(m_factory); });
    ASSERT_EQ(code, 0);
    ASSERT_NE(m_client, nullptr);
}

int16_t ClientFixture::Run()
{
    // Each pass runs one Idle under xProtected. A raised code ends the loop at once and is
    // returned after the global error code is reset; for example, a pass raising 29 makes Run
    // return 29.
    for (int pass = 0; pass < cMaxPasses; ++pass)
    {
        int16_t code = xProtected([this] { m_client->Idle(); });
        if (code != 0)
        {
            xSetErrorCode(0);
            return code;
        }
        if (!m_client->HasPendingWork())
            return 0;
    }
    // The watchdog marks the test failed but still returns 0, so callers' ASSERT_EQ(..., 0) checks
    // pass and the recorded failure alone reports the hang.
    ADD_FAILURE() << "the game client never settled";
    return 0;
}

int16_t ClientFixture::From(EventHandler* pChild, Event event)
{
    // A null child records a failure and posts nothing. For example, the progress double becomes
    // null once its dialog has shut down.
    if (!pChild)
    {
        ADD_FAILURE() << "no such child";
        return 0;
    }
    // The child is the event's source. Run then delivers the event and everything it triggers.
    pChild->PostTo(m_client, event);
    return Run();
}

int16_t ClientFixture::Dispatched()
{
    // The dispatch double reports m_dispatch by address as parameter 0, and then the file-update
    // double says continue. A nonzero code from the first step skips the second.
    Event done(ET_GetDispatchInfoDone);
    SetDispatchInfoParam(done, 0, &m_dispatch);
    int16_t code = From(m_factory.dispatch, done);
    if (code)
        return code;
    return From(m_factory.fileUpdate, ET_FileUpdateContinue);
}

int16_t ClientFixture::LoggedOn()
{
    // Parameters 2 and 3 are cast to uint32_t so that the unsigned 32-bit SetParam overload is
    // chosen.
    Event success(ET_LogonSuccess);
    success.SetParam(0, "alice");
    success.SetParam(1, "secret");
    success.SetParam(2, static_cast<uint32_t>(77));
    success.SetParam(3, static_cast<uint32_t>(99));
    return From(m_factory.logon, success);
}

int16_t ClientFixture::AnswerStartupChain()
{
    // The reports go in a fixed order: game, player database, then UI. Each is sent only if the
    // previous one returned 0, and the first nonzero code is returned.
    int16_t code = From(m_factory.game, ET_StartupDone);
    if (!code)
        code = From(m_factory.playerDB, ET_StartupDone);
    if (!code)
        code = From(m_factory.ui, ET_StartupDone);
    return code;
}

Event ClientFixture::GameRoomEvent(const char* roomName) const
{
    // The record is zero-filled and GameRoomInfo::cSize bytes long. The name is copied at byte
    // 130, with strncpy stopping after 63 characters, and every other byte stays zero.
    uint8_t record[GameRoomInfo::cSize] = {};
    std::strncpy(reinterpret_cast<char*>(record + 130), roomName, 63);
    Event chosen(ET_GameRoomChoosen);
    // The whole record, not just the name, is attached as parameter 0.
    chosen.SetParam(0, static_cast<const void*>(record), static_cast<uint16_t>(sizeof record));
    return chosen;
}

int16_t ClientFixture::RoomChosenThenClosed(bool chosenFirst)
{
    int16_t code = 0;
    // Covers both orders of the UI's room choice and its dialog closing; AdvanceTo always uses
    // chosen-first.
    if (chosenFirst)
    {
        code = From(m_factory.ui, GameRoomEvent("Word Cellar"));
        if (!code)
            code = From(m_factory.ui, ET_ChooseGameRoomDone);
    }
    else
    {
        code = From(m_factory.ui, ET_ChooseGameRoomDone);
        if (!code)
            code = From(m_factory.ui, GameRoomEvent("Word Cellar"));
    }
    return code;
}

int16_t ClientFixture::IntroductionPlayed()
{
    // Three UI reports, sent in this order; the first nonzero code ends the sequence.
    for (uint32_t type : {ET_InstructionsDone, ET_PlaySponsorAdDone, ET_PlayJoviumDone})
    {
        int16_t code = From(m_factory.ui, type);
        if (code)
            return code;
    }
    return 0;
}

// Each higher state repeats every lower step. For example, AdvanceTo(4) runs Start, Dispatched,
// LoggedOn, the startup chain and a chosen-then-closed room, then asserts that GetState() is 4.
void ClientFixture::AdvanceTo(int32_t state)
{
    // A client the test already made is reused; otherwise the client is made from the config
    // written so far.
    if (!m_client)
        MakeClient();
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    if (state >= 2)
    {
        ASSERT_EQ(Dispatched(), 0);
        ASSERT_EQ(LoggedOn(), 0);
    }
    if (state >= 3)
    {
        ASSERT_EQ(AnswerStartupChain(), 0);
    }
    if (state >= 4)
    {
        ASSERT_EQ(RoomChosenThenClosed(true), 0);
    }
    if (state >= 5)
    {
        ASSERT_EQ(IntroductionPlayed(), 0);
        // State 5 also needs the game's room logon and the UI's end of the introduction.
        ASSERT_EQ(From(m_factory.game, ET_LogOntoGameRoomDone), 0);
        ASSERT_EQ(From(m_factory.ui, ET_IntroductionDone), 0);
    }
    ASSERT_EQ(m_client->GetState(), state);
}

int16_t ClientFixture::AnswerShutdownChain()
{
    // The player database answers first, then the game service. A code from the first skips the
    // second; tests expect the game's answer to end in cQuitCode.
    int16_t code = From(m_factory.playerDB, ET_ShutdownDone);
    if (code)
        return code;
    return From(m_factory.game, ET_ShutdownDone);
}
