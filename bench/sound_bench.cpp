// Sound decoding and mixing speed as multiples of real time ("x_realtime": seconds of audio per second),
// our Layer II path beside libmpg123 decoding the same stream directly.
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/Sound/SoundStream.h"
#include "XPlat/X/Sound/xWaveOut.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mpg123.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Every stream here is 22050 Hz mono, so dividing a sample count by this rate gives seconds of
// audio.
constexpr double cRate = 22050.0;

// Writes the value most significant byte first: 1 becomes 00 00 00 01.
void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

std::vector<int16_t> Sweep(size_t count)
{
    std::vector<int16_t> pcm(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // The frequency rises linearly from 60 Hz toward 8060 Hz; the phase advances by 2 pi f /
        // rate each sample so the wave has no jumps, and amplitude 18000 stays within int16.
        phase += 2 * M_PI * (60 + 8000.0 * i / count) / cRate;
        pcm[i] = static_cast<int16_t>(18000 * std::sin(phase));
    }
    return pcm;
}

// Ten seconds of a sweep encoded by twolame at 64 kbit/s: the encoder's stream and our stored form.
struct LayerIIStreams
{
    std::vector<uint8_t> mp2, xmp;
};

const LayerIIStreams& Streams()
{
    // Built once and shared by every benchmark; the process id in the file names keeps concurrent
    // runs apart. If twolame fails or is absent, mp2 stays empty, so does xmp, and the benchmarks
    // skip.
    static LayerIIStreams s = [] {
        LayerIIStreams r;
        std::string dir = "/tmp/quor_sound_bench_" + std::to_string(getpid());
        std::string raw = dir + ".raw", mp2 = dir + ".mp2";
        std::vector<int16_t> pcm = Sweep(22050 * 10);
        // The raw file is the bare 16-bit samples with no header; the options given to twolame
        // match the sweep's rate, one channel and 64 kbit/s.
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
        std::string cmd = "twolame -r -s 22050 -N 1 -m m -b 64 " + raw + " " + mp2 + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0)
        {
            std::ifstream f(mp2, std::ios::binary);
            r.mp2.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
        // The temporary files are removed whether or not encoding succeeded.
        std::remove(raw.c_str());
        std::remove(mp2.c_str());
        std::vector<uint8_t> body;
        size_t frames = 0;
        uint8_t byte3 = 0;
        for (size_t pos = 0; pos + 4 <= r.mp2.size();)
        {
            const uint8_t* h = r.mp2.data() + pos;
            // The frame size comes from the bitrate field, the top four bits of the third header
            // byte; bit 1 of that byte is the MPEG padding bit, which adds one byte to the frame.
            int size = LayerIIFrameSize(h[2] >> 4);
            size_t length = size + ((h[2] >> 1) & 1);
            // Stops at the first frame whose header bytes differ, whose size is 0 or that runs
            // past the end, so trailing bytes are dropped rather than misread.
            if (h[0] != 0xFF || h[1] != 0xF5 || size == 0 || pos + length > r.mp2.size())
                break;
            // Each frame is stored as size - 3 bytes with its header cut off: a padded frame of
            // size N gives N + 1 - 4 = N - 3 bytes, an unpadded one N - 4 plus one zero. Every
            // stored frame thus matches a padded frame, which is why the kept header byte has the
            // padding bit set.
            byte3 = h[2] | 0x02;
            std::vector<uint8_t> stored(h + 4, h + length);
            stored.resize(size - 3, 0);
            body.insert(body.end(), stored.begin(), stored.end());
            ++frames;
            pos += length;
        }
        if (frames)
        {
            // The stored form is four tag bytes, the last being the kept header byte, then the
            // total sample count at 1152 samples per Layer II frame, then the frame bodies.
            r.xmp = {'X', 'M', 'P', byte3};
            PutBe32(r.xmp, static_cast<uint32_t>(frames * 1152));
            r.xmp.insert(r.xmp.end(), body.begin(), body.end());
        }
        return r;
    }();
    return s;
}

void ReportRealTime(benchmark::State& state, double audioSeconds)
{
    // kIsRate divides the summed audio seconds by the benchmark's elapsed time: 100 s of audio
    // decoded in 0.5 s reports 200.
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

// Decodes a whole block piece by piece; returns the samples produced.
size_t DecodeAll(SoundStream& s, const std::vector<uint8_t>& block)
{
    size_t produced = 0;
    // The stream is set up from the block on each call, so one SoundStream can be reused across
    // iterations; the loop then runs on m_consumed and m_dataLength as set here.
    GetSoundSampleCount(block.data(), static_cast<uint32_t>(block.size()), &s);
    while (s.m_consumed < s.m_dataLength)
    {
        // Each piece returns the bytes it consumed and leaves m_available samples in the decode
        // buffer, which are summed.
        s.m_consumed += DecodePiece(s, s.m_dataLength - s.m_consumed);
        produced += s.m_available;
        benchmark::DoNotOptimize(s.m_decodeBuffer[0]);
    }
    return produced;
}

void BM_DecodeLayerII(benchmark::State& state)
{
    const LayerIIStreams& streams = Streams();
    // Skips when twolame made no stream or the decoders fail to start.
    if (streams.xmp.empty() || InitDecoders() != eDecodersOk)
    {
        state.SkipWithError("twolame could not make the Layer II stream");
        return;
    }
    SoundStream s;
    size_t samples = 0;
    for (auto _ : state)
        samples += DecodeAll(s, streams.xmp);
    ReportRealTime(state, samples / cRate);
}
BENCHMARK(BM_DecodeLayerII)->Unit(benchmark::kMillisecond);

void BM_Mpg123Reference(benchmark::State& state)
{
    const LayerIIStreams& streams = Streams();
    if (streams.mp2.empty())
    {
        state.SkipWithError("twolame could not make the Layer II stream");
        return;
    }
    mpg123_init();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    // QUIET keeps library messages off the output; the output format is fixed to 22050 Hz mono
    // signed 16-bit so samples count the same way as ours.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    mpg123_format(h, 22050, MPG123_MONO, MPG123_ENC_SIGNED_16);
    size_t samples = 0;
    for (auto _ : state)
    {
        // Each iteration opens a fresh feed and hands over the whole stream at once, so every
        // frame is decoded again.
        mpg123_open_feed(h);
        mpg123_feed(h, streams.mp2.data(), streams.mp2.size());
        for (;;)
        {
            off_t num;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            int ret = mpg123_decode_frame(h, &num, &audio, &bytes);
            // A format notice comes before the first frame and decoding goes on; any other code
            // but OK, including the request for more input at the end, ends the pass.
            if (ret == MPG123_NEW_FORMAT)
                continue;
            if (ret != MPG123_OK)
                break;
            // Two bytes per sample for 16-bit mono output.
            samples += bytes / 2;
            benchmark::DoNotOptimize(audio[0]);
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    ReportRealTime(state, samples / cRate);
}
BENCHMARK(BM_Mpg123Reference)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> ImaBlock(size_t blocks)
{
    // The tag and the block count, then 34 seeded random bytes per block; the fixed seed gives
    // identical data on every run.
    std::vector<uint8_t> xima = {'X', 'I', 'M', 'A'};
    PutBe32(xima, static_cast<uint32_t>(blocks));
    std::mt19937 random(1);
    for (size_t i = 0; i < blocks * 34; ++i)
        xima.push_back(static_cast<uint8_t>(random()));
    return xima;
}

void BM_DecodeImaAdpcm(benchmark::State& state)
{
    InitDecoders();
    // 22050 * 10 / 64 is 3445 blocks.
    std::vector<uint8_t> xima = ImaBlock(22050 * 10 / 64);
    SoundStream s;
    size_t samples = 0;
    for (auto _ : state)
        samples += DecodeAll(s, xima);
    ReportRealTime(state, samples / cRate);
}
BENCHMARK(BM_DecodeImaAdpcm)->Unit(benchmark::kMillisecond);

// A wave output that throws the mix away and reports every buffer played at once, so the benchmark
// measures mixing alone.
class DiscardWaveOut : public xWaveOut
{
public:
    int Open(uint32_t) override { return 0; }
    void Close() override {}
    // Marks the buffer done at once, so the mixer sees it as played and may refill it within the
    // same service call.
    bool Write(int index, const uint8_t* bytes, uint32_t) override
    {
        benchmark::DoNotOptimize(bytes[0]);
        m_done[index] = true;
        return true;
    }
    bool IsDone(int index) override { return m_done[index]; }
    void ClearDone(int index) override { m_done[index] = false; }
    void Pause() override {}
    void Restart() override {}
    void Reset() override {}
    static xWaveOut* Make() { return xNew DiscardWaveOut(); }

private:
    // One flag per wave buffer, all starting not done.
    bool m_done[cWaveBufferCount] = {};
};

std::vector<uint8_t> PcmWave(size_t count)
{
    std::vector<int16_t> pcm = Sweep(count);
    std::vector<uint8_t> w = {'R',  'I',  'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V',  'E',  'f', 'm',
                              't',  ' ',  16,  0,   0,    0,    1,    0,    1,   0,   0x22, 0x56, 0,   0,
                              0x44, 0xAC, 0,   0,   2,    0,    16,   0,    'd', 'a', 't',  'a'};
    // The data chunk's size follows the header low byte first: 22050 samples give 44100 bytes.
    uint32_t bytes = static_cast<uint32_t>(count * 2);
    for (int s = 0; s < 32; s += 8)
        w.push_back(static_cast<uint8_t>(bytes >> s));
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pcm.data());
    w.insert(w.end(), p, p + bytes);
    return w;
}

void BM_MixFourChannels(benchmark::State& state)
{
    // The factory is set before the mixer opens so it makes the discarding output, and it is
    // cleared again after MixerClose.
    MixerSetWaveOutFactory(&DiscardWaveOut::Make);
    if (MixerOpen(-1, cWaveFormat16Mono, -1) != eMixerOk)
    {
        state.SkipWithError("mixer did not open");
        return;
    }
    MixerResume();
    std::vector<uint8_t> music = PcmWave(22050 * 4), effect = PcmWave(22050);
    std::vector<uint8_t> ima = ImaBlock(22050 * 2 / 64);
    SoundHeader headers[4];
    // Channels 1 and 3 both play the one effect block, each through its own header.
    const std::vector<uint8_t>* blocks[4] = {&music, &effect, &ima, &effect};
    for (int c = 0; c < 4; ++c)
    {
        headers[c].m_data = blocks[c]->data();
        headers[c].m_dataSize = static_cast<uint32_t>(blocks[c]->size());
        // 65535 loops keep every channel sounding however many iterations run.
        headers[c].m_loopsLeft = 65535;
        headers[c].m_progressScale = 100;
        MixerQueue(c, &headers[c]);
    }
    size_t buffers = 0;
    for (auto _ : state)
    {
        int before = MixerFillIndex();
        MixerService(5000);
        // The fill index wraps at 64, so the difference is taken modulo 64: going from 62 to 1
        // gives (1 - 62 + 64) % 64 = 3 buffers.
        buffers += static_cast<size_t>((MixerFillIndex() - before + 64) % 64);
    }
    MixerClose();
    MixerSetWaveOutFactory(nullptr);
    // Buffers times samples per buffer, divided by the rate, gives the seconds of audio mixed.
    ReportRealTime(state, buffers * double(cMixerBufferSamples) / cRate);
}
BENCHMARK(BM_MixFourChannels)->Unit(benchmark::kMicrosecond);
} // namespace
