// The pieces of the sound build on their own: the script parser, trimming and levels of spoken clips,
// the effects' lengths, the music loops' joins, the ads' jingles and the command line.
#include "EffectSynth.h"
#include "MusicComposer.h"
#include "RiffWave.h"
#include "SoundContent.h"
#include "SoundLevels.h"
#include "VoiceBuilder.h"
#include "VoiceScript.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

TEST(VoiceScript, MalformedLinesAreRefusedWithTheirLineNumber)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1201 | role | 900\n", "line 1: expected \"ID | role | longest ms | text\""},
        {"# c\n\nx1 | role | 900 | Go\n", "line 3: bad ID \"x1\""},
        {"1201 | role | 50 | Go\n", "line 1: bad longest length \"50\" (100-30000 ms)"},
        {"1201 | role | 900 | \n", "line 1: no text"},
        {"1201 | a | 900 | Go\n1201 | b | 900 | Again\n", "line 2: ID 1201 appears twice"},
    };
    for (const Case& c : cases)
    {
        std::vector<VoiceScript::Line> lines;
        std::string error;
        EXPECT_FALSE(VoiceScript::Parse(c.text, lines, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::vector<VoiceScript::Line> lines;
    std::string error;
    // A good line is trimmed at both ends and split at its first three bars only, so the rest,
    // "points | and more", stays whole as the text.
    ASSERT_TRUE(VoiceScript::Parse("  1214 | unit | 900 | points | and more  \n", lines, error)) << error;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].id, 1214);
    EXPECT_EQ(lines[0].longestMs, 900u);
    EXPECT_EQ(lines[0].text, "points | and more");
}

TEST(VoiceScript, TheScriptHasALineForEveryVoiceAndNumberWord)
{
    std::vector<VoiceScript::Line> lines;
    std::string error;
    // Reads the script file at its default path, so this test fails if that file cannot be found
    // or parsed.
    ASSERT_TRUE(VoiceScript::Load(VoiceScript::DefaultPath(), lines, error)) << error;
    // 49 host lines, 1101-1119, the tens 1120-1190 and "point".
    EXPECT_EQ(lines.size(), 49u + 19 + 8 + 1);
}

TEST(VoiceBuilder, ShapeTrimsSilenceToAMarginAndPeaksAtTheVoiceLevel)
{
    std::vector<int16_t> raw(5000, 3); // a little noise floor below the silence threshold
    // Samples 2000 to 2999 become a square wave with a period of 20 samples at ±4000, well above
    // the noise floor, so Shape should keep exactly these 1000 samples plus cMargin on each side.
    for (size_t i = 2000; i < 3000; ++i)
        raw[i] = static_cast<int16_t>(i % 20 < 10 ? 4000 : -4000);
    std::vector<int16_t> shaped = VoiceBuilder::Shape(raw);
    EXPECT_EQ(shaped.size(), 1000 + 2 * VoiceBuilder::cMargin);
    EXPECT_EQ(SoundLevels::Peak(shaped), SoundLevels::Amplitude(SoundLevels::cVoicePeakDb));
    // Pins the decibel-to-amplitude conversion at one point, so a change in its rounding shows up
    // here.
    EXPECT_EQ(SoundLevels::Amplitude(-9.0), 11626);
    // A clip whose every sample stays under the silence threshold shapes to nothing at all.
    EXPECT_TRUE(VoiceBuilder::Shape(std::vector<int16_t>(1000, 5)).empty());
}

TEST(VoiceBuilder, AStreamedHeaderIsReadToTheEndOfItsBytes)
{
    std::vector<int16_t> tone(300, 1000);
    std::vector<uint8_t> bytes = RiffWave::Write(tone);
    // Overwrites the 4-byte little-endian RIFF size at offset 4 and the data size at offset 40 of
    // the canonical 44-byte header with the streaming placeholder, one byte per k.
    for (int at : {4, 40})
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = static_cast<uint8_t>(RiffWave::cStreamedSize >> (8 * k));
    std::vector<int16_t> samples;
    std::string fault;
    // The canonical reader refuses the placeholder sizes, while the streamed reader ignores them
    // and takes samples up to the end of the buffer, giving back the 300 written samples.
    EXPECT_FALSE(RiffWave::ReadCanonical(bytes.data(), bytes.size(), samples, fault));
    EXPECT_EQ(fault, "header sizes are the streaming placeholder 0x7FFFF000");
    ASSERT_TRUE(RiffWave::ReadStreamed(bytes.data(), bytes.size(), samples, fault)) << fault;
    EXPECT_EQ(samples, tone);
}

TEST(EffectSynth, EffectsHaveTheLengthsTheirCountersNeedAndDistinctResources)
{
    std::set<int32_t> resources;
    // Effect numbers run from 1 to cEffectCount; each must match LengthOf, peak at cEffectPeakDb
    // within 0.01 dB, and map to a resource ID that EffectOf turns back into the same number.
    for (int e = 1; e <= EffectSynth::cEffectCount; ++e)
    {
        std::vector<int16_t> s = EffectSynth::Make(e);
        EXPECT_EQ(s.size(), EffectSynth::LengthOf(e)) << e;
        EXPECT_NEAR(SoundLevels::PeakDb(s), SoundLevels::cEffectPeakDb, 0.01) << e;
        int32_t id = EffectSynth::ResourceOf(e);
        EXPECT_TRUE(id >= 2000 && id <= 2020) << e;
        EXPECT_EQ(EffectSynth::EffectOf(id), e);
        resources.insert(id);
    }
    // 21 distinct IDs inside the 21 values from 2000 to 2020 means the IDs fill that range with no
    // two effects sharing one.
    EXPECT_EQ(resources.size(), 21u);
    // Spot-checks three exact lengths, so a change in how LengthOf rounds is caught even though
    // the loop above only compares Make with LengthOf.
    EXPECT_EQ(EffectSynth::Make(8).size(), 2205u);
    EXPECT_EQ(EffectSynth::Make(12).size(), 22050u);
    EXPECT_EQ(EffectSynth::Make(15).size(), 3308u);
    // Numbers just outside the valid effect range give an empty sound instead of failing.
    EXPECT_TRUE(EffectSynth::Make(0).empty());
    EXPECT_TRUE(EffectSynth::Make(22).empty());
}

TEST(MusicComposer, SectionsOfASequenceShareTheirLengthAndJoinWithoutAClick)
{
    struct Case
    {
        int32_t first;
        int sections;
    };
    // Each case names a sequence's first resource ID and how many consecutive IDs it has; for
    // example, {3000, 4} requires 3001 to 3003 to be as long as 3000, and 3004 (checked below)
    // must be empty.
    for (Case c : {Case{3000, 4}, Case{3100, 2}, Case{3210, 1}, Case{3240, 5}})
    {
        std::vector<int16_t> first = MusicComposer::Section(c.first);
        // At 22050 samples per second, a section must last between 16 and 32 seconds.
        ASSERT_GE(first.size(), 16u * 22050) << c.first;
        ASSERT_LE(first.size(), 32u * 22050) << c.first;
        for (int k = 1; k < c.sections; ++k)
            EXPECT_EQ(MusicComposer::Section(c.first + k).size(), first.size()) << c.first + k;
        // Ends at silence: whatever section comes next starts from zero too.
        EXPECT_LE(std::abs(first.front()), 8) << c.first;
        EXPECT_LE(std::abs(first.back()), 8) << c.first;
        // Right after the ramp the section is already sounding.
        int early = 0;
        // Samples 110 to 329 come right after the opening ramp; a peak above 100 there shows that
        // the ramp is short.
        for (size_t i = 110; i < 330; ++i)
            early = std::max(early, std::abs(static_cast<int>(first[i])));
        EXPECT_GT(early, 100) << c.first;
    }
    EXPECT_TRUE(MusicComposer::Section(3400).empty());
    EXPECT_TRUE(MusicComposer::Section(3004).empty());
}

TEST(MusicComposer, IntroductionEndsOnItsHitWithRoomToSpare)
{
    // The introduction must last 8 to 12 seconds.
    std::vector<int16_t> intro = MusicComposer::Intro();
    EXPECT_GE(intro.size(), 8u * 22050);
    EXPECT_LE(intro.size(), 12u * 22050);
    size_t hit = MusicComposer::IntroFinalHit();
    // At least two seconds of sound must follow the final hit, and no onset may start more than
    // 1024 samples after it.
    EXPECT_LE(hit + 2 * 22050, intro.size());
    EXPECT_LE(SoundLevels::LastOnset(intro), hit + 1024);
    EXPECT_EQ(intro.back(), 0); // faded out
}

TEST(AdJingle, SeededJinglesAreCanonicalTenToFifteenSecondsAndRepeatable)
{
    std::vector<std::vector<uint8_t>> jingles;
    // Each seed must give a canonical WAV of 10 to 15 seconds peaking below -6 dB, with the same
    // bytes every time it is made again.
    for (int seed : {1, 2, 3})
    {
        std::vector<uint8_t> bytes = SoundContent::AdJingle(seed);
        std::vector<int16_t> samples;
        std::string fault;
        ASSERT_TRUE(RiffWave::ReadCanonical(bytes.data(), bytes.size(), samples, fault)) << fault;
        EXPECT_GE(samples.size(), 10u * 22050) << seed;
        EXPECT_LE(samples.size(), 15u * 22050) << seed;
        EXPECT_LT(SoundLevels::PeakDb(samples), -6.0) << seed;
        EXPECT_EQ(bytes, SoundContent::AdJingle(seed)) << seed;
        jingles.push_back(bytes);
    }
    // Only neighbouring seeds are compared, so different seeds must give different jingles.
    EXPECT_NE(jingles[0], jingles[1]);
    EXPECT_NE(jingles[1], jingles[2]);
}

TEST(SoundgenTool, MissingFilesBadUsageAndNoSpeechProgramAreReportedWithExitCodes)
{
    // Runs the tool with `prefix` before it (variables) and its errors dropped unless args sends them on.
    auto run = [](const std::string& args, std::string& out, const std::string& prefix = "") {
        // Standard error is dropped unless args already redirects it into the captured output.
        std::string errors = args.find("2>&1") == std::string::npos ? " 2>/dev/null" : "";
        FILE* p = popen((prefix + SOUNDGEN_PATH + " " + args + errors).c_str(), "r");
        if (!p)
            return -1;
        char buffer[4096];
        out.clear();
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        int status = pclose(p);
        // Gives the tool's exit code, or -1 when popen fails or the process did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    // No arguments, an unknown command, and check without a folder are all usage errors with exit
    // code 2.
    EXPECT_EQ(run("", out), 2);
    EXPECT_EQ(run("play /tmp", out), 2);
    EXPECT_EQ(run("check", out), 2);
    std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("soundgen-empty-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    // Checking an empty folder exits with 1 and prints exactly 21 lines, including the two missing
    // files named below.
    EXPECT_EQ(run("check " + empty.string(), out), 1);
    std::filesystem::remove_all(empty);
    EXPECT_NE(out.find("Music/MIntro.srf: missing\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Voice/Numbers.srf: missing\n"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 21);

    // Without espeak-ng on the path the build stops at once with a message, writing nothing.
    std::filesystem::path target =
        std::filesystem::temp_directory_path() / ("soundgen-nospeech-" + std::to_string(getpid()));
    // The PATH prefix applies only to this run, so espeak-ng cannot be found; "2>&1" keeps the
    // error message in out so it can be checked.
    EXPECT_EQ(run("build " + target.string() + " 2>&1", out, "PATH=/nonexistent "), 1);
    EXPECT_NE(out.find("espeak-ng cannot be run"), std::string::npos) << out;
    // The build stops before it creates the target folder.
    EXPECT_FALSE(std::filesystem::exists(target));
}
