// The control panel over the whole program's show: opened with Escape, driven by typed keys, its switches
// and volume reaching the sound service and the player's settings.
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Config/ConfigFile.h"
#include "GameClient/Screens/ControlPanelUI.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/ButtonStyle.h"
#include "GameClient/UI/PlayerListUI.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include "XPlat/X/xAboutBox.h"
#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
// Each test gets its own ShowRig with skeleton art, already brought into play by SetUp. Screen()
// fetches the control panel from the UI manager on every call instead of keeping a pointer, and
// Sound() uses the master sound service instance.
class Panel : public ::testing::Test
{
protected:
    static ShowRig::Options WithArt()
    {
        ShowRig::Options options;
        options.skeletonArt = true;
        return options;
    }

    // ASSERT_TRUE in SetUp ends the test when the show cannot reach play, and Failure() gives the
    // reason.
    void SetUp() override { ASSERT_TRUE(m_rig.StartPlaying()) << m_rig.Failure(); }

    ControlPanelUI* Screen() const
    {
        // The static_cast is unchecked and can yield null before the panel exists, so Open's
        // predicate tests Screen() for null before it asks IsUp.
        return static_cast<ControlPanelUI*>(m_rig.UI()->GetScreen(eScreenControlPanel));
    }
    SoundService* Sound() const { return SoundService::GetMasterInstance(); }

    void Open()
    {
        m_rig.Key(SDLK_ESCAPE);
        // Gives the panel up to 60 steps to report itself up after Escape.
        ASSERT_TRUE(m_rig.StepUntil([this] { return Screen() && Screen()->IsUp(); }, 60));
    }
    void Press(const char* key)
    {
        m_rig.Type(key);
        // Two steps after typing let the panel act on the key before the caller checks anything.
        m_rig.Steps(2);
    }

    ShowRig m_rig{WithArt()};
};
} // namespace

// Step volumes 1.0, 0.75, 0.6, 0.5, 0.4, 0.25 and 0.0 read back as levels 6 down to 0. The two
// volumes between steps pin how off-step values read back: 0.3 gives 3 and 0.999 gives 6.
TEST(PanelLevels, MasterVolumeReadsBackAsALevel)
{
    const struct
    {
        double volume;
        int32_t level;
    } cases[] = {{1.0, 6},  {0.75, 5}, {0.6, 4}, {0.5, 3},  {0.4, 2},
                 {0.25, 1}, {0.0, 0},  {0.3, 3}, {0.999, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(c.level, ControlPanelUI::LevelOfVolume(c.volume)) << c.volume;
}

TEST_F(Panel, VolumeStepsStopAtBothEnds)
{
    Sound()->SetMainVolume(1.0);
    Open();
    EXPECT_EQ(6, Screen()->GetLevel());
    // At full volume '+' changes nothing: the level stays 6 and the volume stays 1.0.
    Press("+");
    EXPECT_EQ(6, Screen()->GetLevel());
    EXPECT_DOUBLE_EQ(1.0, Sound()->GetMainVolume());
    // The stored "Volume" setting holds the level, not the volume. The -1 default would show that
    // the setting was never written.
    EXPECT_EQ(6, ReadUserNumber("Volume", -1));
    // Six steps lead down to 0.0, and the seventh '-' checks that level 0 is a stop: the volume
    // stays 0.0.
    const double expected[] = {0.75, 0.6, 0.5, 0.4, 0.25, 0.0, 0.0};
    for (double volume : expected)
    {
        Press("-");
        EXPECT_DOUBLE_EQ(volume, Sound()->GetMainVolume());
    }
    EXPECT_EQ(0, Screen()->GetLevel());
    EXPECT_EQ(0, ReadUserNumber("Volume", -1));
}

TEST_F(Panel, ASetVolumeOfHalfOpensAtLevelThree)
{
    Sound()->SetMainVolume(0.5);
    Open();
    EXPECT_EQ(3, Screen()->GetLevel());
}

TEST_F(Panel, HostVoiceKeyFlipsTheSwitchTwice)
{
    Open();
    // Checks that the host voice switch exists before its checkbox is used.
    ASSERT_TRUE(Screen()->GetSwitch(ControlPanelUI::eHostVoice));
    Press("h");
    // 'h' mutes channel 2, stores HostVoice as 0 and clears the checkbox. A second 'h' undoes all
    // three.
    EXPECT_EQ(1, Sound()->IsChannelMute(2));
    EXPECT_EQ(0, ReadUserNumber("HostVoice", -1));
    EXPECT_FALSE(Screen()->GetCheckBox(ControlPanelUI::eHostVoice)->IsSelected());
    Press("h");
    EXPECT_EQ(0, Sound()->IsChannelMute(2));
    EXPECT_EQ(1, ReadUserNumber("HostVoice", -1));
    EXPECT_TRUE(Screen()->GetCheckBox(ControlPanelUI::eHostVoice)->IsSelected());
}

TEST_F(Panel, EscapeAgainResumes)
{
    Open();
    m_rig.Key(SDLK_ESCAPE);
    // Escape while the panel is up resumes play: the panel goes down, is no longer active and logs
    // "<RESUME>".
    ASSERT_TRUE(m_rig.StepUntil([this] { return !Screen()->IsUp(); }, 60));
    EXPECT_FALSE(Screen()->IsActive());
    EXPECT_TRUE(m_rig.Trace().Contains("ControlPanelUI: <RESUME>"));
    // And it opens again.
    m_rig.Steps(3);
    Open();
    // Reopening clears the action-taken state that Resume left behind.
    EXPECT_FALSE(Screen()->IsActionTaken());
}

TEST_F(Panel, AStoredVolumeOutsideTheStepsIsRefused)
{
    Sound()->SetMainVolume(0.6);
    WriteUserNumber("Volume", 9);
    // ReadUserNumber returns the stored 9 rather than its default of 3. ApplyVolumeLevel refuses
    // that level because it lies outside 0-6, logs an attention line and leaves the volume at 0.6.
    EXPECT_FALSE(ControlPanelUI::ApplyVolumeLevel(ReadUserNumber("Volume", 3)));
    EXPECT_TRUE(m_rig.Trace().Contains("Attention: ControlPanelUI: Volume level 9 is not 0-6"));
    EXPECT_DOUBLE_EQ(0.6, Sound()->GetMainVolume());
}

TEST_F(Panel, ThePanelLooksRight)
{
    Sound()->SetMainVolume(0.5);
    WriteUserNumber("HostVoice", 0);
    Open();
    m_rig.Steps(4);
    // Snapshot returns an empty string on a match. The name records the state set before opening:
    // volume 0.5 (level 3) and host voice off.
    EXPECT_EQ("", m_rig.Snapshot("panel_level3_voice_off"));
}

// The volume caption's style has no frame in the art: registering it and drawing the caption is no fault.
TEST_F(Panel, EveryStyleOfThePanelStartsWithoutAnErrorLine)
{
    Open();
    m_rig.Steps(4);
    for (const char* name :
         {"CPanelCheckbox", "CPanelPushButton", "CPanelVolumeButton", "CPanelVolumeCaption"})
    {
        ButtonStyle* style = ButtonStyle::Find(name);
        ASSERT_NE(style, nullptr) << name;
        EXPECT_TRUE(style->IsStarted()) << name;
    }
    // -1 from GetArt shows that the caption style has no frame.
    EXPECT_EQ(-1, ButtonStyle::Find("CPanelVolumeCaption")->GetArt());
    EXPECT_FALSE(m_rig.Trace().Contains("lists no style"));
}

TEST_F(Panel, TheKeyTableSwitchesAndSteps)
{
    // Every row starts from level 3 (volume 0.5). '=', Up, Right and PageUp step the level up, and
    // '_', Down, Left and PageDown step it down. 'm' and 'M' mute and unmute music on channel 0.
    // 's' and 'S' do the same for effects on channels 3 and 1. After 'w', none of the checked
    // values change.
    Sound()->SetMainVolume(0.5);
    Open();
    const struct
    {
        const char* typed;
        int32_t sdlKey; // used when typed is null
        int32_t level;
        bool music, effects;
    } steps[] = {
        {"=", 0, 4, true, true},
        {nullptr, SDLK_UP, 5, true, true},
        {nullptr, SDLK_RIGHT, 6, true, true},
        {"_", 0, 5, true, true},
        {nullptr, SDLK_DOWN, 4, true, true},
        {nullptr, SDLK_LEFT, 3, true, true},
        {nullptr, SDLK_PAGEUP, 4, true, true},
        {nullptr, SDLK_PAGEDOWN, 3, true, true},
        {"m", 0, 3, false, true},
        {"M", 0, 3, true, true},
        {"s", 0, 3, true, false},
        {"S", 0, 3, true, true},
        {"w", 0, 3, true, true},
    };
    // Until 's' has been pressed, SoundEffects reads -1, meaning it was never written. From then
    // on it follows the switch: the "s" row expects 0 and the "S" row expects 1.
    bool effectsUsed = false;
    for (const auto& s : steps)
    {
        // Labels each failure with the typed text or the SDL key's name.
        SCOPED_TRACE(s.typed ? s.typed : SDL_GetKeyName(s.sdlKey));
        if (s.typed)
            m_rig.Type(s.typed);
        else
            m_rig.Key(s.sdlKey);
        m_rig.Steps(3);
        EXPECT_EQ(s.level, Screen()->GetLevel());
        EXPECT_EQ(s.music ? 0 : 1, Sound()->IsChannelMute(0));
        EXPECT_EQ(s.effects ? 0 : 1, Sound()->IsChannelMute(3));
        EXPECT_EQ(s.effects ? 0 : 1, Sound()->IsChannelMute(1));
        // The setting is written once the switch has been used.
        effectsUsed = effectsUsed || !s.effects;
        EXPECT_EQ(effectsUsed ? (s.effects ? 1 : 0) : -1, ReadUserNumber("SoundEffects", -1));
    }
    // The About box closes with the panel.
    Press("?");
    EXPECT_TRUE(xAboutBoxIsOpen());
    Press("r");
    ASSERT_TRUE(m_rig.StepUntil([this] { return !Screen()->IsUp(); }, 60));
    EXPECT_FALSE(xAboutBoxIsOpen());
    EXPECT_TRUE(m_rig.Trace().Contains("ControlPanelUI: <RESUME>"));
}

// The player list can be dragged in play; with the panel up the same drag reaches nothing below it.
TEST_F(Panel, ADragOnThePlayerListReachesNothingWhileThePanelIsUp)
{
    // Posting the startup event brings up the player list screen, which may take up to 60 steps to
    // start.
    m_rig.UI()->Post(Event(ET_PlayerListUIStartup));
    auto* list = dynamic_cast<PlayerListUI*>(m_rig.UI()->GetScreen(eScreenPlayerList));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(m_rig.StepUntil([&] { return list->IsStarted(); }, 60));
    // The panel's middle in the 800 x 600 window that centres the show.
    const xRect panel = list->GetAnimate()->GetRunBounds(PlayerListUI::cScenePanel);
    // The scene's run bounds are offset by 80 and 60 into window coordinates, so the press lands
    // at the middle of the list's panel.
    const int x = 80 + (panel.left + panel.right) / 2;
    const int y = 60 + (panel.top + panel.bottom) / 2;

    // The drag presses, moves 30 left and 20 up, steps 12 times so the move is handled, then
    // releases.
    auto drag = [&] {
        m_rig.PressAt(x, y);
        m_rig.MoveTo(x - 30, y - 20);
        m_rig.Steps(12);
        m_rig.ReleaseAt(x - 30, y - 20);
        m_rig.Steps(2);
    };
    Open();
    drag();
    // With the control panel up, the list stays at the origin.
    EXPECT_EQ(list->GetBounds().left, 0);
    EXPECT_EQ(list->GetBounds().top, 0);
    EXPECT_TRUE(Screen()->IsUp());

    m_rig.Key(SDLK_ESCAPE);
    ASSERT_TRUE(m_rig.StepUntil([this] { return !Screen()->IsUp(); }, 60));
    drag();
    // Once play resumes, the same drag moves the list by exactly -30 and -20.
    EXPECT_EQ(list->GetBounds().left, -30);
    EXPECT_EQ(list->GetBounds().top, -20);
}

// While the game client still logs onto the room it does not act on Exit: the panel stays up with the action
// taken, so Resume is refused and its button pops back up, while the switches and the volume still work.
TEST(PanelWhileLoggingOn, ExitIgnoredThenResumeRefusedWhileSwitchesWork)
{
    ShowRig::Options options;
    options.skeletonArt = true;
    ShowRig rig(options);
    // StartShow, unlike StartPlaying, leaves the client in eClientLoggingOn for the whole test.
    ASSERT_TRUE(rig.StartShow()) << rig.Failure();
    ASSERT_EQ(rig.Client()->GetState(), eClientLoggingOn);
    auto panel = [&] { return static_cast<ControlPanelUI*>(rig.UI()->GetScreen(eScreenControlPanel)); };
    SoundService::GetMasterInstance()->SetMainVolume(0.5);
    rig.Key(SDLK_ESCAPE);
    ASSERT_TRUE(rig.StepUntil([&] { return panel() && panel()->IsUp(); }, 60));

    // 'x' logs the panel's "<EXIT>", but the client never logs taking it. The panel stays up with
    // its action marked taken.
    rig.Type("x");
    rig.Steps(6);
    EXPECT_TRUE(rig.Trace().Contains("ControlPanelUI: <EXIT>"));
    EXPECT_FALSE(rig.Trace().Contains("Got Exit from control panel"));
    EXPECT_TRUE(panel()->IsUp());
    EXPECT_TRUE(panel()->IsActionTaken());

    // 'r' is then refused: no "<RESUME>" appears, and the Resume button is not left selected.
    rig.Type("r");
    rig.Steps(6);
    EXPECT_FALSE(rig.Trace().Contains("ControlPanelUI: <RESUME>"));
    EXPECT_TRUE(panel()->IsUp());
    EXPECT_FALSE(panel()->GetActionButton(ControlPanelUI::eResume)->IsSelected());

    // 'm' mutes music and '=' raises volume 0.5 from level 3 to 4. The client is still logging on
    // afterwards.
    rig.Type("m");
    rig.Type("=");
    rig.Steps(6);
    EXPECT_EQ(1, SoundService::GetMasterInstance()->IsChannelMute(0));
    EXPECT_EQ(4, panel()->GetLevel());
    EXPECT_EQ(rig.Client()->GetState(), eClientLoggingOn);
}
