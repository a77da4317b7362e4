// Levels of 16-bit sounds in dB relative to full scale, and the targets each kind of content is made to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class SoundLevels
{
public:
    // Host voice peaks: the instructions and the room chooser raise the voice 2.5 times, which must stay
    // below full scale.
    static constexpr double cVoicePeakDb = -9.0;
    static constexpr double cEffectPeakDb = -10.0;
    // Music sits well under the voice so that un-ducked lines stay clear.
    static constexpr double cMusicPeakDb = -18.0;
    // How far a built sound's peak may stray from its target.
    static constexpr double cPeakToleranceDb = 0.5;

    static int Peak(const std::vector<int16_t>& samples);
    static double PeakDb(const std::vector<int16_t>& samples);
    static double RmsDb(const std::vector<int16_t>& samples);
    // Amplitude of a level in dBFS (32767 = 0 dB).
    static int Amplitude(double db);
    // Start of the last attack: the last 1024-sample window at least 6 dB louder than the one before it
    // and within 12 dB of the loudest window. 0 when there is none.
    static size_t LastOnset(const std::vector<int16_t>& samples);
    // Scales float samples so that their peak lands exactly on `db` and rounds them to 16 bits.
    static std::vector<int16_t> Normalise(const std::vector<float>& samples, double db);
};
