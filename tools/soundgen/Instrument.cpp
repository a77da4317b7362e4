// Note rendering; see the header.
#include "Instrument.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double cRate = 22050.0;
constexpr int cTableBits = 12;
// 4096 entries a cycle; the table holds one more, at a full cycle, so interpolation at the last
// entry can read i + 1.
constexpr int cTableSize = 1 << cTableBits;

const std::array<float, cTableSize + 1>& SineTable()
{
    // Filled once on first use; initialisation of a static local is thread-safe since C++11.
    static const std::array<float, cTableSize + 1> table = [] {
        std::array<float, cTableSize + 1> t{};
        for (int i = 0; i <= cTableSize; ++i)
            t[i] = static_cast<float>(std::sin(2.0 * M_PI * i / cTableSize));
        return t;
    }();
    return table;
}

// Deterministic white noise in -1..1.
struct Noise
{
    uint32_t state;
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
    }
};

struct Shape
{
    double attack;  // seconds
    double decay;   // seconds to fall from 1 to the sustain level
    double sustain; // level held
    double release; // seconds
};

Shape ShapeOf(Instrument::Kind kind)
{
    switch (kind)
    {
    case Instrument::ePad:
        return {0.08, 0.3, 0.7, 0.35};
    case Instrument::eBass:
        return {0.004, 0.25, 0.45, 0.08};
    case Instrument::eLead:
        return {0.01, 0.15, 0.6, 0.12};
    case Instrument::eBell:
        return {0.002, 0.6, 0.0, 0.4};
    case Instrument::eKick:
        return {0.001, 0.18, 0.0, 0.02};
    case Instrument::eSnare:
        return {0.001, 0.12, 0.0, 0.02};
    case Instrument::eHat:
        return {0.001, 0.04, 0.0, 0.01};
    case Instrument::eBrass:
        return {0.03, 0.4, 0.55, 0.6};
    }
    // Reached only for a value outside the enum.
    return {0.01, 0.1, 0.5, 0.1};
}

// Envelope level at sample i of a note held for `held` samples.
float Envelope(const Shape& s, size_t i, size_t held)
{
    double t = i / cRate;
    // Linear attack from 0 to 1, then linear decay to the sustain level, then held there.
    auto level = [&](double at) {
        if (at < s.attack)
            return at / s.attack;
        double d = at - s.attack;
        if (d < s.decay)
            return 1.0 - (1.0 - s.sustain) * d / s.decay;
        return s.sustain;
    };
    double heldT = held / cRate;
    if (t < heldT)
        return static_cast<float>(level(t));
    double r = (t - heldT) / s.release;
    // Release fades linearly from the level reached at note-off: for effect 7's bell, held 0.05 s,
    // that is 1 - 0.048/0.6 = 0.92, falling to 0 over 0.4 s.
    return r >= 1 ? 0.0f : static_cast<float>(level(heldT) * (1.0 - r));
}
} // namespace

float Instrument::Sine(double cycles)
{
    // Keeps the fraction of a cycle, also for negative phases: -0.25 becomes 0.75.
    double f = cycles - std::floor(cycles);
    double pos = f * cTableSize;
    int i = static_cast<int>(pos);
    float frac = static_cast<float>(pos - i);
    const auto& t = SineTable();
    // Linear interpolation between the two nearest table entries.
    return t[i] + (t[i + 1] - t[i]) * frac;
}

// MIDI 69 is 440 Hz and each step is a semitone, so 72 gives about 523 Hz.
double Instrument::Frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

size_t Instrument::ReleaseOf(Kind kind) { return static_cast<size_t>(ShapeOf(kind).release * cRate); }

void Instrument::Render(std::vector<float>& buf, const Note& note, bool wrap)
{
    if (buf.empty())
        return;
    const Shape shape = ShapeOf(note.kind);
    // The note sounds for its held length plus its release; eBell adds 0.4 s, which is 8820
    // samples.
    const size_t total = note.length + ReleaseOf(note.kind);
    const double step = note.freq / cRate;
    Noise noise{note.seed * 2654435761u + 1};
    float lowpass = 0, previous = 0;
    for (size_t i = 0; i < total; ++i)
    {
        size_t at = note.start + i;
        if (at >= buf.size())
        {
            if (!wrap)
                break;
            // Only with wrap: positions past the end fold back to the start of the buffer.
            at %= buf.size();
        }
        float env = Envelope(shape, i, note.length);
        // Once the release has reached zero nothing more can sound; the i > length test keeps
        // kinds with zero sustain rendering through their hold, where the envelope can already be
        // 0.
        if (env <= 0.0f && i > note.length)
            break;
        // Phase is step times i, so fixed-pitch tones do not drift; only the kick, whose pitch
        // moves, accumulates its phase in previous.
        double ph = step * i;
        double t = i / cRate;
        float v = 0;
        switch (note.kind)
        {
        case ePad:
            v = 0.6f * Sine(ph) + 0.25f * Sine(ph * 2.003) + 0.15f * Sine(ph * 0.998 + 0.3);
            break;
        case eBass:
            // The second harmonic is scaled by the envelope again, so it fades faster than the
            // fundamental.
            v = 0.8f * Sine(ph) + 0.3f * Sine(ph * 2) * env;
            break;
        case eLead: {
            double vib = 0.004 * Sine(5.5 * t);
            double p = ph * (1 + vib);
            v = 0.7f * Sine(p) + 0.25f * Sine(3 * p) + 0.12f * Sine(5 * p);
            break;
        }
        case eBell:
            // Two-operator FM: a modulator at 3.5 times the carrier, with a depth that falls with
            // the envelope, so the overtones die away before the tone does.
            v = Sine(ph + 0.9 * env * Sine(ph * 3.5));
            break;
        case eKick: {
            // The pitch falls from three times the base to the base over the first 60 ms.
            double sweep = note.freq * (1.0 + 2.0 * std::exp(-t / 0.02));
            previous += static_cast<float>(sweep / cRate);
            v = Sine(previous);
            break;
        }
        case eSnare:
            v = 0.7f * noise.Next() + 0.4f * Sine(ph);
            break;
        case eHat: {
            float n = noise.Next();
            v = n - lowpass; // a one-pole high-pass keeps only the hiss
            lowpass += 0.3f * (n - lowpass);
            break;
        }
        case eBrass: {
            // Upper harmonics grow from 0.4 to full strength over the first 80 ms.
            float bright = 0.4f + 0.6f * std::min(1.0f, static_cast<float>(t / 0.08));
            v = 0.6f * Sine(ph) + 0.35f * bright * Sine(2 * ph) + 0.25f * bright * Sine(3 * ph) +
                0.12f * bright * Sine(4 * ph);
            break;
        }
        }
        // Added into the buffer, so overlapping notes mix.
        buf[at] += static_cast<float>(note.gain) * env * v;
    }
}
