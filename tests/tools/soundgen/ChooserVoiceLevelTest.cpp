// The host voice raised 2.5 times at full volume, as the room chooser and the instructions play it, stays
// below full scale through the real mixer.
#include "CaptureWaveOut.h"
#include "FakeClock.h"
#include "SoundLevels.h"
#include "VoiceBuilder.h"
#include "VoiceScript.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/Sound/xWaveOut.h"
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

TEST(ChooserVoiceLevel, FirstPhraseAtVolumeSixHasNoSampleAtFullScale)
{
    std::vector<VoiceScript::Line> lines;
    std::string error;
    ASSERT_TRUE(VoiceScript::Load(VoiceScript::DefaultPath(), lines, error)) << error;
    auto greeting = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.id == 1224; });
    ASSERT_NE(greeting, lines.end());
    std::vector<uint8_t> wave;
    ASSERT_TRUE(VoiceBuilder::Wave(*greeting, wave, error)) << error;

    FakeClock clock(1000);
    CaptureWaveOut::Install install;
    ASSERT_EQ(MixerOpen(-1, cWaveFormat16Mono, -1), eMixerOk);
    MixerResume();
    // Volume level 6 is a master volume of 1.0; the chooser multiplies the voice channel's volume by 2.5;
    // the sound service hands the mixer 256 x master x channel volume.
    SetChannelLevel(static_cast<int>(256.0 * 1.0 * 2.5 + 0.5), 2);
    SoundHeader header;
    header.m_data = wave.data();
    header.m_dataSize = static_cast<uint32_t>(wave.size());
    header.m_loopsLeft = 1;
    header.m_progressScale = 100;
    ASSERT_EQ(MixerQueue(2, &header), eQueueOk);
    for (int step = 0; step < 400 && !IsChannelIdle(2); ++step)
    {
        MixerService(200);
        clock.Advance(100);
    }
    ASSERT_TRUE(IsChannelIdle(2));
    std::vector<int16_t> out = CaptureWaveOut::Current()->Samples();
    MixerClose();

    int peak = SoundLevels::Peak(out);
    size_t heard = std::count_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    EXPECT_GT(heard, (wave.size() - 44) / 2 / 2) << "the phrase was not played";
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 32767 / 4) << "the phrase is far quieter than it should be";
    std::printf("chooser greeting through the mixer: peak %d (%.1f dBFS)\n", peak, SoundLevels::PeakDb(out));
}
