// Our IMA ADPCM decoding against ffmpeg's QuickTime IMA decoder on the same 34-byte blocks (made by
// ffmpeg's encoder from a sine sweep). Their decoder drops the low 7 bits of the initial predictor, so
// the two may differ by up to 127.
#include "SoundBlocks.h"
#include "TestStreams.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/SoundStream.h"
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace
{
// Decodes the whole byte run as a single packet with libavcodec's QuickTime IMA ADPCM decoder
// (mono, 22050 Hz, 34-byte blocks) and appends the samples of every frame it gives. Returns an
// empty vector when the decoder is missing or will not open.
std::vector<int16_t> FfmpegDecode(const std::vector<uint8_t>& blocks)
{
    std::vector<int16_t> out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_QT);
    if (!codec)
        return out;
    av_log_set_level(AV_LOG_QUIET);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = 22050;
    av_channel_layout_default(&c->ch_layout, 1);
    c->block_align = 34;
    if (avcodec_open2(c, codec, nullptr) < 0)
    {
        avcodec_free_context(&c);
        return out;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<uint8_t> padded(blocks);
    // libavcodec reads past the end of the input, so AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes
    // follow the blocks. The packet size leaves them out.
    padded.resize(blocks.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    pkt->data = padded.data();
    pkt->size = static_cast<int>(blocks.size());
    if (avcodec_send_packet(c, pkt) >= 0)
    {
        // Drains every frame the one packet produces. With one channel, data[0] holds all
        // nb_samples 16-bit samples of the frame.
        while (avcodec_receive_frame(c, frame) >= 0)
        {
            const int16_t* s = reinterpret_cast<const int16_t*>(frame->data[0]);
            out.insert(out.end(), s, s + frame->nb_samples);
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    return out;
}
} // namespace

TEST(ImaAdpcmReference, AgreesWithFfmpegQuickTimeDecoder)
{
    if (!TestStreams::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed: IMA ADPCM test blocks cannot be made";
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    std::vector<int16_t> sweep = SoundBlocks::SineSweep(22050, 22050, 80, 6000, 24000);
    std::vector<uint8_t> blocks = TestStreams::ImaQtBlocks(sweep);
    ASSERT_GE(blocks.size(), 300u * 34) << "ffmpeg did not give IMA ADPCM blocks";
    std::vector<int16_t> reference = FfmpegDecode(blocks);
    // Each 34-byte block is a 2-byte header plus 32 bytes of 4-bit codes, which gives 64 samples.
    // For example, 300 blocks give 19200 samples.
    ASSERT_EQ(reference.size(), blocks.size() / 34 * 64);

    // Wraps the same blocks in our own block layout, with the block count, so both decoders see
    // identical data.
    std::vector<uint8_t> xima = SoundBlocks::Xima(static_cast<uint32_t>(blocks.size() / 34), blocks);
    SoundStream s;
    ASSERT_EQ(GetSoundSampleCount(xima.data(), static_cast<uint32_t>(xima.size()), &s), reference.size());
    std::vector<int16_t> ours;
    // DecodePiece returns the bytes it used and leaves m_available samples in m_decodeBuffer. The
    // loop ends once every data byte is consumed.
    while (s.m_consumed < s.m_dataLength)
    {
        s.m_consumed += DecodePiece(s, s.m_dataLength - s.m_consumed);
        ours.insert(ours.end(), s.m_decodeBuffer, s.m_decodeBuffer + s.m_available);
    }
    ASSERT_EQ(ours.size(), reference.size());
    int maxDiff = 0;
    double err = 0, sig = 0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        maxDiff = std::max(maxDiff, std::abs(ours[i] - reference[i]));
        err += double(ours[i] - reference[i]) * (ours[i] - reference[i]);
        if (i < sweep.size())
            sig += double(sweep[i]) * sweep[i];
    }
    EXPECT_LE(maxDiff, 127);
    // The relative RMS error must stay under 1 percent. sig sums only the original sweep, so
    // decoded samples past its end add error but no signal.
    EXPECT_LT(std::sqrt(err / sig), 0.01);
}
