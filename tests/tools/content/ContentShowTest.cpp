// The whole program's show over the built content set: screens draw our art (no simulated art, no missing
// resource), and snapshots of them are kept as goldens to look at.
#include "BuiltContent.h"
#include "GameClient/Screens/CompositionUI.h"
#include "GameClient/Screens/WaitingToPlayUI.h"
#include "GameClient/UI/EditControl.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class ContentShow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_content.Build()) << m_content.Error();
        ShowRig::Options options;
        options.contentFolder = m_content.Folder();
        m_rig = std::make_unique<ShowRig>(options);
        ASSERT_TRUE(m_rig->StartPlaying()) << m_rig->Failure();
    }

    void ExpectNoMissingArt()
    {
        for (const std::string& line : m_rig->Trace().Texts())
            EXPECT_TRUE(line.find("SIMUTALE") == std::string::npos &&
                        line.find("hasn't been loaded") == std::string::npos &&
                        line.find("NOT TRUE") == std::string::npos)
                << line;
    }

    BuiltContent m_content;
    std::unique_ptr<ShowRig> m_rig;
};
} // namespace

TEST_F(ContentShow, TheWaitingRoomWithThreeNames)
{
    ASSERT_TRUE(m_rig->StepUntil(
        [this] { return dynamic_cast<WaitingToPlayUI*>(m_rig->UI()->GetScreen(eScreenWaiting)) != nullptr; },
        30));
    for (int i = 0; i < 3; ++i)
        m_rig->Say("player add ip" + std::to_string(100 + i) + " " + std::to_string(i) + " Player" +
                   std::to_string(i));
    ASSERT_TRUE(m_rig->StepUntil(
        [this] {
            auto* waiting = dynamic_cast<WaitingToPlayUI*>(m_rig->UI()->GetScreen(eScreenWaiting));
            return waiting && waiting->GetPhase() == WaitingToPlayUI::ePhaseNamesAppear;
        },
        60));
    ASSERT_EQ(m_rig->Steps(6), 0);
    EXPECT_EQ(m_rig->Snapshot("content_waiting_800x600"), "");
    ExpectNoMissingArt();
}

TEST_F(ContentShow, TheCompositionRoundWhileAnswering)
{
    m_rig->Say("start_comp_round 60000 55000 1 QRM Sports");
    ASSERT_TRUE(m_rig->StepUntil(
        [this] {
            auto* screen = dynamic_cast<CompositionUI*>(m_rig->UI()->GetCurrentScreen());
            return screen && screen->GetEdit()->IsEnabled() && screen->GetEdit()->HasFocus();
        },
        300));
    m_rig->Say("answer_received 3");
    m_rig->Type("quick red mice");
    m_rig->Key(SDLK_RETURN);
    m_rig->Steps(30);
    EXPECT_EQ(m_rig->Snapshot("content_composition_800x600"), "");
    ExpectNoMissingArt();
}
