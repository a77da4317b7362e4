// The room chooser's greeting, built by the tool, played by the client's own chain: the resource service
// over the built file, the host voice, the sound service with the voice raised 2.5 times at volume level
// 6, and the real mixer. Nothing it writes reaches full scale.
#include "CaptureWaveOut.h"
#include "FakeClock.h"
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/SoundService.h"
#include "SoundLevels.h"
#include "SrfTestFolder.h"
#include "SrfWriter.h"
#include "VoiceBuilder.h"
#include "VoiceScript.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace
{
// Notes when the phrase ends.
class Screen : public EventHandler
{
public:
    explicit Screen(EventHandler* pParent) : EventHandler(pParent) { SetName("Screen"); }
    int16_t Handle(Event& event) override
    {
        if (event.GetType() == ET_HostVoicePhraseStart)
            m_started = true;
        if (event.GetType() == ET_HostVoicePhraseDone)
            m_done = true;
        return EventHandler::Handle(event);
    }
    bool m_started = false;
    bool m_done = false;
};

// The room chooser's voice file as the tool builds it.
std::vector<uint8_t> ChooserVoiceFile()
{
    std::vector<VoiceScript::Line> lines;
    std::string error;
    EXPECT_TRUE(VoiceScript::Load(VoiceScript::DefaultPath(), lines, error)) << error;
    std::map<int32_t, VoiceScript::Line> script;
    for (const auto& line : lines)
        script[line.id] = line;
    SrfWriter writer(1);
    for (const auto& child : StandardResourceTable::Children())
    {
        if (std::string(child.file) != "VChoose.srf")
            continue;
        std::vector<uint8_t> wave;
        EXPECT_TRUE(VoiceBuilder::Wave(script[child.id], wave, error)) << error;
        writer.Add(xSrfMakeType("Mn01"), child.id, wave);
    }
    writer.AddVersionText("1.1.0.1");
    return writer.Build();
}
} // namespace

TEST(ChooserVoiceLevel, FirstPhraseAtVolumeSixHasNoSampleAtFullScale)
{
    FakeClock clock(1000);
    CaptureWaveOut::Install install;
    SrfTestFolder folder;
    folder.Put("Voice/VChoose.srf", ChooserVoiceFile());
    auto resources = std::make_unique<ResourceService>(nullptr);
    EventHandler root(nullptr);
    SoundService* master = CreateSoundService(&root, 1);
    ASSERT_NE(master, nullptr);
    master->Init();
    {
        auto screen = std::make_unique<Screen>(&root);
        auto voice = std::make_unique<HostVoiceService>(screen.get());
        voice->Init();
        voice->AddPhrase(1224, 1224);
        // Volume level 6 is a master volume of 1.0; the chooser multiplies the voice channel's volume by 2.5.
        master->SetMainVolume(1.0);
        master->SetChannelVolume(2, master->GetChannelVolume(2) * 2.5);
        for (int step = 0; step < 200; ++step) // loading announces blocking that the mixer covers first
        {
            clock.Advance(10);
            root.HandleEvents();
        }
        voice->PlayPhrase(1224);
        for (int step = 0; step < 2000 && !screen->m_done; ++step)
        {
            clock.Advance(10);
            root.HandleEvents();
        }
        EXPECT_TRUE(screen->m_started);
        EXPECT_TRUE(screen->m_done);
    }
    std::vector<int16_t> out = CaptureWaveOut::Current()->Samples();
    delete master;

    int peak = SoundLevels::Peak(out);
    size_t heard = std::count_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    EXPECT_GT(heard, 22050u) << "the greeting was not played";
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 32767 / 4) << "the greeting is far quieter than it should be";
    std::printf("chooser greeting through the client: peak %d (%.1f dBFS)\n", peak, SoundLevels::PeakDb(out));
}
