// The composer; see the header.
#include "MusicComposer.h"
#include "Instrument.h"
#include "SoundLevels.h"
#include <algorithm>
#include <array>

namespace
{
struct Random
{
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed * 747796405u + 2891336453u) {}
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// One mood: every section of a sequence shares it.
struct Style
{
    int32_t baseId;
    int sections;
    size_t sixteenth; // samples; tempos chosen so that a sixteenth is a whole number of samples
    int root;         // MIDI note of the key's tonic (bass octave)
    bool minor;
    int bars;
    int drums; // 0 none, 1 light, 2 driving, 3 four on the floor
    Instrument::Kind lead;
    double leadDensity; // chance of a melody note on each eighth
};

// 22050 * 15 / sixteenth = tempo: 2450 is 135 bpm, 3150 105, 3375 98, 2250 147, 2625 126.
const Style cStyles[] = {
    {3000, 4, 2450, 45, true, 12, 2, Instrument::eLead, 0.45}, // composition: tense, thinking
    {3100, 2, 3150, 48, false, 8, 1, Instrument::eBell, 0.35}, // default: relaxed lounge
    {3200, 1, 3375, 50, true, 8, 1, Instrument::eBrass, 0.30}, // face-off rules: dramatic
    {3210, 1, 2250, 40, true, 12, 3, Instrument::eLead, 0.50}, // face-off rounds, a step up each round
    {3220, 1, 2250, 42, true, 12, 3, Instrument::eLead, 0.55},
    {3230, 1, 2250, 44, true, 12, 3, Instrument::eLead, 0.60},
    {3240, 5, 2625, 46, false, 10, 2, Instrument::eBrass, 0.45}, // face-off results: triumphant
    {3300, 4, 2625, 43, false, 12, 2, Instrument::eBell, 0.50},  // voting: bouncy
};

const int cMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int cMinor[7] = {0, 2, 3, 5, 7, 8, 10};
// Chord roots as scale degrees (0-based), one a bar, cycled.
const int cMajorProgressions[4][4] = {{0, 4, 5, 3}, {0, 3, 4, 3}, {5, 3, 0, 4}, {0, 5, 3, 4}};
const int cMinorProgressions[4][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 6}, {0, 3, 5, 4}};

int ScaleNote(const Style& s, int degree)
{
    const int* scale = s.minor ? cMinor : cMajor;
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    int d = degree - octave * 7;
    return s.root + 12 * octave + scale[d];
}

void Add(std::vector<float>& buf, size_t start, size_t length, int midi, double gain, Instrument::Kind kind,
         uint32_t seed, bool wrap)
{
    Instrument::Note n;
    n.start = start;
    n.length = length;
    n.freq = Instrument::Frequency(midi);
    n.gain = gain;
    n.kind = kind;
    n.seed = seed;
    Instrument::Render(buf, n, wrap);
}

void Drums(std::vector<float>& buf, const Style& s, size_t barStart, int bar, Random& rnd, bool wrap)
{
    const size_t q = s.sixteenth;
    for (int step = 0; step < 16; ++step)
    {
        size_t at = barStart + step * q;
        uint32_t seed = static_cast<uint32_t>(bar * 16 + step);
        bool kick = s.drums == 3 ? step % 4 == 0 : (step == 0 || step == 8 || (s.drums == 2 && step == 10));
        if (kick)
            Add(buf, at, q, 33, 0.9, Instrument::eKick, seed, wrap);
        if (s.drums >= 2 && (step == 4 || step == 12))
            Add(buf, at, q, 50, 0.45, Instrument::eSnare, seed, wrap);
        if (s.drums == 1 && step == 12)
            Add(buf, at, q, 50, 0.25, Instrument::eSnare, seed, wrap);
        if (step % 2 == 0 || (s.drums >= 2 && rnd.Below(4) == 0))
            Add(buf, at, q / 2, 0, step % 4 == 2 ? 0.22 : 0.14, Instrument::eHat, seed, wrap);
    }
}

// Renders `bars` bars of the style from `seed` into buf, starting at sample `offset`.
void Compose(std::vector<float>& buf, const Style& s, uint32_t seed, int bars, size_t offset, bool wrap)
{
    Random rnd(seed);
    const size_t q = s.sixteenth, bar = 16 * q;
    const int(*progressions)[4] = s.minor ? cMinorProgressions : cMajorProgressions;
    const int* progression = progressions[rnd.Below(4)];
    int melody = 7 + 2 * rnd.Below(3); // scale degree, an octave and a bit above the chords
    for (int b = 0; b < bars; ++b)
    {
        size_t start = offset + b * bar;
        int chord = progression[b % 4];
        // Pad: the triad over the whole bar, an octave above the bass.
        for (int k = 0; k < 3; ++k)
            Add(buf, start, bar, ScaleNote(s, chord + 2 * k) + 12, 0.10, Instrument::ePad, 0, wrap);
        // Bass: root and fifth in eighths or quarters.
        int pattern = s.drums >= 2 ? 2 : 4;
        for (int step = 0; step < 16; step += pattern)
        {
            int note = ScaleNote(s, chord) + ((step / pattern) % 4 == 2 ? 7 : 0);
            Add(buf, start + step * q, pattern * q - q / 4, note, 0.35, Instrument::eBass, 0, wrap);
        }
        // Melody: a random walk over the scale on eighths, landing on a chord tone at each bar start.
        for (int step = 0; step < 16; step += 2)
        {
            if (step == 0)
            {
                int target = chord + 7 + 2 * rnd.Below(3);
                melody = target;
            }
            else if (rnd.Below(1000) >= static_cast<int>(s.leadDensity * 1000))
                continue;
            else
                melody += rnd.Below(5) - 2;
            melody = std::clamp(melody, chord + 5, chord + 13);
            int len = 1 + rnd.Below(3);
            Add(buf, start + step * q, len * 2 * q - q / 2, ScaleNote(s, melody) + 12, 0.22, s.lead, 0, wrap);
        }
        if (s.drums > 0)
            Drums(buf, s, start, b, rnd, wrap);
    }
}

// The intro and the jingles: a rising line over drums, one final chord hit, then the ring-out.
std::vector<float> Fanfare(const Style& s, uint32_t seed, int leadBars, int tailBars, size_t& hit)
{
    const size_t bar = 16 * s.sixteenth;
    std::vector<float> buf((leadBars + tailBars) * bar, 0.0f);
    Compose(buf, s, seed, leadBars, 0, false);
    hit = leadBars * bar;
    for (int k = 0; k < 4; ++k)
    {
        int note = ScaleNote(s, 2 * k + (k == 3 ? 1 : 0)) + 12;
        Add(buf, hit, bar / 2, note, 0.22, Instrument::eBrass, 0, false);
        Add(buf, hit, bar / 2, note + 12, 0.10, Instrument::eBell, 0, false);
    }
    Add(buf, hit, bar / 2, s.root, 0.5, Instrument::eBass, 0, false);
    Add(buf, hit, s.sixteenth, 33, 1.0, Instrument::eKick, 7, false);
    Add(buf, hit, s.sixteenth, 50, 0.6, Instrument::eSnare, 7, false);
    // Let the last half second fade to silence so the sound ends cleanly.
    size_t fade = 11025;
    for (size_t i = 0; i < fade; ++i)
        buf[buf.size() - fade + i] *= static_cast<float>(fade - i) / fade;
    return buf;
}

const Style cIntro = {3400, 1, 2625, 48, false, 0, 2, Instrument::eBrass, 0.6};
} // namespace

std::vector<int16_t> MusicComposer::Section(int32_t resourceId)
{
    for (const Style& s : cStyles)
    {
        if (resourceId < s.baseId || resourceId >= s.baseId + s.sections)
            continue;
        std::vector<float> buf(s.bars * 16 * s.sixteenth, 0.0f);
        Compose(buf, s, static_cast<uint32_t>(resourceId), s.bars, 0, true);
        // The player may follow a section with any other of its sequence: 5 ms ramps at both ends make every
        // join click-free, while the tails folded into the start keep a section's own repeat continuous.
        const size_t ramp = 110;
        for (size_t i = 0; i < ramp; ++i)
        {
            float g = static_cast<float>(i) / ramp;
            buf[i] *= g;
            buf[buf.size() - 1 - i] *= g;
        }
        return SoundLevels::Normalise(buf, SoundLevels::cMusicPeakDb);
    }
    return {};
}

std::vector<int16_t> MusicComposer::Intro()
{
    size_t hit = 0;
    // Three bars of fanfare (5.7 s), the hit, and two bars of ring-out: 9.5 s in all.
    return SoundLevels::Normalise(Fanfare(cIntro, 3400, 3, 2, hit), SoundLevels::cMusicPeakDb);
}

size_t MusicComposer::IntroFinalHit() { return 3 * 16 * cIntro.sixteenth; }

std::vector<int16_t> MusicComposer::Jingle(int seed)
{
    Random rnd(static_cast<uint32_t>(seed) ^ 0x5EEDu);
    static const size_t cSixteenths[] = {2450, 2625, 3150};
    Style s = cIntro;
    s.sixteenth = cSixteenths[rnd.Below(3)];
    s.root = 43 + rnd.Below(8);
    s.lead = rnd.Below(2) ? Instrument::eBell : Instrument::eLead;
    s.drums = 1 + rnd.Below(3);
    // 4 bars at 135 bpm are 7.1 s and at 105 bpm 9.1 s; two bars of ring-out make 10.7-13.7 s.
    size_t hit = 0;
    std::vector<float> buf = Fanfare(s, static_cast<uint32_t>(seed) * 31u + 7u, 4, 2, hit);
    return SoundLevels::Normalise(buf, SoundLevels::cEffectPeakDb);
}
