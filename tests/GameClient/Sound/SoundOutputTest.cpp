// The engine choice and a lost output, with SDL's own audio drivers: a driver name SDL does not have, the
// disk driver pointed at a file it cannot create, and the disk driver writing to a device that is always
// full (its writes fail, so SDL reports the device gone).
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/SoundServiceNone.h"
#include "GameClient/Sound/SoundServiceX.h"
#include "SoundBlocks.h"
#include "SoundFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
// Points SDL's audio at a driver (and the disk driver at a file) for the object's lifetime.
class AudioDriver
{
public:
    AudioDriver(const char* driver, const std::string& file = "")
    {
        Save("SDL_AUDIODRIVER", m_driver, m_hadDriver);
        Save("SDL_DISKAUDIOFILE", m_file, m_hadFile);
        setenv("SDL_AUDIODRIVER", driver, 1);
        SetFile(file);
    }
    ~AudioDriver()
    {
        Restore("SDL_AUDIODRIVER", m_driver, m_hadDriver);
        Restore("SDL_DISKAUDIOFILE", m_file, m_hadFile);
    }
    void SetFile(const std::string& file)
    {
        if (file.empty())
            unsetenv("SDL_DISKAUDIOFILE");
        else
            setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }

private:
    static void Save(const char* name, std::string& value, bool& had)
    {
        const char* v = std::getenv(name);
        had = v != nullptr;
        value = v ? v : "";
    }
    static void Restore(const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }
    std::string m_driver, m_file;
    bool m_hadDriver = false, m_hadFile = false;
};

class SoundOutput : public SoundFixture
{
protected:
    void SetUp() override
    {
        m_realOutput = true;
        SoundFixture::SetUp();
    }
};
} // namespace

TEST_F(SoundOutput, NoSoundSupportChoosesTheSilentEngineWithoutAReport)
{
    long before = xAssertFailureCount();
    StartSound(true);
    EXPECT_NE(dynamic_cast<SoundServiceNone*>(m_pMaster), nullptr);
    EXPECT_EQ(SoundService::GetEngineType(), SoundService::eEngineSilent);
    EXPECT_EQ(xAssertFailureCount(), before);
}

TEST_F(SoundOutput, OutputsThatWillNotOpenGiveTheSilentEngineAndOneReport)
{
    bool reportedBefore = SoundService::NoSoundReported();
    TraceCapture trace;
    long before = xAssertFailureCount();
    {
        AudioDriver driver("no-such-driver");
        StartSound(false);
        EXPECT_NE(dynamic_cast<SoundServiceNone*>(m_pMaster), nullptr);
        EXPECT_TRUE(trace.Contains("exception 16 caught"));
        StopSound();
    }
    {
        AudioDriver driver("disk", (m_folder->Dir() / "no-such-folder" / "audio.raw").string());
        StartSound(false);
        EXPECT_NE(dynamic_cast<SoundServiceNone*>(m_pMaster), nullptr);
        EXPECT_TRUE(trace.Contains("exception 18 caught"));
    }
    EXPECT_EQ(xGetErrorCode(), 0) << "the codes never reach the top";
    EXPECT_TRUE(SoundService::NoSoundReported());
    // A missing device is no fault of the program: a trace line, never an assertion box.
    EXPECT_EQ(xAssertFailureCount(), before);
    if (!reportedBefore)
    {
        EXPECT_TRUE(trace.Contains("Attention: SoundService: No sound device found; playing without sound."));
    }

    // The silent engine keeps the show's timing.
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    int32_t index = slave->LoadSound(2000, "Mn01", -1);
    slave->PlaySound(1, index, 1, 0);
    Run(400);
    std::string s = std::to_string(index);
    EXPECT_EQ(user.Texts(), (std::vector<std::string>{"start " + s, "done " + s, "channel 1"}));
    slave->UnloadSound(index);
    delete slave;
}

TEST_F(SoundOutput, ALostOutputKeepsTheTimingAndComesBackWhenItCanOpen)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no always-full device here";
    AudioDriver driver("disk", "/dev/full");
    TraceCapture trace;
    StartSound(false);
    ASSERT_NE(dynamic_cast<SoundServiceX*>(m_pMaster), nullptr) << "the disk driver opens the device";
    EventLog screen(&m_root);
    HostVoiceService voice(&screen);
    voice.Init();
    voice.AddPhrase(1, 1212, 1213);
    SoundService* effects = CreateSoundService(&screen, 0);
    int32_t effect = effects->LoadSound(2000, "Mn01", -1);
    Run(1800, 5);
    uint32_t played = Now();
    voice.PlayPhrase(1);
    uint32_t done = 0;
    for (int i = 0; i < 600 && !done; ++i)
    {
        Run(5, 5);
        for (const EventLog::Entry& e : screen.m_entries)
            if (e.text == "ET_HostVoicePhraseDone 1")
                done = e.time;
    }
    EXPECT_TRUE(trace.Contains("SoundService: The sound output was lost; the show goes on in silence."));
    ASSERT_NE(done, 0u) << "the phrase never ended";
    EXPECT_NEAR(double(done - played), 1000.0, 500.0) << "ends on time";
    EXPECT_FALSE(trace.Contains("Timed out"));

    // Once the driver can write again, the master opens the output on its next try.
    std::string file = (m_folder->Dir() / "audio.raw").string();
    driver.SetFile(file);
    for (int i = 0; i < 1400 && !trace.Contains("SoundService: The sound output is back."); ++i)
        Run(5, 5);
    ASSERT_TRUE(trace.Contains("SoundService: The sound output is back."));
    effects->PlaySound(1, effect, 1, 0);
    Run(1200, 5);
    std::vector<uint8_t> bytes = SoundBlocks::ReadFile(file);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    EXPECT_GT(std::count(samples.begin(), samples.end(), Heard(2000)), 4000) << "the effect was played";
    effects->UnloadSound(effect);
    delete effects;
}
