// The advertisement break in the whole program's show: the ZireZir's "play_ad" list played over the hidden
// show, present ads through the ad player, missing or refused ones as a bounded stand-by notice, then the
// way back with the show restored and the screen closed when the game moves on.
#include "GameClient/Screens/AdsUI.h"
#include "ArtSkeleton.h"
#include "GameClient/Ads/AdPlayService.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Screens/SponsorAdUI.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include "SoundBlocks.h"
#include "SrfWriter.h"
#include "XPlat/X/xCursor.h"
#include "XPlat/X/xSrf.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Tests wait for this text in the screen's slot as the sign that the break has reached the way
// back.
const char* const cBackText = "And now, back to\nQUORUMATIC";

// Returns an empty string when the slot doesn't exist yet, so waits can poll before the screen has
// filled it.
std::string SlotText(int slot)
{
    const TextSlot* s = AnimateService::GetTextStrips()->GetSlot(slot);
    return s ? s->text : std::string();
}

// Every test starts from a playing show with skeleton art. The ad folder holds only good.srf, with
// an art strip and a sound, so every other name in a list is missing.
class AdBreak : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_options.skeletonArt = true;
        m_rig = std::make_unique<ShowRig>(m_options);
        ASSERT_TRUE(m_rig->StartPlaying()) << m_rig->Failure();
        m_folder = m_rig->Client()->GetAdFolderPath();
        std::filesystem::create_directories(m_folder);
        SrfWriter writer(2);
        writer.AddVersionText("ad 1");
        writer.Add(xSrfMakeType("off4"), AdPlayService::cArt,
                   ArtSkeleton::BuildStrip(AdPlayService::cArt, 800));
        writer.Add(xSrfMakeType("snd "), AdPlayService::cSound, SoundBlocks::ConstantWave(1000, 11025));
        std::string error;
        // A failed write stops the test here rather than letting it run with no ad to play.
        ASSERT_TRUE(writer.WriteFile((std::filesystem::path(m_folder) / "good.srf").string(), error))
            << error;
    }

    // The cast gives null until the ads screen exists, which is why the waits test Ads() before
    // IsActive.
    AdsUI* Ads() const { return dynamic_cast<AdsUI*>(m_rig->UI()->GetScreen(eScreenAds)); }

    // withTheStart: the list comes in the same burst as the break's start, before the screen has started
    // (as the host sends it).
    void Break(const std::vector<std::string>& items, bool withTheStart = false)
    {
        // The list is sent as start_list with its count, then one list_item per entry, then
        // end_list. Each entry reads index, file name, label and duration.
        m_rig->Say("start_ad 10000");
        if (!withTheStart)
        {
            // By default the list is sent only after the screen is active. With withTheStart it
            // follows the start message at once.
            ASSERT_TRUE(m_rig->StepUntil([this] { return Ads() && Ads()->IsActive(); }, 30));
        }
        m_rig->Say("start_list play_ad " + std::to_string(items.size()));
        for (const std::string& item : items)
            m_rig->Say("list_item play_ad " + item);
        m_rig->Say("end_list play_ad");
    }

    ShowRig::Options m_options;
    std::unique_ptr<ShowRig> m_rig;
    std::string m_folder;
};

// The announcement is a recording that takes its time, as in the product's content.
class AdBreakSpoken : public AdBreak
{
protected:
    AdBreakSpoken() { m_options.recordings = {{AdsUI::cPhraseAnnounce, 2000}}; }
};

// Creates its own sound service just to read channel 0's mute state, then deletes it.
bool MusicMuted(EventHandler* pParent)
{
    SoundService* pSound = CreateSoundService(pParent, 0);
    const bool muted = pSound->IsChannelMute(0) != 0;
    delete pSound;
    return muted;
}
} // namespace

// Negative and zero durations hold the break for 0. Anything above 120000 is cut to 120000, so
// 999999999 gives 120000, while 5000 passes through unchanged.
TEST(AdsUIDuration, AMissingAdHoldsTheBreakAtMostTwoMinutes)
{
    const struct
    {
        int32_t given, held;
    } cases[] = {{-1, 0}, {0, 0}, {5000, 5000}, {120000, 120000}, {999999999, 120000}};
    for (const auto& c : cases)
        EXPECT_EQ(AdsUI::ClampDuration(c.given), c.held) << c.given;
}

// With an empty list, the way-back text appears without any ad. The next round then shuts the
// screen and the UI moves on to the composition state.
TEST_F(AdBreak, WithNoAdsTheBreakGoesStraightToTheWayBack)
{
    Break({});
    ASSERT_TRUE(m_rig->StepUntil([] { return SlotText(AdsUI::cTextSlot) == cBackText; }, 60));
    EXPECT_FALSE(m_rig->UI()->IsVisibleStateSaved()) << "the show stays hidden";
    m_rig->Say("start_comp_round 30000 25000 1 QRM Sports");
    ASSERT_TRUE(m_rig->StepUntil([this] { return !Ads()->IsActive(); }, 60));
    EXPECT_TRUE(m_rig->Trace().Contains("AdsUI: Shutdown."));
    EXPECT_EQ(m_rig->UI()->GetUIState(), eUIComposition);
    // "is NOT TRUE" is the trace text of a failed internal check, so its absence means none fired.
    EXPECT_FALSE(m_rig->Trace().Contains("is NOT TRUE"));
    EXPECT_EQ(m_rig->Close(), 0);
}

// The host sends an empty list with the break's start: the way back comes while the show is being hidden.
TEST_F(AdBreakSpoken, AnEmptyListSentWithTheStartGivesTheShowBack)
{
    UIManager* ui = m_rig->UI();
    // The panels are checked visible first, so their visibility afterwards shows they were given
    // back rather than never hidden.
    EventHandler* const panels[] = {ui->GetScreen(eScreenChatBox), ui->GetScreen(eScreenPlayerList),
                                    ui->GetBackground()};
    for (EventHandler* panel : panels)
        ASSERT_TRUE(panel->IsVisible()) << panel->GetName();
    Break({}, true);
    ASSERT_TRUE(m_rig->StepUntil([this] { return Ads() && Ads()->IsActive(); }, 30));
    ASSERT_TRUE(m_rig->StepUntil([] { return SlotText(AdsUI::cTextSlot) == cBackText; }, 200));
    m_rig->Steps(10);
    // The announcement is still spoken (phrase 1206, as the voice cases check), even though the
    // way back arrives while the show is being hidden.
    EXPECT_TRUE(m_rig->Trace().Contains("AdsUI: Host voice phrase 1206."));
    for (EventHandler* panel : panels)
        EXPECT_TRUE(panel->IsVisible()) << panel->GetName();
    EXPECT_FALSE(MusicMuted(ui));
    EXPECT_FALSE(ui->IsVisibleStateSaved());
    EXPECT_FALSE(m_rig->Trace().Contains("is NOT TRUE"));
    EXPECT_EQ(m_rig->Close(), 0);
}

TEST_F(AdBreak, PresentAdsPlayAndMissingOrRefusedOnesStandByThenPlayGoesOn)
{
    // The first name climbs out of the ad folder and is refused, the second is present, and the
    // third is missing with a duration of -1.
    Break({"0 ..\\..\\x.srf x 1000", "1 good.srf Fizzy 5000", "2 vanished.srf v -1"});
    // The refused first entry puts the screen on stand-by before good.srf plays.
    ASSERT_TRUE(m_rig->StepUntil([this] { return Ads()->IsStandingBy(); }, 30));
    EXPECT_TRUE(m_rig->UI()->IsVisibleStateSaved()) << "the show is hidden during the ads";
    EXPECT_EQ(SlotText(AdsUI::cTextSlot), "Waiting for ads to download.");
    ASSERT_TRUE(m_rig->StepUntil([] { return SlotText(AdsUI::cTextSlot) == cBackText; }, 400));
    ASSERT_EQ(Ads()->GetEntries().size(), 3u);
    // A refused name gets an empty path, so nothing outside the folder is ever opened.
    EXPECT_EQ(Ads()->GetEntries()[0].path, "") << "a name outside the ad folder is never opened";
    // The -1 duration is clamped to 0, as ClampDuration shows.
    EXPECT_EQ(Ads()->GetEntries()[2].duration, 0);
    EXPECT_TRUE(m_rig->Trace().Contains("AdsUI: Playing Ad file name = "));
    EXPECT_TRUE(m_rig->Trace().Contains("AdsUI: The ad name \"..\\..\\x.srf\" is refused"));
    bool recorded = false;
    // A played ad is reported to the host as a sent line that carries its label between commas.
    for (const std::string& line : m_rig->TakeSentLines())
        if (line.find(",Fizzy,") != std::string::npos)
            recorded = true;
    EXPECT_TRUE(recorded) << "no ad-played record";
    EXPECT_FALSE(m_rig->UI()->IsVisibleStateSaved()) << "the show was not restored";
    m_rig->Say("start_comp_round 30000 25000 1 QRM Sports");
    ASSERT_TRUE(m_rig->StepUntil([this] { return !Ads()->IsActive(); }, 60));
    EXPECT_FALSE(m_rig->Trace().Contains("is NOT TRUE"));
    EXPECT_EQ(m_rig->Client()->GetState(), eClientPlaying);
    EXPECT_EQ(m_rig->Close(), 0);
}

TEST_F(AdBreak, TheListThatComesWithTheStartIsPlayedAndForgottenAfterTheBreak)
{
    // Here the break starts from the composition screen, with its list arriving in the same burst
    // as the start.
    m_rig->Say("start_comp_round 30000 25000 1 QRM Sports");
    ASSERT_TRUE(m_rig->StepUntil([this] { return m_rig->UI()->GetUIState() == eUIComposition; }, 60));
    Break({"0 good.srf Fizzy 5000"}, true);
    ASSERT_TRUE(m_rig->StepUntil([] { return SlotText(AdsUI::cTextSlot) == cBackText; }, 400));
    EXPECT_TRUE(m_rig->Trace().Contains("AdsUI: Playing Ad file name = "));
    m_rig->Say("start_comp_round 30000 25000 2 QRM Sports");
    ASSERT_TRUE(m_rig->StepUntil([this] { return !Ads()->IsActive(); }, 60));
    // Shutdown forgets the list, so its entries cannot leak into the next break.
    EXPECT_TRUE(Ads()->GetEntries().empty());
    // The next break without a list plays nothing from the last one.
    m_rig->Trace().Clear();
    m_rig->Say("start_ad 10000");
    ASSERT_TRUE(m_rig->StepUntil([this] { return Ads()->IsActive(); }, 30));
    m_rig->Steps(20);
    EXPECT_FALSE(m_rig->Trace().Contains("AdsUI: Playing Ad file name = "));
    EXPECT_EQ(m_rig->Close(), 0);
}

TEST_F(AdBreak, AShutdownBeforeTheListEndsTheBreakWithoutHanging)
{
    // The game moves on before any list arrives. The screen must still close, and the show must be
    // restored without waiting for a list.
    m_rig->Say("start_ad 10000");
    ASSERT_TRUE(m_rig->StepUntil([this] { return Ads() && Ads()->IsActive(); }, 30));
    m_rig->Say("start_comp_round 30000 25000 1 QRM Sports");
    ASSERT_TRUE(m_rig->StepUntil([this] { return !Ads()->IsActive(); }, 60));
    EXPECT_EQ(m_rig->UI()->GetUIState(), eUIComposition);
    EXPECT_FALSE(m_rig->UI()->IsVisibleStateSaved());
    EXPECT_EQ(m_rig->Close(), 0);
}

TEST_F(AdBreak, SnapshotOfTheStandByNotice)
{
    Break({"0 missing.srf m 60000"});
    ASSERT_TRUE(m_rig->StepUntil([this] { return Ads()->IsStandingBy(); }, 30));
    // Steps returns 0 and the Snapshot call returns empty only when the run and the image match
    // what the test expects.
    ASSERT_EQ(m_rig->Steps(4), 0);
    EXPECT_EQ(m_rig->Snapshot("ads_stand_by_800x600"), "");
}

TEST_F(AdBreak, TheSponsorAdStandsByUntilSkippingIsAllowedAndARefusedNameEndsTheScreen)
{
    const struct
    {
        std::string file;
        bool plays;
    } cases[] = {
        {(std::filesystem::path(m_folder) / "good.srf").string(), true},
        {"", false},
    };
    for (const auto& c : cases)
    {
        // Before the game client allows skipping the ad waits behind the stand-by notice; after, it plays
        // at once.
        const bool allowed = m_rig->UI()->IsSkipAllowed();
        Event play(ET_PlaySponsorAd);
        // Parameter 0 is the ad file and parameter 1 the label that appears in the record line.
        play.SetParam(0, c.file.c_str());
        play.SetParam(1, "Sponsor");
        m_rig->UI()->Post(play);
        ASSERT_TRUE(
            m_rig->StepUntil([this] { return m_rig->UI()->GetScreen(eScreenSponsorAd) != nullptr; }, 20));
        auto* sponsor = dynamic_cast<SponsorAdUI*>(m_rig->UI()->GetScreen(eScreenSponsorAd));
        ASSERT_NE(sponsor, nullptr);
        if (!allowed)
        {
            ASSERT_EQ(m_rig->Steps(10), 0);
            EXPECT_TRUE(sponsor->IsStandingBy()) << c.file;
            EXPECT_FALSE(sponsor->HasPlayed()) << c.file;
            m_rig->UI()->Post(Event(ET_InstructionsAllowSkip));
        }
        ASSERT_TRUE(
            m_rig->StepUntil([this] { return m_rig->UI()->GetScreen(eScreenSponsorAd) == nullptr; }, 200))
            << c.file;
        bool recorded = false;
        for (const std::string& line : m_rig->TakeSentLines())
            if (line.find(",Sponsor,") != std::string::npos)
                recorded = true;
        EXPECT_EQ(recorded, c.plays) << c.file;
    }
    EXPECT_TRUE(m_rig->Trace().Contains("SponsorAdUI: Playing Ad file name = "));
    // The control panel must not be left disabled after the sponsor screen closes.
    EXPECT_FALSE(m_rig->UI()->IsControlPanelDisabled());
    EXPECT_FALSE(m_rig->Trace().Contains("is NOT TRUE"));
    EXPECT_EQ(m_rig->Client()->GetState(), eClientPlaying);
}

namespace
{
// The announcement is left out when the break starts more than three seconds after the ZireZir's message;
// the welcome back is left out for a face-off player.
struct VoiceCase
{
    bool late, faceoffPlayer;
    bool announced, welcomedBack;
};

class AdBreakVoice : public AdBreak, public ::testing::WithParamInterface<VoiceCase>
{
};
} // namespace

// With both flags off, both phrases are spoken. A late start drops only the announcement, and a
// face-off player drops only the welcome back.
INSTANTIATE_TEST_SUITE_P(Cases, AdBreakVoice,
                         ::testing::Values(VoiceCase{false, false, true, true},
                                           VoiceCase{true, false, false, true},
                                           VoiceCase{false, true, true, false}));

TEST_P(AdBreakVoice, AnnouncementAndWelcomeBack)
{
    const VoiceCase& c = GetParam();
    if (c.faceoffPlayer)
    {
        // Starting a face-off that names this client's own nickname makes it a face-off player.
        m_rig->Say(std::string("start_faceoff faceoff_player 9000 2 ") + QuorGameService::GetNickname() +
                   " amy");
        m_rig->Steps(10);
    }
    m_rig->Say("start_ad 10000");
    // The message is read in the first step; the screen starts some steps later.
    m_rig->Step();
    ASSERT_FALSE(Ads() && Ads()->IsActive());
    if (c.late)
        m_rig->Clock().Advance(AdsUI::cLateMs + 500);
    ASSERT_TRUE(m_rig->StepUntil([this] { return Ads() && Ads()->IsActive(); }, 30));
    m_rig->Say("start_list play_ad 0");
    m_rig->Say("end_list play_ad");
    ASSERT_TRUE(m_rig->StepUntil([] { return SlotText(AdsUI::cTextSlot) == cBackText; }, 200));
    m_rig->Steps(20);
    // Phrase 1206 is the announcement and 1207 the welcome back, as the expected flags tie them.
    EXPECT_EQ(m_rig->Trace().Contains("AdsUI: Host voice phrase 1206."), c.announced);
    EXPECT_EQ(m_rig->Trace().Contains("AdsUI: Host voice phrase 1207."), c.welcomedBack);
    m_rig->Say("start_comp_round 30000 25000 1 QRM Sports");
    ASSERT_TRUE(m_rig->StepUntil([this] { return !Ads()->IsActive(); }, 60));
    EXPECT_FALSE(m_rig->UI()->IsVisibleStateSaved());
    EXPECT_EQ(m_rig->Close(), 0);
}

// The cursor is hidden while an ad plays and shown again on every way out of the ad: its end, and the
// game moving on in the middle of it.
TEST_F(AdBreak, EveryWayOutOfAnAdShowsTheCursorAgain)
{
    // Both runs share one rig, so the second break starts from the state the first one left
    // behind.
    for (bool interrupted : {false, true})
    {
        SCOPED_TRACE(interrupted ? "interrupted" : "to its end");
        m_rig->Say("start_ad 10000");
        ASSERT_TRUE(m_rig->StepUntil([this] { return Ads() && Ads()->IsActive(); }, 30));
        EXPECT_TRUE(xIsCursorVisible());
        m_rig->Say("start_list play_ad 1");
        m_rig->Say("list_item play_ad 0 good.srf Fizzy 5000");
        m_rig->Say("end_list play_ad");
        ASSERT_TRUE(m_rig->StepUntil([this] { return Ads()->GetAdPlayer()->IsPlaying(); }, 60));
        EXPECT_FALSE(xIsCursorVisible()) << "the cursor shows over the ad";
        if (interrupted)
        {
            // The next round: the ads screen closes mid-ad and the round screen shows the cursor.
            m_rig->Say("start_comp_round 30000 25000 1 QRM Sports");
            // The wait also needs a current screen, because the cursor is shown by the round
            // screen that follows.
            ASSERT_TRUE(m_rig->StepUntil(
                [this] { return !Ads()->IsActive() && m_rig->UI()->GetCurrentScreen() != nullptr; }, 120));
            m_rig->Steps(5);
            EXPECT_TRUE(xIsCursorVisible());
        }
        else
        {
            ASSERT_TRUE(m_rig->StepUntil([] { return SlotText(AdsUI::cTextSlot) == cBackText; }, 600));
            EXPECT_TRUE(xIsCursorVisible());
            m_rig->Say("start_comp_round 30000 25000 1 QRM Sports");
            ASSERT_TRUE(m_rig->StepUntil([this] { return !Ads()->IsActive(); }, 120));
        }
    }
    EXPECT_EQ(m_rig->Close(), 0);
}
