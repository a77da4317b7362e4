// G.723.1 frames through libavcodec's decoder. Each stream has its own codec context; a reset opens a
// fresh one, which is the decoder's state right after initialisation.
#include "XPlat/X/Sound/xSpeechDecoder.h"
#include <algorithm>
#include <cstring>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

// Owns the three libavcodec objects for one stream. The destructor frees all of them, while Reset
// replaces only the context and keeps the packet and frame.
struct xSpeechDecoder::Impl
{
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

namespace
{
// Looks up the G.723.1 decoder and opens a context for 8,000 Hz mono. It returns null when the
// decoder is absent or allocation fails. If opening fails, avcodec_free_context sets c to null, so
// the return below also yields null.
AVCodecContext* OpenContext()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_G723_1);
    if (!codec)
        return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c)
        return nullptr;
    c->sample_rate = 8000;
    av_channel_layout_default(&c->ch_layout, 1);
    if (avcodec_open2(c, codec, nullptr) < 0)
        avcodec_free_context(&c);
    return c;
}
} // namespace

xSpeechDecoder* xSpeechDecoder::Create()
{
    // Silences libavcodec logging for the whole process, not just for this decoder.
    av_log_set_level(AV_LOG_QUIET);
    AVCodecContext* c = OpenContext();
    if (!c)
        return nullptr;
    xSpeechDecoder* d = xNew xSpeechDecoder();
    d->m_impl = new Impl;
    d->m_impl->context = c;
    d->m_impl->packet = av_packet_alloc();
    // A failed packet or frame allocation is not reported here; DecodeFrame then returns false on
    // every call.
    d->m_impl->frame = av_frame_alloc();
    return d;
}

xSpeechDecoder::~xSpeechDecoder()
{
    if (m_impl)
    {
        avcodec_free_context(&m_impl->context);
        av_packet_free(&m_impl->packet);
        av_frame_free(&m_impl->frame);
        delete m_impl;
    }
}

// If reopening fails, the context stays null and every DecodeFrame returns false until a later
// Reset succeeds.
bool xSpeechDecoder::Reset()
{
    avcodec_free_context(&m_impl->context);
    m_impl->context = OpenContext();
    return m_impl->context != nullptr;
}

bool xSpeechDecoder::DecodeFrame(const uint8_t* frame, size_t size, int16_t* out)
{
    Impl& m = *m_impl;
    if (!m.context || !m.packet || !m.frame || size == 0)
        return false;
    // The library reads its input with padding past the end.
    uint8_t padded[24 + AV_INPUT_BUFFER_PADDING_SIZE] = {};
    // Input is capped at the buffer's 24 bytes: a 30-byte frame sends only its first 24 bytes.
    size = std::min<size_t>(size, 24);
    std::memcpy(padded, frame, size);
    m.packet->data = padded;
    m.packet->size = static_cast<int>(size);
    int sent = avcodec_send_packet(m.context, m.packet);
    // Unref clears the packet's fields, so it no longer points at the stack buffer once this call
    // returns.
    av_packet_unref(m.packet);
    bool ok = false;
    if (sent >= 0)
    {
        // Drain everything the packet produced; keep exactly one frame of 240 samples.
        while (avcodec_receive_frame(m.context, m.frame) >= 0)
        {
            // For one channel, data[0] holds every sample whether the layout is interleaved or
            // planar.
            bool s16 = m.frame->format == AV_SAMPLE_FMT_S16 || m.frame->format == AV_SAMPLE_FMT_S16P;
            // Further frames from the same packet are drained and dropped. A frame of any other
            // length leaves ok false and out untouched.
            if (!ok && s16 && m.frame->nb_samples == cSpeechFrameSamples)
            {
                std::memcpy(out, m.frame->data[0], cSpeechFrameSamples * sizeof(int16_t));
                ok = true;
            }
            av_frame_unref(m.frame);
        }
    }
    return ok;
}
