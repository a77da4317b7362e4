// The game client with the product's children: the real resource service hands the program's own update
// back to the client, which starts the updater with it.
#include "ClientFixture.h"
#include "FilterEncoder.h"
#include "GameClient/Client/ProductChildFactory.h"
#include "GameClient/Filter/LanguageFilter.h"
#include "GameClient/Progress/ProgressDialog.h"
#include "GameClient/Resource/ResourceService.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xDialog.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xRun.h"
#include "XPlat/X/xSrf.h"
#include <filesystem>
#include <fstream>

namespace
{
class ProductChildren : public ClientFixture
{
protected:
    void MakeProductClient()
    {
        std::ofstream(m_folder + "Quor.ini") << m_config;
        ASSERT_EQ(xProtected([this] { m_client = GameClient::Create(m_product); }), 0);
    }
    // The language filter file the logon loads.
    void WriteFilterFile()
    {
        SrfWriter writer;
        writer.Add(xSrfMakeType("Text"), 1000, FilterEncoder::EncodePatterns({"darn"}));
        std::filesystem::create_directories(m_folder + "Filter");
        std::string error;
        ASSERT_TRUE(writer.WriteFile(m_folder + "Filter/Filter.srf", error)) << error;
    }
    // Through the dispatch and update steps to the logon.
    void StartPlay()
    {
        m_client->Start();
        ASSERT_EQ(Run(), 0);
        m_client->PostTo(m_client, ET_FileUpdateContinue);
        ASSERT_EQ(Run(), 0);
    }
    void LogOn()
    {
        Event success(ET_LogonSuccess);
        success.SetParam(0, "carol");
        success.SetParam(1, "pw");
        success.SetParam(2, static_cast<uint32_t>(5));
        success.SetParam(3, static_cast<uint32_t>(6));
        m_client->PostTo(m_client, success);
    }
    ProductChildFactory m_product;
};
} // namespace

TEST_F(ProductChildren, ProgramUpdateFromTheResourceServiceStartsTheUpdater)
{
    TraceCapture trace;
    MakeProductClient();
    auto* resources = static_cast<ResourceService*>(m_client->GetResourceService());
    ASSERT_NE(resources, nullptr);
    ResourceHandle program = resources->FindResource("Quorumatic.exe", cResTypeFile);
    ASSERT_NE(program, cResNone);
    std::ofstream(m_folder + "Quorumatic.new") << "new program";
    resources->SetUpdateFile(program, "Quorumatic.new");

    m_client->Start();
    ASSERT_EQ(Run(), 0);
    m_client->PostTo(m_client, ET_FileUpdateContinue);
    EXPECT_EQ(Run(), cQuitCode);
    ASSERT_EQ(m_launches.size(), 1u);
    ASSERT_EQ(m_launches[0].size(), 4u);
    EXPECT_EQ(m_launches[0][0], m_folder + "QuorUpd");
    EXPECT_EQ(m_launches[0][2], m_folder + "Quorumatic.exe");
    EXPECT_EQ(m_launches[0][3], "Quorumatic.new");
    EXPECT_EQ(resources->GetUpdatePath(program), "") << "the client took the update over";
}

TEST_F(ProductChildren, WithoutAnUpdatePlayBeginsAndWaitsForTheMissingChildren)
{
    TraceCapture trace;
    MakeProductClient();
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    m_client->PostTo(m_client, ET_FileUpdateContinue);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(trace.Contains("**** GameClient: Play game. ****"));
    EXPECT_TRUE(trace.Contains("Waiting for the logon client"));
    EXPECT_TRUE(m_launches.empty());
}

TEST_F(ProductChildren, CancelInTheProgressWindowWhileWaitingToStartQuits)
{
    TraceCapture trace;
    MakeProductClient();
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    xDialog* progress = ProgressGetDialog();
    ASSERT_NE(progress, nullptr);
    // With the progress window up, closing the show window while starting does nothing.
    m_client->Close();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ProgressGetDialog(), progress);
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
    xPostQuitMessage(0);
    EXPECT_EQ(xRun(0), cQuitCode);
    EXPECT_TRUE(trace.Contains("   User-Agent:   QRM/"));
    EXPECT_TRUE(trace.Contains("GameClient: Waiting for the dispatch client"));
    EXPECT_FALSE(trace.Contains("undeleted object"));
    EXPECT_EQ(GetGameClient(), nullptr);
}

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
    EXPECT_TRUE(trace.Contains("GameClient: Waiting for the UI manager, which this build does not have yet: "
                               "ET_Startup not delivered."))
        << "the game service reported its start";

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

    long reports = xAssertFailureCount();
    Event rejected(ET_QuorLogonRejected);
    rejected.SetParam(0, "Try again later");
    m_client->GetGameService()->PostTo(m_client, rejected);
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(trace.Contains("Message box \"Can Not Logon\": Try again later"));
    LogOn();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(xAssertFailureCount(), reports) << "the second logon loads nothing again";
    EXPECT_TRUE(LanguageFilter::IsLoaded());

    delete m_client;
    m_client = nullptr;
    EXPECT_FALSE(LanguageFilter::IsLoaded()) << "the game client's end unloads it";
}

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
