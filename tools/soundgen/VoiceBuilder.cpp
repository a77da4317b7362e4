// Host voice clips; see the header.
#include "VoiceBuilder.h"
#include "EspeakProcess.h"
#include "RiffWave.h"
#include "SoundLevels.h"
#include <algorithm>
#include <cstdlib>

std::vector<int16_t> VoiceBuilder::Shape(const std::vector<int16_t>& raw)
{
    // first starts past the end of the clip and stays there only when no sample reaches cSilence,
    // which is how the check below spots an all-quiet clip.
    size_t first = raw.size(), last = 0;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (std::abs(static_cast<int>(raw[i])) >= cSilence)
        {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first == raw.size())
        return {};
    // The cut is widened by cMargin on each side and clamped to the clip. With 10000 samples that
    // are loud from 500 to 9000, it keeps 280 to 9220.
    first = first > cMargin ? first - cMargin : 0;
    last = std::min(raw.size() - 1, last + cMargin);
    std::vector<float> cut(raw.begin() + static_cast<long>(first), raw.begin() + static_cast<long>(last) + 1);
    return SoundLevels::Normalise(cut, SoundLevels::cVoicePeakDb);
}

bool VoiceBuilder::Samples(const VoiceScript::Line& line, std::vector<int16_t>& samples, std::string& error)
{
    std::vector<uint8_t> spoken;
    std::vector<int16_t> raw;
    std::string why;
    std::string name = "voice " + std::to_string(line.id);
    if (!EspeakProcess::Speak(line.text, spoken, why) ||
        !RiffWave::ReadStreamed(spoken.data(), spoken.size(), raw, why))
    {
        error = name + ": " + why;
        return false;
    }
    samples = Shape(raw);
    if (samples.empty())
    {
        error = name + ": espeak-ng gave only silence";
        return false;
    }
    // Length at 22050 samples a second, rounded down: 44100 samples give 2000 ms. It is measured
    // after trimming, so silence at the ends does not count against longestMs.
    uint64_t ms = samples.size() * 1000ull / 22050;
    if (ms > line.longestMs)
    {
        error = name + ": " + std::to_string(ms) + " ms, longer than its " + std::to_string(line.longestMs) +
                " ms";
        return false;
    }
    return true;
}

bool VoiceBuilder::Wave(const VoiceScript::Line& line, std::vector<uint8_t>& wave, std::string& error)
{
    std::vector<int16_t> samples;
    // Wave only converts what Samples accepted, so every failure message comes from Samples.
    if (!Samples(line, samples, error))
        return false;
    wave = RiffWave::Write(samples);
    return true;
}
