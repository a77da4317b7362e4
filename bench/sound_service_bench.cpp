// The sound master's pass beside the mixer's own service on the same four playing channels (the ratio is
// the master's cost over the mixer's), and five seconds of looping music through SDL's dummy audio driver
// with the main loop's idle wait, counting underruns and CPU seconds per wall second.
#include "CaptureWaveOut.h"
#include "FakeClock.h"
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundService.h"
#include "SoundBlocks.h"
#include "SrfTestFolder.h"
#include "SrfWriter.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSrf.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t cMn01 = xSrfMakeType("Mn01");
// The iteration count is fixed rather than left to the library, so both pass benchmarks cover the
// same simulated time.
constexpr int cPassIterations = 20000; // 200 s of simulated sound each

// Content files with music, voice and effects; a master with four channels playing looped sounds and
// every one of the 128 slots loaded.
class Show
{
public:
    // With capture, the fake clock and capturing wave output are installed first, before anything
    // below loads or starts sound; without them the real output is used and there is no clock.
    explicit Show(bool capture)
    {
        if (capture)
        {
            m_clock = std::make_unique<FakeClock>(1000);
            m_install = std::make_unique<CaptureWaveOut::Install>();
        }
        m_folder = std::make_unique<SrfTestFolder>();
        // Music ids 3000-3003 last five seconds, effects 2000-2020 half a second, voice 1212-1214
        // one second.
        Put("Music/MComp.srf", 3000, 3003, 5 * 22050);
        Put("Sfx/Sfx.srf", 2000, 2020, 22050 / 2);
        Put("Voice/VVote.srf", 1212, 1214, 22050);
        m_resources = std::make_unique<ResourceService>(nullptr);
        SoundService::SetNoSoundSetting(0);
        // The master hangs off the root handler; the slaves created below hang off m_user.
        m_master = CreateSoundService(&m_root, 1);
        m_master->Init();
        m_user = std::make_unique<EventHandler>(&m_root);
        // One user per 21 effects, as each holds one lock per sound.
        for (int i = 0; i < SoundService::csMaxSounds; ++i)
        {
            // With 128 slots, i = 0, 21, ..., 126 each start a slave: seven in all, the last
            // loading only i = 126 and 127, ids 2000 and 2001.
            if (i % 21 == 0)
                m_slaves.push_back(CreateSoundService(m_user.get(), 0));
            m_slaves.back()->LoadSound(2000 + i % 21, "Mn01", -1);
        }
        m_slave = m_slaves.front();
        // The returned value is kept and later passed to PlaySound for channel 0.
        m_music = m_slave->LoadSound(3000, "Mn01", 0);
    }
    ~Show()
    {
        // Teardown runs in reverse of construction: sound stopped and unloaded through the first
        // slave, slaves deleted before the handler they hang off, the master next, resources and
        // content files last.
        m_slave->StopChannel(-1);
        for (int i = 0; i < SoundService::csMaxSounds; ++i)
            m_slave->UnloadSound(i);
        for (SoundService* slave : m_slaves)
            delete slave;
        m_user.reset();
        delete m_master;
        m_resources.reset();
        m_folder.reset();
    }
    void PlayAllChannels()
    {
        // Channel 0 plays the music; channels 1 to 3 are given 1, 2 and 3, all with 65535 loops.
        m_slave->PlaySound(0, m_music, 65535, 0);
        for (int16_t c = 1; c < 4; ++c)
            m_slave->PlaySound(c, c, 65535, 0);
    }
    // Only for a Show built with capture, since m_clock is null otherwise.
    void Advance(uint32_t ms) { m_clock->Advance(ms); }
    SoundService* Master() { return m_master; }

private:
    void Put(const char* file, int32_t first, int32_t last, uint32_t samples)
    {
        SrfWriter writer(2);
        for (int32_t id = first; id <= last; ++id)
            writer.Add(cMn01, id, SoundBlocks::ConstantWave(static_cast<int16_t>(id), samples));
        m_folder->Put(file, writer.Build());
    }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<CaptureWaveOut::Install> m_install;
    std::unique_ptr<SrfTestFolder> m_folder;
    std::unique_ptr<ResourceService> m_resources;
    EventHandler m_root{nullptr};
    SoundService* m_master = nullptr;
    std::unique_ptr<EventHandler> m_user;
    std::vector<SoundService*> m_slaves;
    SoundService* m_slave = nullptr;
    int32_t m_music = 0;
};

// Nanoseconds per pass of the mixer alone, read by BM_SoundMasterPass; it stays 0 if that
// benchmark has not run, and then no ratio is given.
double sMixerOnlyNs = 0;

void BM_MixerServiceOnly(benchmark::State& state)
{
    Show show(true);
    show.PlayAllChannels();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // Each pass moves the fake clock 10 ms and then services only the mixer.
        show.Advance(10);
        MixerService(250);
    }
    sMixerOnlyNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
}
BENCHMARK(BM_MixerServiceOnly)->Iterations(cPassIterations);

void BM_SoundMasterPass(benchmark::State& state)
{
    Show show(true);
    show.PlayAllChannels();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        show.Advance(10);
        // The same 10 ms step, with the master's whole pass in place of the direct mixer call.
        show.Master()->HandleEvents();
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                double(state.iterations());
    if (sMixerOnlyNs > 0)
        state.counters["ratio_to_mixer"] = ns / sMixerOnlyNs;
}
BENCHMARK(BM_SoundMasterPass)->Iterations(cPassIterations);

void BM_MusicRealTime(benchmark::State& state)
{
    // The last argument 0 keeps any audio driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Show show(false);
    // Skips when no mixer was opened during the Show's setup.
    if (!MixerIsOpen())
    {
        state.SkipWithError("no audio output");
        return;
    }
    show.PlayAllChannels();
    double cpu = 0, wall = 0;
    for (auto _ : state)
    {
        std::clock_t cpuStart = std::clock();
        auto start = std::chrono::steady_clock::now();
        // Five wall seconds of one master pass followed by an idle wait, as in the main loop.
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        {
            show.Master()->HandleEvents();
            xLoopIdleWait(5);
        }
        // std::clock counts process CPU time, so 0.25 s of CPU over 5 s of wall time reports 0.05.
        cpu += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["underruns"] = MixerUnderruns();
    state.counters["cpu_per_wall"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_MusicRealTime)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
