// The mixer over the real SDL2 wave output: the dummy driver opens and drains; the disk driver captures
// what the device really played.
#include "SoundBlocks.h"
#include "TestStreams.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/Sound/xWaveOut.h"
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// The suite's environment names the dummy driver; keep to it when run by hand as well.
struct DummyAudioByDefault
{
    DummyAudioByDefault() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
} sDummyAudioByDefault;

// Services the mixer on the real clock until the header is done; false when the watchdog ran out.
bool PlayUntilDone(SoundHeader& h, int watchdogMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchdogMs);
    while (!h.m_done)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MixerService(500);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
} // namespace

TEST(SdlWaveOut, DummyDriverPlaysASoundToItsEnd)
{
    ASSERT_EQ(MixerOpen(-1, 0x40, -1), eMixerOk);
    MixerResume();
    std::vector<uint8_t> w = SoundBlocks::ConstantWave(3000, 22050 / 4);
    SoundHeader h;
    h.m_data = w.data();
    h.m_dataSize = static_cast<uint32_t>(w.size());
    h.m_loopsLeft = 1;
    h.m_progressScale = 100;
    ASSERT_EQ(MixerQueue(0, &h), eQueueOk);
    EXPECT_TRUE(PlayUntilDone(h, 5000)) << "the sound never finished";
    EXPECT_EQ(h.m_progress, 100);
    EXPECT_GT(MixerOldestIndex(), 0) << "no buffer was ever reported played";
    MixerClose();
}

TEST(SdlWaveOut, DiskDriverCapturesTheMixedSamplesInOrder)
{
    std::string file = TestStreams::ScratchDir() + "/disk_audio.raw";
    std::remove(file.c_str());
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    std::string savedDriver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    int open = MixerOpen(-1, 0x40, -1);
    if (open != eMixerOk)
    {
        setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        GTEST_SKIP() << "SDL has no disk audio driver here";
    }
    MixerResume();
    // Never zero, so silence the device plays while it waits (under load) can be told apart.
    std::vector<int16_t> sweep = SoundBlocks::SineSweep(22050 / 2, 22050, 200, 3000, 12000);
    for (int16_t& s : sweep)
        s = static_cast<int16_t>(s + 14000);
    std::vector<uint8_t> w = SoundBlocks::Wave(sweep);
    SoundHeader h;
    h.m_data = w.data();
    h.m_dataSize = static_cast<uint32_t>(w.size());
    h.m_loopsLeft = 1;
    h.m_progressScale = 100;
    ASSERT_EQ(MixerQueue(0, &h), eQueueOk);
    bool done = PlayUntilDone(h, 8000);
    // Done is an estimate; keep the device going well past what was queued before closing it.
    for (int i = 0; i < 60; ++i)
    {
        MixerService(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MixerClose();
    setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    ASSERT_TRUE(done) << "the sound never finished";

    std::vector<uint8_t> bytes = SoundBlocks::ReadFile(file);
    std::vector<int16_t> played(bytes.size() / 2);
    std::memcpy(played.data(), bytes.data(), played.size() * 2);
    played.erase(std::remove(played.begin(), played.end(), 0), played.end());
    ASSERT_EQ(played.size(), sweep.size()) << "the device did not play every sample once";
    for (size_t i = 0; i < sweep.size(); ++i)
        ASSERT_EQ(played[i], sweep[i] * 256 >> 9) << "sample " << i;
}

TEST(SdlWaveOut, AWriteThatFindsNothingLeftToPlayIsAnUnderrun)
{
    xWaveOut* out = xCreateWaveOut();
    ASSERT_EQ(out->Open(cWaveFormat16Mono), 0);
    std::vector<uint8_t> buffer(cWaveBufferBytes, 0);
    ASSERT_TRUE(out->Write(0, buffer.data(), cWaveBufferBytes));
    ASSERT_TRUE(out->Write(1, buffer.data(), cWaveBufferBytes));
    // Let the device play everything (the dummy driver drains in real time).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!out->IsDone(1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(out->IsDone(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The first writes may already count one on a loaded machine (the device drains in real time): compare.
    const auto before = out->GetUnderruns();
    ASSERT_TRUE(out->Write(2, buffer.data(), cWaveBufferBytes));
    EXPECT_EQ(out->GetUnderruns(), before + 1);
    EXPECT_FALSE(out->IsLost());
    out->Reset();
    ASSERT_TRUE(out->Write(3, buffer.data(), cWaveBufferBytes));
    EXPECT_EQ(out->GetUnderruns(), before + 1) << "a reset starts playback afresh";
    out->Close();
    delete out;
}
