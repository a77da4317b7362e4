// The synthesiser's voices: table oscillators, a few partials, noise and simple envelopes, rendered note by
// note into a float buffer. Cheap on purpose (a handful of operations a sample) and free of any state
// outside the call, so the same notes always give the same samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class Instrument
{
public:
    enum Kind
    {
        ePad,   // soft sustained chord tone
        eBass,  // plucked low tone
        eLead,  // bright melody tone with a little vibrato
        eBell,  // two-operator FM chime
        eKick,  // sine with a falling pitch
        eSnare, // noise burst over a short tone
        eHat,   // short bright noise
        eBrass, // stacked harmonics with a slow attack, for hits and fanfares
    };

    struct Note
    {
        size_t start = 0;  // sample where the note starts
        size_t length = 0; // samples held before the release
        double freq = 440; // Hz (drums use it as their base pitch)
        double gain = 0.5; // peak amplitude before mixing
        Kind kind = eLead;
        uint32_t seed = 1; // noise seed
    };

    // Adds the note into buf; with wrap the part that runs past the end comes back in at the start, so a
    // loop's tails carry over into its own beginning.
    static void Render(std::vector<float>& buf, const Note& note, bool wrap);
    // Samples after `length` that the release lasts.
    static size_t ReleaseOf(Kind kind);
    // Frequency of a MIDI note number.
    static double Frequency(int midi);
    // Table sine of a phase in cycles.
    static float Sine(double cycles);
};
