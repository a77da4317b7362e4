// The game client with the product's children: the real resource service hands the program's own update
// back to the client, which starts the updater with it.
#include "ClientFixture.h"
#include "FilterEncoder.h"
#include "GameClient/Client/ProductChildFactory.h"
#include "GameClient/Filter/LanguageFilter.h"
#include "GameClient/Progress/ProgressDialog.h"
#include "GameClient/Resource/ResourceService.h"
#include "LoopStep.h"
#include "ProgramFonts.h"
#include "PythonHttpServer.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/Linux/xProgramFolders.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xDialog.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xRun.h"
#include "XPlat/X/xSrf.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Reads the whole file as raw bytes, so the tests can compare the packaged and the served filter
// files byte for byte.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Unlike the bare ClientFixture, these tests build the client from ProductChildFactory, so the
// product's real children (resource service, game service, logon) take part.
class ProductChildren : public ClientFixture
{
protected:
    // Fonts and Quor.ini must be in m_folder before Create, because creation reads them; the
    // assert requires xProtected to return 0 for the Create call, so the test stops at once if
    // creation fails.
    void MakeProductClient()
    {
        ASSERT_TRUE(InstallProgramFonts(m_folder));
        std::ofstream(m_folder + "Quor.ini") << m_config;
        ASSERT_EQ(xProtected([this] { m_client = GameClient::Create(m_product); }), 0);
    }
    // The language filter file the logon loads.
    void WriteFilterFile()
    {
        // Writes one Text resource with id 1000 holding the encoded pattern list; the logon loads
        // this file, and without it the run ends with 3.
        SrfWriter writer;
        writer.Add(xSrfMakeType("Text"), 1000, FilterEncoder::EncodePatterns({"darn"}));
        std::filesystem::create_directories(m_folder + "Filter");
        std::string error;
        ASSERT_TRUE(writer.WriteFile(m_folder + "Filter/Filter.srf", error)) << error;
    }
    // Through the dispatch and update steps to the logon.
    void StartPlay()
    {
        // Start runs until the update step waits; only the posted ET_FileUpdateContinue lets the
        // client go on to the logon. A Run result of 0 means the loop ended without quitting.
        m_client->Start();
        ASSERT_EQ(Run(), 0);
        m_client->PostTo(m_client, ET_FileUpdateContinue);
        ASSERT_EQ(Run(), 0);
    }
    void LogOn()
    {
        // Stands in for the logon child's success event: a name, a password and two numbers. The
        // client handles it on the next Run.
        Event success(ET_LogonSuccess);
        success.SetParam(0, "carol");
        success.SetParam(1, "pw");
        success.SetParam(2, static_cast<uint32_t>(5));
        success.SetParam(3, static_cast<uint32_t>(6));
        m_client->PostTo(m_client, success);
    }
    // Passed to GameClient::Create, and so decides which children the client builds.
    ProductChildFactory m_product;
};
} // namespace

TEST_F(ProductChildren, ProgramUpdateFromTheResourceServiceStartsTheUpdater)
{
    TraceCapture trace;
    MakeProductClient();
    // The cast relies on the product factory making a ResourceService; the null check only guards
    // against no service at all.
    auto* resources = static_cast<ResourceService*>(m_client->GetResourceService());
    ASSERT_NE(resources, nullptr);
    ResourceHandle program = resources->FindResource("Quorumatic", cResTypeFile);
    ASSERT_NE(program, cResNone);
    // Puts the new program into the folder and marks it as the update of the program's own
    // resource, so the update step finds a pending update of the program itself.
    std::ofstream(m_folder + "Quorumatic.new") << "new program";
    resources->SetUpdateFile(program, "Quorumatic.new");

    m_client->Start();
    ASSERT_EQ(Run(), 0);
    m_client->PostTo(m_client, ET_FileUpdateContinue);
    // The run ends with the quit code, since the client stops so that the updater can replace the
    // program.
    EXPECT_EQ(Run(), cQuitCode);
    // Exactly one launch with four arguments: the updater at 0, the program to replace at 2 and
    // the update file name at 3; argument 1 is not checked.
    ASSERT_EQ(m_launches.size(), 1u);
    ASSERT_EQ(m_launches[0].size(), 4u);
    EXPECT_EQ(m_launches[0][0], m_folder + "QuorUpd");
    EXPECT_EQ(m_launches[0][2], m_folder + "Quorumatic");
    EXPECT_EQ(m_launches[0][3], "Quorumatic.new");
    EXPECT_EQ(resources->GetUpdatePath(program), "") << "the client took the update over";
}

TEST_F(ProductChildren, AnInstalledProgramRefusesItsOwnUpdateWithABoxAndStartsNoProcess)
{
    // Both the program and its updater count as the program's own update; each pass builds a fresh
    // client and removes it at the end.
    for (const char* name : {"Quorumatic", "QuorUpd"})
    {
        SCOPED_TRACE(name);
        TraceCapture trace;
        // The user's folder holds only Quor.ini; the fonts come from the packaged content folder.
        xProgramFolders installed;
        // An installed layout: the user's folder holds only Quor.ini, while fonts are read from
        // the separate content folder.
        installed.m_layout = xProgramFolders::eInstalled;
        installed.m_programFolder = m_folder;
        installed.m_contentFolder = m_folder + "package/";
        installed.m_logFolder = m_folder;
        ASSERT_TRUE(InstallProgramFonts(installed.m_contentFolder));
        // The folders must be set before Create, or the client would not find the fonts in the
        // package folder.
        xPathsSetFolders(installed);
        std::ofstream(m_folder + "Quor.ini") << m_config;
        ASSERT_EQ(xProtected([this] { m_client = GameClient::Create(m_product); }), 0);
        auto* resources = static_cast<ResourceService*>(m_client->GetResourceService());
        ASSERT_NE(resources, nullptr);
        ResourceHandle program = resources->FindResource(name, cResTypeFile);
        ASSERT_NE(program, cResNone);
        std::ofstream(m_folder + "Program.upd") << "new program";
        resources->SetUpdateFile(program, "Program.upd");

        m_client->Start();
        ASSERT_EQ(Run(), 0);
        m_client->PostTo(m_client, ET_FileUpdateContinue);
        // The run still ends with the quit code, but it starts no process: the client shows the
        // box seen in the trace instead.
        EXPECT_EQ(Run(), cQuitCode);
        EXPECT_TRUE(m_launches.empty()) << "no updater for a packaged program";
        EXPECT_TRUE(trace.Contains("A newer version of Quorumatic is needed. Please update it with your "
                                   "package manager."));
        EXPECT_FALSE(trace.Contains("Play game."));
        // Deleting the client and resetting the program folder gives the next pass, and later
        // tests, the plain layout again.
        delete m_client;
        m_client = nullptr;
        xPathsSetProgramFolder(m_folder.c_str());
    }
}

TEST_F(ProductChildren, AnInstalledProgramsContentUpdateLandsInTheUsersFolderAndShadowsThePackage)
{
    // The package holds the fonts and the language filter; the user's folder only Quor.ini.
    xProgramFolders installed;
    installed.m_layout = xProgramFolders::eInstalled;
    installed.m_programFolder = m_folder;
    installed.m_contentFolder = m_folder + "package/";
    installed.m_logFolder = m_folder;
    ASSERT_TRUE(InstallProgramFonts(installed.m_contentFolder));
    // The packaged and served filter files hold different patterns, so their bytes differ and the
    // later reads show which copy lies where.
    std::filesystem::create_directories(installed.m_contentFolder + "Filter");
    SrfWriter packaged, served;
    packaged.Add(xSrfMakeType("Text"), 1000, FilterEncoder::EncodePatterns({"darn"}));
    served.Add(xSrfMakeType("Text"), 1000, FilterEncoder::EncodePatterns({"heck", "drat"}));
    std::string error;
    ASSERT_TRUE(packaged.WriteFile(installed.m_contentFolder + "Filter/Filter.srf", error)) << error;
    std::string site = m_folder + "site/";
    std::filesystem::create_directories(site + "v1/Filter");
    ASSERT_TRUE(served.WriteFile(site + "v1/Filter/Filter.srf", error)) << error;
    std::string packagedBytes = ReadFile(installed.m_contentFolder + "Filter/Filter.srf");
    std::string servedBytes = ReadFile(site + "v1/Filter/Filter.srf");
    ASSERT_NE(packagedBytes, servedBytes);

    // A local HTTP server serves the site folder; the dispatch file below points the web,
    // registration and content servers at its port.
    PythonHttpServer server(site);
    ASSERT_TRUE(server.Start()) << server.Error();
    std::string port = std::to_string(server.Port());
    // Written after the server starts, because the port is known only then.
    std::ofstream(site + "Dispatch.ini")
        << "[Dispatch File]\nFile Version=1.0.0\nShow ID=QRM\nShow Name=Quorumatic\n"
           "Update Script Server Path=/UpdateScript.ini\nRegister CGI Name=/accounts/register\n"
           "Validate CGI Name=/accounts/validate\nChange CGI Name=/accounts/change\n"
           "Registration Server Section=Reg\nContent Server Section=Content\nGame List Server Section=List\n"
           "[Web Server]\nHTTP Server Name=127.0.0.1\nHTTP Server Port=" +
               port +
               "\nSuccess Page=/thanks.html\n[Reg 1]\nHTTP Server Name=127.0.0.1\nHTTP Server Port=" + port +
               "\n[Content 1]\nHTTP Server Name=127.0.0.1\nHTTP Server Port=" + port +
               "\n[List 1]\nIRC Server Name=127.0.0.1\nIRC Server Port=6667\nIRC Server Password=\n"
               "IRC Channel Name=#lobby\nIRC Channel Password=\nIRC Bot Nickname=ZireZir\n";
    // The update script asks for one mandatory file, Filter/Filter.srf, at version 1.0 from the
    // /v1 folder, with the served file's exact size in bytes.
    std::ofstream(site + "UpdateScript.ini")
        << "[Update Script]\nScript Version=1.0\nShow ID=QRM\nShow Name=Quorumatic\n"
           "Command=update dont_check_version\nClient Path=Filter/Filter.srf\n"
           "Version=1.0\nGroup Priority=0\nMandatory=true\nFile Size Bytes=" +
               std::to_string(servedBytes.size()) + "\n[Server Version Folders]\n1.0=/v1\n";
    // Appended before Quor.ini is written, so the client reads the address of the dispatch file at
    // creation.
    m_config += "[DispatchServer]\nHTTPServerName=127.0.0.1\nHTTPServerPort=" + port +
                "\nDispatchFile=/Dispatch.ini\n";
    xPathsSetFolders(installed);
    std::ofstream(m_folder + "Quor.ini") << m_config;
    TraceCapture trace;
    ASSERT_EQ(xProtected([this] { m_client = GameClient::Create(m_product); }), 0);
    m_client->Start();
    // Steps the loop for at most 20 seconds. It stops on a nonzero code, or when the logon reports
    // its start-up, which comes after the mandatory download.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int16_t code = 0;
    while (code == 0 && !trace.Contains("LogonClient: Startup done.") &&
           std::chrono::steady_clock::now() < end)
        code = LoopStep(*m_client, 5);
    // The captured trace is printed only if the loop ended with a nonzero code.
    std::string lines;
    for (const std::string& line : trace.Texts())
        lines += line + "\n";
    ASSERT_EQ(code, 0) << lines;
    EXPECT_TRUE(trace.Contains("FileUpdateService: All mandatory files are downloaded."));
    EXPECT_TRUE(trace.Contains("LogonClient: Startup done."));

    // The download is in the user's folder, the package is as it was, and the search path reads the
    // user's copy first.
    EXPECT_EQ(ReadFile(m_folder + "Filter/Filter.srf"), servedBytes);
    EXPECT_EQ(ReadFile(installed.m_contentFolder + "Filter/Filter.srf"), packagedBytes);
    // No .upd file is left beside the download once it is in place.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "Filter/Filter.srf.upd"));
    xFileSpec found;
    // The lookup takes a backslash-separated path and must find the user's copy before the
    // package's.
    ASSERT_TRUE(xFileFindOnPath("Filter\\Filter.srf", &found));
    EXPECT_EQ(std::string(found.c_str()), m_folder + "Filter/Filter.srf");
}

// With no update pending, ET_FileUpdateContinue leads to the logon, the run does not quit and no
// process starts.
TEST_F(ProductChildren, WithoutAnUpdatePlayBeginsWithTheLogon)
{
    TraceCapture trace;
    MakeProductClient();
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    m_client->PostTo(m_client, ET_FileUpdateContinue);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(trace.Contains("**** GameClient: Play game. ****"));
    EXPECT_TRUE(trace.Contains("LogonClient: Startup done."));
    EXPECT_TRUE(m_launches.empty());
}

TEST_F(ProductChildren, CancelInTheProgressWindowWhileWaitingToStartQuits)
{
    TraceCapture trace;
    MakeProductClient();
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    // The progress window is up once Start has run.
    xDialog* progress = ProgressGetDialog();
    ASSERT_NE(progress, nullptr);
    // With the progress window up, closing the show window while starting does nothing.
    m_client->Close();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ProgressGetDialog(), progress);
    // Only the dialog's Cancel quits; the trace shows that the dialog was cancelled and shut down,
    // and afterwards no dialog is left.
    progress->Press(eProgressCancel);
    EXPECT_EQ(Run(), cQuitCode);
    EXPECT_TRUE(trace.Contains("GameClient: Progress Dialog canceled."));
    EXPECT_TRUE(trace.Contains("GameClient: Progress Dialog shutdown done."));
    EXPECT_EQ(ProgressGetDialog(), nullptr);
}

TEST_F(ProductChildren, TheRunStartsTheGameClientAndLeavesNoObjectBehind)
{
    std::ofstream(m_folder + "Quor.ini") << m_config;
    TraceCapture trace;
    // The quit is posted before xRun, so the run starts the game client, leaves at once and tears
    // it down; afterwards no game client or undeleted object may remain.
    xPostQuitMessage(0);
    EXPECT_EQ(xRun(0), cQuitCode);
    EXPECT_TRUE(trace.Contains("   User-Agent:   QRM/"));
    EXPECT_FALSE(trace.Contains("GameClient: This build has no dispatch client yet."));
    EXPECT_FALSE(trace.Contains("undeleted object"));
    EXPECT_EQ(GetGameClient(), nullptr);
}

// The product's game service is created with the session, and the client then has no player
// database of its own.
TEST_F(ProductChildren, TheRealGameServiceStartsAndStopsWithTheSession)
{
    TraceCapture trace;
    WriteFilterFile();
    MakeProductClient();
    StartPlay();
    ASSERT_NE(m_client->GetGameService(), nullptr);
    EXPECT_EQ(m_client->GetPlayerDB(), nullptr) << "the game service keeps its own player database";

    LogOn();
    ASSERT_EQ(Run(), 0);
    EXPECT_TRUE(trace.Contains("UIManager: Startup.")) << "the game service reported its start";
    EXPECT_FALSE(trace.Contains("GameClient: There is no UI manager"));
    // The show reported its start and the game client asked for the room chooser.
    EXPECT_TRUE(trace.Contains("ChooseGameRoomUI: Startup."));

    // Choosing a room moves the client to eClientChoosing; Exit from the control panel there
    // quits.
    m_client->PostTo(m_client, ET_ChooseGameRoom);
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(m_client->GetState(), eClientChoosing);
    m_client->PostTo(m_client, ET_ControlPanelExit);
    EXPECT_EQ(Run(), cQuitCode);
    EXPECT_TRUE(trace.Contains("**** GameClient: Quit. ****"));
}

TEST_F(ProductChildren, TheLogonAfterARejectedOneKeepsTheLanguageFilter)
{
    TraceCapture trace;
    WriteFilterFile();
    MakeProductClient();
    StartPlay();
    LogOn();
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(LanguageFilter::IsLoaded());
    m_client->PostTo(m_client, ET_ChooseGameRoom);
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(m_client->GetState(), eClientChoosing);

    // Counts assertion failures before the rejection; the second logon must add exactly one, as
    // the first did.
    long reports = xAssertFailureCount();
    Event rejected(ET_QuorLogonRejected);
    rejected.SetParam(0, "Try again later");
    // Posted with the game service as sender, as if it came from the server.
    m_client->GetGameService()->PostTo(m_client, rejected);
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(trace.Contains("Message box \"Can Not Logon\": Try again later"));
    LogOn();
    EXPECT_EQ(Run(), 0);
    // The room chooser opens again and reports again that the dispatch named no game list server.
    EXPECT_EQ(xAssertFailureCount(), reports + 1) << "the second logon loads nothing again";
    EXPECT_TRUE(LanguageFilter::IsLoaded());

    delete m_client;
    m_client = nullptr;
    // Only the client's destruction unloads the filter; a rejected logon followed by a new one
    // keeps it loaded.
    EXPECT_FALSE(LanguageFilter::IsLoaded()) << "the game client's end unloads it";
}

// Without WriteFilterFile the logon finds no filter file, and the run ends with 3.
TEST_F(ProductChildren, AMissingLanguageFilterFileEndsTheRunWithThree)
{
    TraceCapture trace;
    MakeProductClient();
    StartPlay();
    LogOn();
    EXPECT_EQ(Run(), 3);
    EXPECT_TRUE(trace.Contains("ERROR: Bad language filter resource file."));
    EXPECT_FALSE(LanguageFilter::IsLoaded());
}

TEST_F(ProductChildren, MissingFontsEndTheRunWith14AndLeaveNoPartOfTheShow)
{
    TraceCapture trace;
    MakeProductClient();
    // Fonts are removed after Create, so creation succeeds and only building the show past the
    // update step fails.
    std::filesystem::remove_all(m_folder + "Fonts");
    long reports = xAssertFailureCount();
    // Memory tracking starts before Start, so the object count at the end covers everything the
    // show built.
    xMemStartTracking(200000, 0);
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    // Past the update step the show is built; its text needs the fonts.
    m_client->PostTo(m_client, ET_FileUpdateContinue);
    EXPECT_EQ(Run(), 14);
    EXPECT_TRUE(trace.Contains("Cannot find Fonts\\Quor____.ttf."));
    delete m_client;
    m_client = nullptr;
    EXPECT_EQ(xAssertFailureCount(), reports) << "no handler deleted while it still has children";
    // The show window is closed as well before the count is checked, so every tracked object must
    // be gone.
    xCloseShowWindow();
    EXPECT_EQ(xMemObjectCount(), 0);
}

TEST_F(ProductChildren, StartReadsTheDispatchFileAndScriptFromTestServersAndOpensTheLogon)
{
    std::string served = m_folder + "served/";
    std::filesystem::create_directories(served);
    PythonHttpServer server(served);
    ASSERT_TRUE(server.Start()) << server.Error();
    std::string port = std::to_string(server.Port());
    std::ofstream(served + "Dispatch.ini")
        << "[Dispatch File]\nFile Version=1.0.0\nShow ID=QRM\nShow Name=Quorumatic\n"
           "Update Script Server Path=/UpdateScript.ini\nRegister CGI Name=/accounts/register\n"
           "Validate CGI Name=/accounts/validate\nChange CGI Name=/accounts/change\n"
           "Registration Server Section=Reg\nContent Server Section=Content\nGame List Server Section=List\n"
           "[Web Server]\nHTTP Server Name=127.0.0.1\nHTTP Server Port=" +
               port +
               "\nSuccess Page=/thanks.html\n[Reg 1]\nHTTP Server Name=127.0.0.1\nHTTP Server Port=" + port +
               "\n[Content 1]\nHTTP Server Name=127.0.0.1\nHTTP Server Port=" + port +
               "\n[List 1]\nIRC Server Name=127.0.0.1\nIRC Server Port=6667\nIRC Server Password=\n"
               "IRC Channel Name=#lobby\nIRC Channel Password=\nIRC Bot Nickname=ZireZir\n";
    // The script only sets AdExpirationDays to 30, which the client reports afterwards; it
    // downloads no file.
    std::ofstream(served + "UpdateScript.ini")
        << "[Update Script]\nScript Version=1.0\nShow ID=QRM\nShow Name=Quorumatic\nCommand=set variable\n"
           "Variable=AdExpirationDays\nValue=30\n";
    m_config += "[DispatchServer]\nHTTPServerName=127.0.0.1\nHTTPServerPort=" + port +
                "\nDispatchFile=/Dispatch.ini\n";
    TraceCapture trace;
    MakeProductClient();
    m_client->Start();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Any nonzero step code fails the test at once; the deadline is 10 seconds.
    while (!trace.Contains("LogonClient: Startup done.") && std::chrono::steady_clock::now() < end)
        ASSERT_EQ(LoopStep(*m_client, 5), 0);
    EXPECT_TRUE(trace.Contains("DispatchClient: Got dispatch info file."));
    EXPECT_TRUE(trace.Contains("FileUpdateService: Done parsing update script."));
    EXPECT_TRUE(trace.Contains("LogonClient: Startup done."));
    EXPECT_EQ(m_client->GetAdExpirationDays(), 30);
    // The dispatch file is read from the server and not stored in the user's folder.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "Dispatch.ini"));
    EXPECT_FALSE(trace.Contains("More than one modeless dialog"));
}
