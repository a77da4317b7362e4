// The waiting room in the whole program's show: the game's state in words, the countdown, the names that
// fly in and on, and a shutdown from every phase that ends with the screen gone and nothing left behind.
#include "GameClient/Screens/WaitingToPlayUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/TimerControl.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
class WaitingShow : public ::testing::Test
{
protected:
    void Open()
    {
        ShowRig::Options options;
        options.skeletonArt = true;
        m_rig = std::make_unique<ShowRig>(options);
        ASSERT_TRUE(m_rig->StartPlaying()) << m_rig->Failure();
        ASSERT_TRUE(m_rig->StepUntil([this] { return Waiting() != nullptr; }, 30));
    }

    WaitingToPlayUI* Waiting() const
    {
        return dynamic_cast<WaitingToPlayUI*>(m_rig->UI()->GetScreen(eScreenWaiting));
    }

    // The ZireZir's player messages, through the session into the player database.
    void AddPlayers(int n)
    {
        for (int i = 0; i < n; ++i)
            m_rig->Say("player add ip" + std::to_string(100 + i) + " " + std::to_string(i) + " Player" +
                       std::to_string(i));
        if (n == 0)
            m_rig->Say("player remove ip99 left");
    }

    void SendState(int32_t code)
    {
        Event state(ET_QuorCurrentState);
        state.SetParam(0, code);
        m_rig->UI()->Post(state);
        ASSERT_EQ(m_rig->Steps(2), 0);
    }

    static std::string SlotText(int slot)
    {
        const TextSlot* s = AnimateService::GetTextStrips()->GetSlot(slot);
        return s ? s->text : std::string();
    }

    std::unique_ptr<ShowRig> m_rig;
};
} // namespace

TEST_F(WaitingShow, TheGamesStateIsShownInWordsAlsoWhenAnotherScreenIsCurrent)
{
    Open();
    const struct
    {
        int32_t code;
        const char* words;
    } cases[] = {
        {13, "playing the composition round"},
        {14, "playing the voting round"},
        {15, "displaying the players' scores"},
        {16, "choosing the next category"},
        {17, "playing ads"},
        {21, "playing the face-off round"},
        {22, "playing the face-off round"},
        {3, "waiting to start"},
    };
    for (const auto& c : cases)
    {
        SendState(c.code);
        EXPECT_EQ(SlotText(WaitingToPlayUI::cStateSlot),
                  "This game is currently " + std::string(c.words) + ".");
    }
    EXPECT_TRUE(
        m_rig->Trace().Contains("WaitingToPlayUI: ET_QuorCurrentState = 22 (playing the face-off round)"));
}

TEST_F(WaitingShow, NamesFlyInOneAfterAnotherThenOnAndTheScreenHoldsUntilTheGame)
{
    for (int players : {0, 1, 14})
    {
        Open();
        AddPlayers(players);
        ASSERT_TRUE(
            m_rig->StepUntil([this] { return Waiting()->GetPhase() == WaitingToPlayUI::ePhaseClosing; }, 200))
            << players << " players, phase " << Waiting()->GetPhase();
        // The room's players as the database holds them (the player's own row among them), at most 14.
        EXPECT_EQ(static_cast<int>(Waiting()->GetNames().size()),
                  std::min(PlayerDBService::GetPlayerCount(), WaitingToPlayUI::cMaxNames));
        EXPECT_GE(static_cast<int>(Waiting()->GetNames().size()),
                  std::min(players, WaitingToPlayUI::cMaxNames));
        EXPECT_EQ(m_rig->Close(), 0);
        m_rig.reset();
    }
}

TEST_F(WaitingShow, TheSnapshotWithThreeNamesComingIn)
{
    Open();
    AddPlayers(3);
    ASSERT_TRUE(
        m_rig->StepUntil([this] { return Waiting()->GetPhase() == WaitingToPlayUI::ePhaseNamesAppear; }, 60));
    ASSERT_EQ(m_rig->Steps(6), 0);
    EXPECT_EQ(m_rig->Snapshot("waiting_three_names_800x600"), "");
}

TEST_F(WaitingShow, TheGameStartingEndsTheScreenFromEveryPhase)
{
    for (int phase = WaitingToPlayUI::ePhaseStart; phase <= WaitingToPlayUI::ePhaseClosing; ++phase)
    {
        Open();
        if (phase > WaitingToPlayUI::ePhaseStart)
            AddPlayers(2);
        ASSERT_TRUE(m_rig->StepUntil([&] { return Waiting()->GetPhase() == phase; }, 200)) << phase;
        m_rig->Say("start_game 5000 77 3");
        const bool gone = m_rig->StepUntil([this] { return Waiting() == nullptr; }, 100);
        ASSERT_TRUE(gone) << "phase " << phase;
        EXPECT_TRUE(m_rig->Trace().Contains("WaitingToPlayUI: Shutdown done")) << phase;
        EXPECT_FALSE(m_rig->Trace().Contains("is NOT TRUE")) << phase;
        EXPECT_EQ(m_rig->UI()->GetUIState(), eUIStarting);
        EXPECT_EQ(m_rig->Close(), 0) << phase;
        m_rig.reset();
    }
}

TEST_F(WaitingShow, ACountdownStartsOnlyWithMoreThanTwoSecondsLeft)
{
    Open();
    EXPECT_EQ(WaitingToPlayUI::StateText(99), std::string("waiting to start"));
    // The rig's room reported 30 s to the next game when play began.
    TimerControl* countdown = Waiting()->GetCountdown();
    ASSERT_NE(countdown, nullptr);
    SendState(3);
    EXPECT_TRUE(countdown->IsFilling() || countdown->IsCounting());
}

// The host sends the room's state once, with the screen's start: the countdown runs when the opening is
// done, without another state message.
TEST_F(WaitingShow, TheStateThatCameWithTheStartRunsTheCountdownOnceTheScreenIsUp)
{
    Open();
    TimerControl* countdown = Waiting()->GetCountdown();
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(m_rig->StepUntil([&] { return countdown->IsFilling() || countdown->IsCounting(); }, 100));
}
