// The effect recipes; see the header.
#include "EffectSynth.h"
#include "Instrument.h"
#include "SoundLevels.h"
#include <algorithm>
#include <cmath>

namespace
{
// Sample rate of every effect: the recipes' times in seconds are multiplied by it, so a start of
// 0.12 s is sample 2646.
constexpr double cRate = 22050.0;

// Effect n's resource ID is cResource[n - 1].
const int32_t cResource[EffectSynth::cEffectCount] = {2000, 2014, 2001, 2012, 2002, 2003, 2004,
                                                      2013, 2005, 2006, 2007, 2008, 2020, 2009,
                                                      2010, 2011, 2015, 2016, 2017, 2018, 2019};
// Effect n lasts cLength[n - 1] samples.
const uint32_t cLength[EffectSynth::cEffectCount] = {2646, 26460, 13230, 2646, 7718,  11025, 6615,
                                                     2205, 662,   17640, 5513, 22050, 22050, 8820,
                                                     3308, 11025, 8820,  8820, 2205,  6615,  22050};

// Semitone steps of a major chord and its octave: effect 2 rings MIDI notes 72, 76, 79 and 84,
// 0.12 s apart.
const int cArpeggio[4] = {0, 4, 7, 12};

enum Wave
{
    eSine,
    eSquare, // a few odd harmonics: bright but not harsh
    eSaw,
};

// A tone sweeping from f0 to f1 with a fast attack and an exponential decay of time constant `decay` s.
void Tone(std::vector<float>& buf, double startS, double lengthS, double f0, double f1, double gain,
          Wave wave, double decay)
{
    // Times are truncated to whole samples, and the loop bound drops any part past the buffer's
    // end, so a recipe cannot overrun the fixed length.
    size_t start = static_cast<size_t>(startS * cRate);
    size_t length = static_cast<size_t>(lengthS * cRate);
    double phase = 0;
    for (size_t i = 0; i < length && start + i < buf.size(); ++i)
    {
        double t = i / cRate;
        // Linear sweep by sample: effect 1 goes from 880 to 1320 Hz over 2646 samples, so it is at
        // 1100 Hz halfway.
        double f = f0 + (f1 - f0) * i / length;
        // Phase is accumulated in cycles rather than computed as f times t, which keeps the wave
        // continuous while the frequency sweeps.
        phase += f / cRate;
        float v = Instrument::Sine(phase);
        // Square adds harmonics 3 and 5 at 1/n; the saw's subtraction gives sin x − sin 2x/2 + sin
        // 3x/3 − sin 4x/4, the first four terms of a sawtooth.
        if (wave == eSquare)
            v += Instrument::Sine(3 * phase) / 3 + Instrument::Sine(5 * phase) / 5;
        else if (wave == eSaw)
            v -= Instrument::Sine(2 * phase) / 2 - Instrument::Sine(3 * phase) / 3 +
                 Instrument::Sine(4 * phase) / 4;
        // Linear rise over 3 ms, then exponential fall: with decay 0.05 the level at 0.1 s is
        // e^-2, about 0.14.
        double env = std::min(1.0, t / 0.003) * std::exp(-t / decay);
        // A short fade at the note's end avoids a click.
        double tail = std::min(1.0, (length - i) / 88.0);
        // Added, not stored, so several calls in one recipe mix; gains are relative, since Make
        // brings the whole buffer to the effects peak afterwards.
        buf[start + i] += static_cast<float>(gain * env * tail * v);
    }
}

// Filtered noise: `brightness` 0-1 sets the one-pole low-pass, sweeping to brightness1 over the length.
void Noise(std::vector<float>& buf, double startS, double lengthS, double gain, double brightness0,
           double brightness1, double decay, uint32_t seed)
{
    size_t start = static_cast<size_t>(startS * cRate);
    size_t length = static_cast<size_t>(lengthS * cRate);
    // Each recipe passes its own seed, so noise bursts differ between effects yet repeat
    // identically on every run.
    uint32_t state = seed * 2654435761u + 12345u;
    float low = 0;
    for (size_t i = 0; i < length && start + i < buf.size(); ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Xorshift step; the state read as signed and divided by 2^31 gives a sample from -1 to
        // just under 1.
        float n = static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
        double b = brightness0 + (brightness1 - brightness0) * i / length;
        // One-pole low-pass: b of 1 passes the noise unchanged, a small b smooths it; effect 3
        // sweeps 0.05 to 0.6 and brightens, effect 5 sweeps 0.5 to 0.08 and dulls.
        low += static_cast<float>(b) * (n - low);
        double t = i / cRate;
        double env = std::min(1.0, t / 0.005) * std::exp(-t / decay) * std::min(1.0, (length - i) / 88.0);
        buf[start + i] += static_cast<float>(gain * env * low);
    }
}

// Renders without wrap, so a bell whose 0.4 s release runs past the buffer's end is cut off there.
void Bell(std::vector<float>& buf, double startS, int midi, double gain, double holdS)
{
    Instrument::Note n;
    n.start = static_cast<size_t>(startS * cRate);
    n.length = static_cast<size_t>(holdS * cRate);
    n.freq = Instrument::Frequency(midi);
    n.gain = gain;
    n.kind = Instrument::eBell;
    Instrument::Render(buf, n, false);
}

// Any number without a case leaves the buffer silent; Make rejects numbers outside 1-21 before
// calling.
void Recipe(int effect, std::vector<float>& b)
{
    switch (effect)
    {
    case 1:
        Tone(b, 0, 0.12, 880, 1320, 0.8, eSine, 0.05);
        break; // select blip
    case 2:    // splash chime
        for (int k = 0; k < 4; ++k)
            Bell(b, 0.12 * k, 72 + cArpeggio[k], 0.5, 0.3);
        break;
    case 3:
        Noise(b, 0, 0.6, 1.0, 0.05, 0.6, 0.25, 3);
        break; // whoosh in
    case 4:
        Tone(b, 0, 0.12, 600, 300, 0.9, eSine, 0.03);
        break; // pop
    case 5:
        Noise(b, 0, 0.35, 1.0, 0.5, 0.08, 0.12, 5);
        break; // swoosh
    case 6:    // naughty-word boing
        Tone(b, 0, 0.5, 220, 110, 0.8, eSaw, 0.25);
        // A second saw 13 Hz above the first beats against it.
        Tone(b, 0, 0.5, 233, 116, 0.5, eSaw, 0.25);
        break;
    case 7:
        Bell(b, 0, 84, 0.8, 0.05);
        break; // ding
    case 8:
        Tone(b, 0, 0.1, 1568, 1568, 0.8, eSine, 0.025);
        break; // point tick, 100 ms
    case 9:
        Noise(b, 0, 0.03, 1.0, 0.9, 0.9, 0.006, 9);
        break; // key click
    case 10:   // voting swirl
        Tone(b, 0, 0.8, 300, 1200, 0.5, eSquare, 0.5);
        Noise(b, 0, 0.8, 0.4, 0.1, 0.4, 0.4, 10);
        break;
    case 11:
        Tone(b, 0, 0.25, 660, 990, 0.7, eSquare, 0.08);
        break; // letter blip
    case 12:
        Tone(b, 0, 0.06, 1000, 1000, 0.9, eSquare, 0.015);
        break; // countdown tick, 1 s
    case 13:   // five-second alarm
        // Beeps start at 0, 0.3 and 0.6 s and last 0.18 s each, all inside the one-second buffer.
        for (int k = 0; k < 3; ++k)
            Tone(b, 0.3 * k, 0.18, 1760, 1760, 0.7, eSquare, 0.2);
        break;
    case 14: // chord stab
        for (int m : {60, 64, 67})
            Tone(b, 0, 0.4, Instrument::Frequency(m), Instrument::Frequency(m), 0.4, eSaw, 0.12);
        break;
    case 15:
        Tone(b, 0, 0.15, 1175, 1319, 0.8, eSine, 0.04);
        break; // face-off count step
    case 16:
        Tone(b, 0, 0.5, 1200, 200, 0.7, eSine, 0.3);
        break; // falling sweep
    case 17:   // answer accepted
        Tone(b, 0, 0.15, 784, 784, 0.7, eSquare, 0.1);
        Tone(b, 0.15, 0.25, 1047, 1047, 0.7, eSquare, 0.12);
        break;
    case 18: // refused
        Tone(b, 0, 0.4, 140, 130, 0.8, eSaw, 0.3);
        Tone(b, 0, 0.4, 147, 137, 0.6, eSaw, 0.3);
        break;
    case 19:
        Tone(b, 0, 0.1, 160, 80, 1.0, eSine, 0.03);
        break; // line full thunk
    case 20:   // vote accepted
        Bell(b, 0, 88, 0.6, 0.02);
        Bell(b, 0.07, 91, 0.6, 0.02);
        break;
    case 21: // winner sting
        // Three notes climb five semitones at a time (67, 72, 77); the chord then starts at 0.36 s
        // and lasts 0.64 s, ending exactly at the one-second length.
        for (int k = 0; k < 3; ++k)
            Tone(b, 0.12 * k, 0.3, Instrument::Frequency(67 + 5 * k), Instrument::Frequency(67 + 5 * k), 0.5,
                 eSaw, 0.15);
        for (int m : {72, 76, 79, 84})
            Tone(b, 0.36, 0.64, Instrument::Frequency(m), Instrument::Frequency(m), 0.3, eSaw, 0.3);
        break;
    }
}
} // namespace

int32_t EffectSynth::ResourceOf(int effect)
{
    return effect >= 1 && effect <= cEffectCount ? cResource[effect - 1] : 0;
}

int EffectSynth::EffectOf(int32_t resourceId)
{
    // Linear search: IDs are not in effect order (effect 2 is 2014), so the number cannot be found
    // by subtraction.
    for (int e = 1; e <= cEffectCount; ++e)
        if (cResource[e - 1] == resourceId)
            return e;
    return 0;
}

uint32_t EffectSynth::LengthOf(int effect)
{
    return effect >= 1 && effect <= cEffectCount ? cLength[effect - 1] : 0;
}

std::vector<int16_t> EffectSynth::Make(int effect)
{
    if (effect < 1 || effect > cEffectCount)
        return {};
    // The length is fixed before the recipe runs and every writer stops at the buffer's end, so
    // the buffer holds exactly cLength samples.
    std::vector<float> buf(cLength[effect - 1], 0.0f);
    Recipe(effect, buf);
    return SoundLevels::Normalise(buf, SoundLevels::cEffectPeakDb);
}
