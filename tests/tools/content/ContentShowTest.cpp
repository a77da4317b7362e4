// The whole program's show over the built content set: screens draw our art (no simulated art, no missing
// resource), and snapshots of them are kept as goldens to look at.
#include "ArtLooks.h"
#include "BuiltContent.h"
#include "ContentArt.h"
#include "GameClient/Ads/AdPlayService.h"
#include "GlyphWriter.h"
#include "RecordingUser.h"
#include "SoundBlocks.h"
#include "SrfWriter.h"
#include "XPlat/X/xSrf.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Screens/AdsUI.h"
#include "GameClient/Screens/CompositionUI.h"
#include "GameClient/Screens/Display.h"
#include "GameClient/Screens/FaceoffVotingUI.h"
#include "GameClient/Screens/VotingUI.h"
#include "GameClient/Screens/WaitingToPlayUI.h"
#include "GameClient/UI/DisplayAcronym.h"
#include "GameClient/UI/EditControl.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include "XPlat/X/Graphics/xScene.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xRand.h"
#include "GameClient/Animate/AnimateService.h"
#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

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

    // Our ad's art over a two-second tone (the built ads carry no jingle without the sound builder).
    void WriteAd(const std::string& path)
    {
        ArtLooks looks;
        GlyphWriter glyphs;
        std::string error;
        ASSERT_TRUE(glyphs.Open(m_content.Folder() + "/Fonts/Quorsb__.ttf", error)) << error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        SrfWriter writer(2);
        writer.AddVersionText("ad 1");
        writer.Add(xSrfMakeType("off4"), AdPlayService::cArt,
                   ContentArt(looks, &glyphs).AdStrip("Harbour Lights Tea", 2, 0, 153, 153));
        writer.Add(xSrfMakeType("snd "), AdPlayService::cSound, SoundBlocks::ConstantWave(1000, 44100));
        ASSERT_TRUE(writer.WriteFile(path, error)) << error;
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

namespace
{
// Whether any scene of an animation still shows more than a clear pixel: a scene that is done keeps its
// last frame on screen, so our art ends every scene that plays out on a clear one.
std::string ShownScenes(AnimateService* anim, const char* owner)
{
    std::string shown;
    xScene* scenes = anim ? anim->GetScenePlayer() : nullptr;
    for (int16_t c = 0; scenes && c < 100; ++c)
    {
        if (!scenes->IsSceneUsed(c))
            continue;
        const xRect r = anim->GetFrameBounds(scenes->GetFrame(c));
        if (r.right - r.left > 1 || r.bottom - r.top > 1)
            shown += std::string(owner) + " channel " + std::to_string(c) + " frame " +
                     std::to_string(scenes->GetFrame(c)) + "; ";
    }
    return shown;
}
} // namespace

// The composition round closes as the voting round starts: nothing of its panels, title, answer field or
// letters stays behind the next screen.
TEST_F(ContentShow, TheCompositionRoundLeavesNothingBehindWhenItCloses)
{
    m_rig->Say("start_comp_round 60000 55000 1 QRM Sports");
    CompositionUI* screen = nullptr;
    ASSERT_TRUE(m_rig->StepUntil(
        [&] {
            screen = dynamic_cast<CompositionUI*>(m_rig->UI()->GetCurrentScreen());
            return screen && screen->GetEdit()->IsEnabled();
        },
        300));
    m_rig->Say("start_voting_round 30000 25000 1");
    ASSERT_TRUE(m_rig->StepUntil([&] { return !screen->IsActive(); }, 600)) << "the round never closed";
    m_rig->Steps(5);
    EXPECT_EQ(ShownScenes(screen->GetAnimate(), "screen") +
                  ShownScenes(screen->GetEdit()->GetAnimate(), "answer field") +
                  ShownScenes(screen->GetAcronymDisplay()->GetAnimate(), "letters"),
              "");
    ExpectNoMissingArt();
}

TEST_F(ContentShow, TheVotingBoardWithFourteenAnswersAboveTheChatBoxAndPlayerList)
{
    // Thirteen others and the player fill the player list; the last answer is the player's own.
    const int others = Display::cEntries - 1;
    const std::string own = QuorGameService::GetNickname();
    auto nickname = [&](int i) { return i < others ? "ip" + std::to_string(100 + i) : own; };
    for (int i = 0; i < others; ++i)
        m_rig->Say("player add " + nickname(i) + " 0 Player" + std::to_string(i));
    xRandSeed(7);
    m_rig->Say("start_voting_round 30000 25000 1");
    m_rig->Say("start_list answer " + std::to_string(Display::cEntries));
    for (int i = 0; i < Display::cEntries; ++i)
        m_rig->Say("list_item answer " + std::to_string(i) + " " + nickname(i) + " \"answer number " +
                   std::to_string(i + 1) + " of the round\"");
    m_rig->Say("end_list answer");
    VotingUI* screen = nullptr;
    ASSERT_TRUE(m_rig->StepUntil(
        [&] {
            screen = dynamic_cast<VotingUI*>(m_rig->UI()->GetCurrentScreen());
            return screen && screen->IsRunning() && screen->AreVotesOpen();
        },
        600));
    m_rig->Steps(60);
    const Display* board = screen->GetBoard();
    for (int i = 0; i < Display::cEntries; ++i)
        EXPECT_TRUE(board->GetEntry(i).used) << i;
    EXPECT_EQ(m_rig->Snapshot("content_voting_800x600"), "");
    ExpectNoMissingArt();

    // The third column's buttons take the click: a vote for another player's answer goes out.
    int target = Display::cEntries - 1;
    if (board->GetEntry(target).nickname == own)
        --target;
    const std::string author = board->GetEntry(target).nickname;
    m_rig->TakeSentLines();
    m_rig->Click(80 + 6 + 211 * (target / 5) + 15, 60 + 78 + 34 * (target % 5) + 16);
    m_rig->Steps(6);
    std::vector<std::string> votes;
    for (const std::string& line : m_rig->TakeSentLines())
        if (line.find("response vote") != std::string::npos)
            votes.push_back(line);
    EXPECT_EQ(votes, std::vector<std::string>{"ZireZir: response vote " + author + " 1"});
}

TEST_F(ContentShow, TheFaceoffVoteWithBothButtonsAboveTheChatBoxAndPlayerList)
{
    m_rig->Say("player add amy 0 AmyB");
    m_rig->Say("player add bob 0 BobC");
    m_rig->Steps(4);
    m_rig->Say("start_faceoff faceoff_voter 6000 0 amy bob");
    m_rig->Steps(10);
    m_rig->Say("start_faceoff_voting_round 30000 25000 1 ABC");
    m_rig->Say("start_list answer 2");
    m_rig->Say("list_item answer 0 amy \"apple bread cake\"");
    m_rig->Say("list_item answer 1 bob \"big brown cow\"");
    m_rig->Say("end_list answer");
    FaceoffVotingUI* screen = nullptr;
    ASSERT_TRUE(m_rig->StepUntil(
        [&] {
            screen = dynamic_cast<FaceoffVotingUI*>(m_rig->UI()->GetCurrentScreen());
            return screen && screen->CanVote();
        },
        300));
    m_rig->Steps(10);
    EXPECT_EQ(m_rig->Snapshot("content_faceoff_vote_800x600"), "");
    ExpectNoMissingArt();

    // Button "2" beside the second answer votes for the answer shown second.
    m_rig->TakeSentLines();
    m_rig->Click(80 + 390, 60 + 231);
    m_rig->Steps(6);
    std::vector<std::string> votes;
    for (const std::string& line : m_rig->TakeSentLines())
        if (line.find("response vote") != std::string::npos)
            votes.push_back(line);
    const std::string second = screen->IsSwapped() ? "amy" : "bob";
    EXPECT_EQ(votes, std::vector<std::string>{"ZireZir: response vote " + second + " 1"});
}

// Our ad plays as the ad player plays every ad: the opening wipe uncovers the picture, which holds while
// the jingle sounds; the closing wipe takes it away and the ad ends.
TEST_F(ContentShow, TheAdShowsItsPictureOnceItsWipeHasOpenedAndEndsAfterTheClosingWipe)
{
    const std::string folder = m_rig->Folder() + "Ads/";
    ASSERT_NO_FATAL_FAILURE(WriteAd(folder + "Sponsor.srf"));

    auto* user = new RecordingUser(m_rig->UI(), "AdScreen");
    auto* ad = new AdPlayService(user);
    ad->Init(folder.c_str(), 20030);
    user->Post(Event(ET_Startup));
    ad->Post(Event(ET_Startup));
    Event load(ET_Load);
    load.SetParam(0, "Sponsor.srf");
    load.SetParam(1, "Sponsor");
    ad->Post(load);
    ASSERT_EQ(m_rig->Steps(2), 0);
    ASSERT_EQ(user->Count(ET_LoadDone), 1);
    ad->Post(Event(ET_AdPlay));
    xScene* scenes = ad->GetAnimate()->GetScenePlayer();
    // The wipe has run out and the picture holds on its frame.
    ASSERT_TRUE(m_rig->StepUntil(
        [&] { return !scenes->IsSceneUsed(0) && scenes->IsSceneUsed(1) && scenes->GetFrame(1) == 200; }, 200));
    m_rig->Steps(2);
    EXPECT_EQ(m_rig->Snapshot("content_ad_picture_800x600"), "");
    // The show keeps painting under the ad (an ad break hides its screens): none of it shows through.
    AnimateService::GetMasterInstance()->GetEngine()->InvalidateAll();
    m_rig->Steps(2);
    EXPECT_EQ(m_rig->Snapshot("content_ad_picture_800x600"), "");
    ASSERT_TRUE(m_rig->StepUntil([&] { return user->Count(ET_AdPlayDone) == 1; }, 400));
    ExpectNoMissingArt();
    delete ad;
    delete user;
}

// In an ad break the show is hidden behind the ad, which shows whole once its wipe has run.
TEST_F(ContentShow, TheAdBreakShowsTheWholeAdOverTheHiddenShow)
{
    ASSERT_NO_FATAL_FAILURE(WriteAd(std::string(m_rig->Client()->GetAdFolderPath()) + "/Ad1.srf"));
    m_rig->Say("start_comp_round 60000 55000 1 QRM Sports");
    ASSERT_TRUE(m_rig->StepUntil([this] { return m_rig->UI()->GetUIState() == eUIComposition; }, 60));
    m_rig->Steps(30);
    m_rig->Say("start_ad 10000");
    m_rig->Say("start_list play_ad 1");
    m_rig->Say("list_item play_ad 0 Ad1.srf Nimbus 2000");
    m_rig->Say("end_list play_ad");
    ASSERT_TRUE(m_rig->StepUntil([this] { return m_rig->Trace().Contains("AdsUI: Playing Ad file name"); }, 600));
    auto* ads = dynamic_cast<AdsUI*>(m_rig->UI()->GetScreen(eScreenAds));
    ASSERT_NE(ads, nullptr);
    xScene* scenes = ads->GetAdPlayer()->GetAnimate()->GetScenePlayer();
    ASSERT_TRUE(m_rig->StepUntil(
        [&] { return !scenes->IsSceneUsed(0) && scenes->IsSceneUsed(1) && scenes->GetFrame(1) == 200; }, 200));
    m_rig->Steps(2);
    EXPECT_EQ(m_rig->Snapshot("content_ad_break_800x600"), "");
    ExpectNoMissingArt();
}
