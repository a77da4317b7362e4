// Level measurement and normalising; see the header.
#include "SoundLevels.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

int SoundLevels::Peak(const std::vector<int16_t>& samples)
{
    // abs is taken on an int, so -32768 gives 32768. That is one step above 32767, and PeakDb then
    // reads slightly above 0 dBFS.
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

double SoundLevels::PeakDb(const std::vector<int16_t>& samples)
{
    int peak = Peak(samples);
    // Silence returns -200 because the log of zero is undefined. A peak of 16384 gives about -6.0
    // dBFS.
    return peak == 0 ? -200.0 : 20.0 * std::log10(peak / 32767.0);
}

double SoundLevels::RmsDb(const std::vector<int16_t>& samples)
{
    if (samples.empty())
        return -200.0;
    double sum = 0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    double rms = std::sqrt(sum / samples.size());
    return rms <= 0 ? -200.0 : 20.0 * std::log10(rms / 32767.0);
}

int SoundLevels::Amplitude(double db)
{
    // For example, -1 dB gives 32767 × 0.8913, which rounds to 29204.
    return static_cast<int>(std::lround(32767.0 * std::pow(10.0, db / 20.0)));
}

std::vector<int16_t> SoundLevels::Normalise(const std::vector<float>& samples, double db)
{
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    std::vector<int16_t> out(samples.size());
    // An all-zero or empty input yields zeros of the same length.
    if (peak <= 0)
        return out;
    int target = Amplitude(db);
    // The gain brings the loudest float exactly to the target. The clamp catches any rounding that
    // would pass it.
    double gain = target / static_cast<double>(peak);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        long v = std::lround(samples[i] * gain);
        out[i] = static_cast<int16_t>(std::clamp<long>(v, -target, target));
    }
    return out;
}

size_t SoundLevels::LastOnset(const std::vector<int16_t>& samples)
{
    constexpr size_t cWindow = 1024;
    std::vector<double> energy;
    // Energy is averaged over 1024-sample windows. A final partial window is ignored.
    for (size_t at = 0; at + cWindow <= samples.size(); at += cWindow)
    {
        double sum = 0;
        for (size_t i = at; i < at + cWindow; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        energy.push_back(sum / cWindow);
    }
    double loudest = 0;
    for (double e : energy)
        loudest = std::max(loudest, e);
    size_t last = 0;
    // Energies: 6 dB is 4 times, 12 dB 16 times.
    for (size_t w = 1; w < energy.size(); ++w)
        if (energy[w] >= 4 * energy[w - 1] && energy[w] * 16 >= loudest)
            last = w * cWindow;
    return last;
}
