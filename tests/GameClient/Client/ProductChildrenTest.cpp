// The game client with the product's children: the real resource service hands the program's own update
// back to the client, which starts the updater with it.
#include "ClientFixture.h"
#include "GameClient/Client/ProductChildFactory.h"
#include "GameClient/Progress/ProgressDialog.h"
#include "GameClient/Resource/ResourceService.h"
#include "TraceCapture.h"
#include "XPlat/X/xDialog.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xRun.h"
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
    EXPECT_FALSE(trace.Contains("GameClient: This build has no dispatch client yet."));
    EXPECT_FALSE(trace.Contains("undeleted object"));
    EXPECT_EQ(GetGameClient(), nullptr);
}

TEST_F(ProductChildren, TheRealGameServiceStartsAndStopsWithTheSession)
{
    TraceCapture trace;
    MakeProductClient();
    m_client->Start();
    ASSERT_EQ(Run(), 0);
    m_client->PostTo(m_client, ET_FileUpdateContinue);
    ASSERT_EQ(Run(), 0);
    ASSERT_NE(m_client->GetGameService(), nullptr);
    EXPECT_EQ(m_client->GetPlayerDB(), nullptr) << "the game service keeps its own player database";

    Event success(ET_LogonSuccess);
    success.SetParam(0, "carol");
    success.SetParam(1, "pw");
    success.SetParam(2, static_cast<uint32_t>(5));
    success.SetParam(3, static_cast<uint32_t>(6));
    m_client->PostTo(m_client, success);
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
