// Sound test fixture.
#include "SoundFixture.h"
#include "SoundBlocks.h"
#include "SrfWriter.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
constexpr uint32_t cMn01 = xSrfMakeType("Mn01");

// One row of default content: every ID from first to last in the file gets a sound ms long.
struct DefaultSound
{
    const char* file;
    int32_t first, last;
    uint32_t ms;
};
const DefaultSound cDefaults[] = {
    {"Voice/Numbers.srf", 1101, 1107, 300}, {"Voice/Numbers.srf", 1199, 1199, 300},
    {"Voice/VVote.srf", 1212, 1214, 500},   {"Voice/VComp.srf", 1201, 1203, 400},
    {"Sfx/Sfx.srf", 2000, 2020, 200},       {"Music/MComp.srf", 3000, 3000, 1000},
    {"Music/MComp.srf", 3001, 3003, 500},
};
} // namespace

// Sound events become "start", "done" or "channel" plus their first parameter; others use the type
// name plus the first parameter when there is one. Each entry is stamped with xTickCount, the fake
// clock under the fixture, and the event then goes on to EventHandler::Handle.
int16_t EventLog::Handle(Event& event)
{
    std::string text;
    switch (event.GetType())
    {
    case ET_SoundStart:
        text = "start " + std::to_string(event.GetParam(0));
        break;
    case ET_SoundDone:
        text = "done " + std::to_string(event.GetParam(0));
        break;
    case ET_SoundChannelDone:
        text = "channel " + std::to_string(event.GetParam(0));
        break;
    default:
        text = event.GetTypeName(event.GetType());
        if (event.GetParamType(0) != ePTNone)
            text += " " + std::to_string(static_cast<long>(event.GetParam(0)));
        break;
    }
    m_entries.push_back({text, xTickCount()});
    return EventHandler::Handle(event);
}

std::vector<std::string> EventLog::Texts() const
{
    std::vector<std::string> out;
    for (const Entry& e : m_entries)
        out.push_back(e.text);
    return out;
}

void SoundFixture::SetUp()
{
    if (!m_realOutput)
    {
        // The fake clock and capture are installed only without m_realOutput, so Run advances time
        // instead of sleeping.
        m_clock = std::make_unique<FakeClock>(csStart);
        m_install = std::make_unique<CaptureWaveOut::Install>();
    }
    m_folder = std::make_unique<SrfTestFolder>();
    for (const DefaultSound& d : cDefaults)
        for (int32_t id = d.first; id <= d.last; ++id)
            m_content[d.file][id] =
                SoundBlocks::ConstantWave(static_cast<int16_t>(2 * Heard(id)), d.ms * 441 / 20);
    WriteContent();
    // The resource service is created only after the content files are written.
    m_resources = std::make_unique<ResourceService>(nullptr);
}

void SoundFixture::TearDown()
{
    // The master is deleted before the resources and folder it loaded from, and the no-sound
    // setting is reset so the next test starts from the mixer.
    StopSound();
    m_resources.reset();
    m_folder.reset();
    SoundService::SetNoSoundSetting(0);
    m_install.reset();
    m_clock.reset();
}

void SoundFixture::PutSound(const std::string& file, int32_t id, uint32_t ms)
{
    PutBytes(file, id, SoundBlocks::ConstantWave(static_cast<int16_t>(2 * Heard(id)), ms * 441 / 20));
}

void SoundFixture::PutBytes(const std::string& file, int32_t id, const std::vector<uint8_t>& bytes)
{
    m_content[file][id] = bytes;
    // Every file is rewritten on each change, not only the one named.
    WriteContent();
}

void SoundFixture::WriteContent()
{
    for (const auto& [file, sounds] : m_content)
    {
        // Each file is rebuilt from m_content with a version text, so PutSound and PutBytes
        // replace a single ID and leave the others as they were.
        SrfWriter writer(2);
        writer.AddVersionText("1.0.0.1");
        for (const auto& [id, bytes] : sounds)
            writer.Add(cMn01, id, bytes);
        m_folder->Put(file, writer.Build());
    }
}

void SoundFixture::StartSound(bool silent)
{
    SoundService::SetNoSoundSetting(silent ? 1 : 0);
    // The master is parented to m_root, so its events come through the same HandleEvents pass as
    // the test's logs.
    m_pMaster = CreateSoundService(&m_root, 1);
    ASSERT_NE(m_pMaster, nullptr);
    m_pMaster->Init();
}

void SoundFixture::StopSound()
{
    delete m_pMaster;
    m_pMaster = nullptr;
}

void SoundFixture::Run(uint32_t ms, uint32_t step)
{
    // Time moves in whole steps, so a length that is not a multiple of step overshoots: Run(25)
    // advances 30 ms. A step of 0 would never end.
    for (uint32_t t = 0; t < ms; t += step)
    {
        if (m_clock)
            m_clock->Advance(step);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(step));
        // Events are handled after each step, so anything posted during a step is delivered within
        // that step.
        m_root.HandleEvents();
    }
}

std::vector<int16_t> SoundFixture::Captured() const
{
    CaptureWaveOut* out = CaptureWaveOut::Current();
    // Without a current capture, under real output, this yields an empty vector, so counts read 0
    // and FirstHeard reads -1.
    return out ? out->Samples() : std::vector<int16_t>();
}

size_t SoundFixture::CountHeard(int32_t id) const
{
    std::vector<int16_t> s = Captured();
    return static_cast<size_t>(std::count(s.begin(), s.end(), Heard(id)));
}

long SoundFixture::FirstHeard(int32_t id) const
{
    std::vector<int16_t> s = Captured();
    auto it = std::find(s.begin(), s.end(), Heard(id));
    // The result is an index into the captured samples, so differences between two results are
    // lengths in samples.
    return it == s.end() ? -1 : static_cast<long>(it - s.begin());
}
