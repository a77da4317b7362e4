// The mixer engine's own behaviour, read from the captured output: volume levels, the immediate flag,
// damaged sound data, a full channel queue, sounds from a caller's reader and reloads during an update.
#include "GameClient/Sound/SoundServiceX.h"
#include "SoundBlocks.h"
#include "SoundFixture.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>

namespace
{
// Type code of the sound records written into every test SRF.
constexpr uint32_t cMn01 = xSrfMakeType("Mn01");

// Mixer only: the engine is checked in SetUp, and results are read from captured samples and
// channel levels.
class MixerEngine : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        StartSound(false);
        ASSERT_EQ(SoundService::GetEngineType(), SoundService::eEngineMixer);
        m_user = std::make_unique<EventLog>(&m_root);
        // A second service, created with 0 where the fixture's master is created with 1; its
        // start, done and channel events go to m_user. It is deleted in TearDown before m_user.
        m_slave = CreateSoundService(m_user.get(), 0);
    }
    void TearDown() override
    {
        delete m_slave;
        m_user.reset();
        SoundFixture::TearDown();
    }
    // An SRF image in memory with the given sounds, opened in m_reader.
    void OpenImage(const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& sounds)
    {
        SrfWriter writer;
        for (const auto& [id, bytes] : sounds)
            writer.Add(cMn01, id, bytes);
        // The image is kept in m_image for the fixture's lifetime because AddImage is handed a
        // pointer into it.
        m_image = writer.Build();
        // xProtected must return 0, meaning adding the image raised nothing.
        ASSERT_EQ(xProtected([&] { m_reader.AddImage(0, m_image.data(), m_image.size(), "Ad.srf", 0); }), 0);
    }
    // Counts captured samples equal to a value, which here is the scaled level of a sound's
    // constant.
    size_t Count(int16_t value) const
    {
        std::vector<int16_t> s = Captured();
        return static_cast<size_t>(std::count(s.begin(), s.end(), value));
    }

    std::unique_ptr<EventLog> m_user;
    SoundService* m_slave = nullptr;
    SrfWriter::Bytes m_image;
    xSrf m_reader{"Ad"};
};
} // namespace

TEST_F(MixerEngine, VolumesBecomeChannelLevels)
{
    // 2205 samples of value 1000 at 22050 Hz give 100 ms.
    OpenImage({{500, SoundBlocks::ConstantWave(1000, 2205)}});
    int32_t index = m_slave->LoadSoundFromSrf(&m_reader, 500, "Mn01", -1);
    EXPECT_EQ(m_slave->GetSoundDuration(index), 100u);
    EXPECT_EQ(m_slave->SetMainVolume(0.5), 1.0);
    EXPECT_EQ(m_slave->SetChannelVolume(2, 2.5), 1.0);
    Settle();
    // Main 0.5 times channel 2.5 gives level 320, and channel 0 at 1.0 gives 128; 256 therefore
    // stands for unit gain.
    EXPECT_EQ(MixerChannelLevel(2), 320);
    EXPECT_EQ(MixerChannelLevel(0), 128);
    m_slave->PlaySound(2, index, 1, 0);
    Run(600);
    // Level 320 maps a sample of 1000 to 1000 × 320 / 512 = 625, heard for all 2205 samples.
    EXPECT_EQ(Count(625), 2205u);

    // Muting channel 2 zeroes only its level; channel 3 keeps the main volume's 128.
    m_slave->SetChannelMute(2, 1);
    Run(10);
    EXPECT_EQ(MixerChannelLevel(2), 0);
    EXPECT_EQ(MixerChannelLevel(3), 128);
    m_slave->SetChannelMute(2, 0);
    // Main mute zeroes all four channel levels.
    m_slave->SetMainMute(1);
    Run(10);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(MixerChannelLevel(c), 0) << c;
    // Puts back the mute and volumes this test changed before discarding the sound.
    m_slave->SetMainMute(0);
    m_slave->SetMainVolume(1.0);
    m_slave->SetChannelVolume(2, 1.0);
    m_slave->DiscardSound(index);
}

TEST_F(MixerEngine, TheImmediateFlagCutsEveryChannel)
{
    PutSound("Music/MComp.srf", 3000, 5000);
    int32_t music = m_slave->LoadSound(3000, "Mn01", -1);
    int32_t voice = m_slave->LoadSound(1212, "Mn01", -1);
    int32_t effect = m_slave->LoadSound(2000, "Mn01", -1);
    Settle();
    m_slave->PlaySound(0, music, 1, 0);
    // Voice loops three times, so it is still sounding when the effect starts.
    m_slave->PlaySound(2, voice, 3, 0);
    Run(1000);
    TraceCapture trace;
    // The last argument 1 starts the effect immediately, cutting music and voice.
    m_slave->PlaySound(3, effect, 1, 1);
    EXPECT_TRUE(trace.Contains("**** Attention: SoundService is starting sound immediately! ****"));
    // Only samples captured after the immediate start are compared.
    size_t before = Captured().size();
    Run(1000);
    std::vector<int16_t> after = Captured();
    after.erase(after.begin(), after.begin() + long(before));
    EXPECT_EQ(std::count(after.begin(), after.end(), Heard(3000)), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), Heard(1212)), 0);
    // 4410 samples is the effect's full 200 ms, while the cut sounds are heard not at all.
    EXPECT_EQ(std::count(after.begin(), after.end(), Heard(2000)), 4410);
    std::vector<std::string> log = m_user->Texts();
    for (int32_t index : {music, voice, effect})
        EXPECT_EQ(std::count(log.begin(), log.end(), "done " + std::to_string(index)), 1) << index;
    for (int32_t index : {music, voice, effect})
        m_slave->UnloadSound(index);
}

TEST_F(MixerEngine, DamagedSoundDataStartsAndEndsInSilence)
{
    SoundBlocks::WaveFormat cd;
    cd.rate = 44100;
    // 4410 samples declared at 44100 Hz, a rate the mixer rejects, so the duration reads 0.
    PutBytes("Sfx/Sfx.srf", 2004, SoundBlocks::Wave(std::vector<int16_t>(4410, 2 * Heard(2004)), cd));
    // Announces 50 blocks of ADPCM but holds two.
    PutBytes("Voice/VVote.srf", 1213, SoundBlocks::Xima(50, std::vector<uint8_t>(68, 0x11)));
    int32_t effect = m_slave->LoadSound(2004, "Mn01", -1);
    int32_t voice = m_slave->LoadSound(1213, "Mn01", -1);
    EXPECT_EQ(m_slave->GetSoundDuration(effect), 0u);
    Settle();
    size_t before = Captured().size();
    TraceCapture trace;
    EXPECT_EQ(xProtected([&] {
                  m_slave->PlaySound(3, effect, 1, 0);
                  m_slave->PlaySound(2, voice, 1, 0);
              }),
              0);
    Run(500);
    std::string e = std::to_string(effect), v = std::to_string(voice);
    std::vector<std::string> log = m_user->Texts();
    for (const std::string& text : std::vector<std::string>{"start " + e, "done " + e, "start " + v,
                                                            "done " + v, "channel 3", "channel 2"})
        EXPECT_EQ(std::count(log.begin(), log.end(), text), 1) << text;
    std::vector<int16_t> after = Captured();
    // Every sample after the start is silence, and the error code stays 0.
    EXPECT_TRUE(std::all_of(after.begin() + long(before), after.end(), [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(trace.Contains("Sound data is corrupt or wrong sampling rate or wrong format"));
    EXPECT_EQ(xGetErrorCode(), 0);
    m_slave->UnloadSound(effect);
    m_slave->UnloadSound(voice);
}

TEST_F(MixerEngine, AFullChannelQueueSkipsTheSoundsItCannotHold)
{
    // 70 short sounds from the ad player's own file, each with its own value.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> sounds;
    for (int32_t i = 0; i < 70; ++i)
        sounds.push_back({600 + i, SoundBlocks::ConstantWave(static_cast<int16_t>(2 * (100 + i)), 220)});
    OpenImage(sounds);
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < 70; ++i)
        slots.push_back(m_slave->LoadSoundFromSrf(&m_reader, 600 + i, "Mn01", -1));
    Settle();
    EXPECT_EQ(xProtected([&] {
                  for (int32_t slot : slots)
                      m_slave->PlaySound(3, slot, 1, 0);
              }),
              0);
    // Clears the error code left by queueing the overflow.
    xSetErrorCode(0);
    Run(2500);
    std::vector<std::string> log = m_user->Texts();
    for (int32_t i = 0; i < 70; ++i)
    {
        std::string s = std::to_string(slots[size_t(i)]);
        EXPECT_EQ(std::count(log.begin(), log.end(), "start " + s), 1) << i;
        EXPECT_EQ(std::count(log.begin(), log.end(), "done " + s), 1) << i;
        // Only the first 64 queued sounds are heard in full; the other 6 are never heard, though
        // all 70 report start and done.
        if (i < 64)
            EXPECT_EQ(Count(static_cast<int16_t>(100 + i)), 220u) << i;
        else
            EXPECT_EQ(Count(static_cast<int16_t>(100 + i)), 0u) << i;
    }
    // The channel reports done once, after the whole queue.
    EXPECT_EQ(std::count(log.begin(), log.end(), "channel 3"), 1);
    for (int32_t slot : slots)
        m_slave->DiscardSound(slot);
}

TEST_F(MixerEngine, AnUpdateWaitsForAPlayingSoundAndReloadsAnIdleOneInPlace)
{
    PutSound("Music/MComp.srf", 3000, 3000);
    int32_t music = m_slave->LoadSound(3000, "Mn01", -1);
    // 3001 shares MComp.srf with 3000, so the same update reaches it while it is idle.
    int32_t other = m_slave->LoadSound(3001, "Mn01", -1);
    Settle();
    ResourceHandle file = m_resources->FindResource("MComp.srf", cResTypeSrfFile);
    m_folder->Put("Music/MComp.new", std::string("new"));
    // A new recording of 3000 at double length waits in the update.
    m_content["Music/MComp.srf"][3000] =
        SoundBlocks::ConstantWave(static_cast<int16_t>(2 * Heard(3000)), 6 * 22050);
    WriteContent();
    // The file is built with the new recording and read back, then the old 3000 ms version is
    // rewritten, so the new bytes exist only as the update file.
    std::string replacement = m_folder->Get("Music/MComp.srf");
    PutSound("Music/MComp.srf", 3000, 3000);
    m_folder->Put("Music/MComp.new", std::vector<uint8_t>(replacement.begin(), replacement.end()));
    m_resources->SetUpdateFile(file, "Music/MComp.new");

    m_slave->PlaySound(0, music, 1, 0);
    Run(500);
    TraceCapture trace;
    // Music is playing, so its reload is refused and the update stays pending, while idle 3001 is
    // reloaded.
    m_resources->ApplyPendingUpdates();
    EXPECT_TRUE(trace.Contains(
        "SoundService: Ignoring Reload request for sound resource which is currently playing."));
    EXPECT_EQ(m_resources->GetUpdatePath(file), "Music/MComp.new") << "still pending";
    Run(10);
    EXPECT_EQ(m_slave->GetSoundDuration(other), 500u) << "the one let go came back";
    Run(3000);
    // The music has ended after the 3000 ms run, so this attempt applies and clears the pending
    // path.
    m_resources->ApplyPendingUpdates();
    EXPECT_EQ(m_resources->GetUpdatePath(file), "");
    Run(10);
    EXPECT_EQ(m_slave->GetSoundDuration(music), 6000u) << "reloaded into the same slot";
    // The reloaded sound keeps its old index, and FindSound still finds it there.
    EXPECT_EQ(m_slave->FindSound(3000), music);
    m_slave->UnloadSound(music);
    m_slave->UnloadSound(other);
}
