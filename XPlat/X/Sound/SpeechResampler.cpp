// Speech resampler from 8000 to 22,050 Hz with fixed-point interpolation and smoothing.
#include "XPlat/X/Sound/SpeechResampler.h"
#include <algorithm>

// sWeight and sComplement are zero until BuildTables fills them; with zero tables every
// interpolated y is 0.
int32_t SpeechResampler::sWeight[cResamplerPhases];
int32_t SpeechResampler::sComplement[cResamplerPhases];
bool SpeechResampler::sReady = false;

void SpeechResampler::BuildTables()
{
    for (int k = 0; k < cResamplerPhases; ++k)
    {
        sWeight[k] = (k * 32768 + 220) / 441;
        sComplement[k] = 32768 - sWeight[k];
    }
    sReady = true;
}

bool SpeechResampler::TablesReady() { return sReady; }

int SpeechResampler::Resample(SpeechResamplerState& s, const int16_t* in, int count, int16_t* out, int maxOut)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        int32_t prev = s.last;
        // The gain is applied before interpolation; the clamp keeps the scaled value within
        // ±32767.
        s.last = std::clamp((static_cast<int32_t>(in[i]) * -23036) >> 15, -32767, 32767);
        // The phase advances 160 per output, so each input sample yields two or three outputs.
        // From phase 0 it gives outputs at 0, 160 and 320 and leaves 39; the next input gives 39,
        // 199 and 359.
        while (s.phase < cResamplerPhases)
        {
            // Phase 0 gives prev exactly; higher phases move toward the new sample in proportion
            // phase/441.
            int32_t y = (prev * sComplement[s.phase] + s.last * sWeight[s.phase]) >> 15;
            // The four taps add up to 32766, so the smoothing keeps the level at almost unity
            // gain.
            int32_t value =
                (s.history[0] * 5000 + s.history[1] * 11383 + s.history[2] * 11383 + y * 5000) >> 15;
            s.history[0] = s.history[1];
            s.history[1] = s.history[2];
            s.history[2] = y;
            // History and phase advance even once output is cut, so the next call continues
            // seamlessly.
            if (written < maxOut)
                out[written++] = static_cast<int16_t>(std::clamp(value, -32768, 32767));
            s.phase += 160;
        }
        s.phase -= cResamplerPhases;
    }
    return written;
}
