// The ad player inside the whole program's show: an ad file packed by our own tools at test time plays its
// scenes in order over its sound at full volume and reports its end; the volume comes back at every
// unload; a file that is damaged, empty, missing or outside the ad folder is skipped and play goes on.
#include "GameClient/Ads/AdPlayService.h"
#include "ArtSkeleton.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/UI/UIManager.h"
#include "RecordingUser.h"
#include "ShowRig.h"
#include "SoundBlocks.h"
#include "SrfWriter.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xSrf.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Fixture whose tests each get a rig already playing, and an Ads folder holding one good ad packed
// at test time plus a truncated and an empty copy of it. The ad player has started, and its
// channel was set to 0.5 so that a jump to 1.0 and a return to 0.5 are both visible.
class AdPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_rig = std::make_unique<ShowRig>();
        ASSERT_TRUE(m_rig->StartPlaying()) << m_rig->Failure();
        m_folder = m_rig->Folder() + "Ads/";
        std::filesystem::create_directories(m_folder);
        SrfWriter writer(2);
        writer.AddVersionText("ad 1");
        writer.Add(xSrfMakeType("off4"), AdPlayService::cArt,
                   ArtSkeleton::BuildStrip(AdPlayService::cArt, 800));
        writer.Add(xSrfMakeType("snd "), AdPlayService::cSound, SoundBlocks::ConstantWave(1000, 11025));
        std::string error;
        ASSERT_TRUE(writer.WriteFile(m_folder + "good.srf", error)) << error;
        std::ifstream in(m_folder + "good.srf", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only the first 40 bytes of the good file are kept, which makes the damaged ad; the next
        // line leaves a zero-byte one.
        std::ofstream(m_folder + "truncated.srf", std::ios::binary).write(bytes.data(), 40);
        std::ofstream(m_folder + "empty.srf", std::ios::binary);
        // The recorder is the user the ad player answers to; tests count its events, and TearDown
        // deletes the ad before it.
        m_user = new RecordingUser(m_rig->UI(), "AdScreen");
        m_ad = new AdPlayService(m_user);
        m_ad->Init(m_folder.c_str(), 20030);
        m_user->Post(Event(ET_Startup));
        m_ad->Post(Event(ET_Startup));
        // Both startups must be handled within two rig steps before the player is checked for
        // being active.
        ASSERT_EQ(m_rig->Steps(2), 0);
        ASSERT_TRUE(m_ad->IsActive());
        // The volume is set after startup, so any later value of 1.0 comes from play and any 0.5
        // from a restore.
        SoundService::GetMasterInstance()->SetChannelVolume(AdPlayService::cChannel, 0.5);
    }

    void TearDown() override
    {
        delete m_ad;
        delete m_user;
        if (m_rig)
        {
            // The rig closes last, after the services built on it are gone, and must report 0.
            EXPECT_EQ(m_rig->Close(), 0);
        }
    }

    // Parameter 0 is the file name, looked up through the player's folder; parameter 1 is the
    // second name that GetSecondName and the ad-played record report.
    void Load(const std::string& name, const char* second = "Sponsor")
    {
        Event load(ET_Load);
        load.SetParam(0, name.c_str());
        load.SetParam(1, second);
        m_ad->Post(load);
        ASSERT_EQ(m_rig->Steps(2), 0);
    }

    void Play()
    {
        m_ad->Post(Event(ET_AdPlay));
        ASSERT_EQ(m_rig->Steps(1), 0);
    }

    static double Volume()
    {
        return SoundService::GetMasterInstance()->GetChannelVolume(AdPlayService::cChannel);
    }

    std::unique_ptr<ShowRig> m_rig;
    std::string m_folder;
    RecordingUser* m_user = nullptr;
    AdPlayService* m_ad = nullptr;
};
} // namespace

TEST_F(AdPlayer, AnAdPlaysItsScenesAtFullVolumeAndReportsItsEnd)
{
    Load("good.srf", "Fizzy");
    EXPECT_EQ(m_user->Count(ET_LoadDone), 1);
    Play();
    EXPECT_DOUBLE_EQ(Volume(), 1.0);
    // The test gives the ad up to 200 rig steps to report its end; the unload that follows is what
    // brings the volume back to 0.5 and clears IsLoaded.
    ASSERT_TRUE(m_rig->StepUntil([this] { return m_user->Count(ET_AdPlayDone) == 1; }, 200));
    EXPECT_FALSE(m_ad->IsLoaded());
    EXPECT_DOUBLE_EQ(Volume(), 0.5);
    // The ad-played record names the ad's second name and its half-second sound, rounded to a second.
    bool recorded = false;
    for (const std::string& line : m_rig->TakeSentLines())
        if (line.find("log_string \"QRM,2,") != std::string::npos &&
            line.find(",Fizzy,1\"") != std::string::npos)
            recorded = true;
    EXPECT_TRUE(recorded);
    const std::vector<std::string> lines = m_rig->Trace().Texts();
    // Each lookup returns the index of the first trace line holding the text, or lines.size() when
    // there is none, so a missing line fails both ordering checks.
    auto at = [&](const char* text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(text) != std::string::npos; }) -
               lines.begin();
    };
    EXPECT_LT(at("AdPlayService: Load"), at("AdPlayService: Play."));
    EXPECT_LT(at("AdPlayService: Play."), at("AdPlayService: Unload."));
    EXPECT_FALSE(m_rig->Trace().Contains("is NOT TRUE"));
}

// The ad draws on its own engine over the show's place in the window, not at the window's corner.
TEST_F(AdPlayer, TheAdIsDrawnWhereTheShowIs)
{
    const HandlerRect show = m_rig->UI()->GetScreenBounds();
    // A zero offset would let an ad drawn at the window's corner pass, so the rig's window must be
    // wider than the show.
    ASSERT_GT(show.left, 0) << "the rig's window is larger than the show";
    const xRect& place = m_ad->GetAnimate()->GetEngine()->GetScreenPlace();
    EXPECT_EQ(place.left, show.left);
    EXPECT_EQ(place.top, show.top);
    EXPECT_EQ(place.right - place.left, 640);
    EXPECT_EQ(place.bottom - place.top, 480);
}

TEST_F(AdPlayer, ASecondLoadUnloadsTheFirstAndTheVolumeComesBack)
{
    Load("good.srf");
    Play();
    EXPECT_DOUBLE_EQ(Volume(), 1.0);
    // A load while an ad plays unloads that ad first: the volume drops back before the second file
    // is in.
    Load("good.srf", "Second");
    EXPECT_DOUBLE_EQ(Volume(), 0.5);
    EXPECT_TRUE(m_ad->IsLoaded());
    EXPECT_EQ(m_ad->GetSecondName(), "Second");
    EXPECT_EQ(m_user->Count(ET_LoadDone), 2);
}

TEST_F(AdPlayer, AShutdownInTheMiddleOfAnAdBringsTheVolumeBack)
{
    Load("good.srf");
    Play();
    EXPECT_DOUBLE_EQ(Volume(), 1.0);
    m_ad->Post(Event(ET_Shutdown));
    ASSERT_EQ(m_rig->Steps(2), 0);
    EXPECT_EQ(m_user->Count(ET_ShutdownDone), 1);
    EXPECT_DOUBLE_EQ(Volume(), 0.5);
    EXPECT_FALSE(m_ad->IsLoaded());
}

TEST_F(AdPlayer, AnUnloadAnswersUnloadDone)
{
    Load("good.srf");
    m_ad->Post(Event(ET_Unload));
    ASSERT_EQ(m_rig->Steps(2), 0);
    EXPECT_EQ(m_user->Count(ET_UnloadDone), 1);
    EXPECT_FALSE(m_ad->IsLoaded());
}

TEST_F(AdPlayer, BadAdFilesAreSkippedAndPlayGoesOn)
{
    // "vanished.srf" was never written, and the last two names climb out of the ad folder, one
    // with backslashes.
    const char* names[] = {"truncated.srf", "empty.srf", "vanished.srf", "..\\..\\x.srf", "../x.srf"};
    int done = 0;
    for (const char* name : names)
    {
        // None of these files answers LoadDone, yet Play still answers AdPlayDone, so the count
        // rises by exactly one per file and the client stays playing.
        Load(name);
        Play();
        ++done;
        EXPECT_EQ(m_user->Count(ET_AdPlayDone), done) << name;
        EXPECT_EQ(m_user->Count(ET_LoadDone), 0) << name;
        EXPECT_FALSE(m_ad->IsLoaded()) << name;
        EXPECT_DOUBLE_EQ(Volume(), 0.5) << name;
    }
    EXPECT_TRUE(m_rig->Trace().Contains("ERROR: AdPlayService: the ad"));
    EXPECT_FALSE(m_rig->Trace().Contains("is NOT TRUE"));
    EXPECT_EQ(m_rig->Client()->GetState(), eClientPlaying);
    // A name that escapes the folder maps to an empty path, an absolute path is kept as it is, and
    // a plain name is joined to the folder.
    EXPECT_EQ(m_ad->PathOf("..\\..\\x.srf"), "");
    EXPECT_EQ(m_ad->PathOf("/abs/ad.srf"), "/abs/ad.srf");
    EXPECT_EQ(m_ad->PathOf("ad.srf"), m_folder + "ad.srf");
}
