// Layer II frames through libmpg123 in feed mode, one whole frame per call. Read-ahead is off so the
// library decodes a frame as soon as it has it instead of waiting for the next header.
#include "XPlat/X/Sound/xLayerIIDecoder.h"
#include <algorithm>
#include <cstring>
#include <mpg123.h>

struct xLayerIIDecoder::Impl
{
    mpg123_handle* handle = nullptr;
};

namespace
{
bool sInitDone = false;
bool sInitOk = false;

mpg123_handle* NewHandle()
{
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h)
        return nullptr;
    long flags = MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_NO_RESYNC | MPG123_NO_FRANKENSTEIN;
    bool ok = mpg123_param(h, MPG123_ADD_FLAGS, flags, 0) == MPG123_OK &&
              mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0) == MPG123_OK &&
              mpg123_format_none(h) == MPG123_OK &&
              mpg123_format(h, 22050, MPG123_MONO, MPG123_ENC_SIGNED_16) == MPG123_OK &&
              mpg123_open_feed(h) == MPG123_OK;
    if (!ok)
    {
        mpg123_delete(h);
        return nullptr;
    }
    return h;
}
} // namespace

bool xLayerIIDecoder::Init()
{
    if (!sInitDone)
    {
        sInitDone = true;
        sInitOk = false;
        if (mpg123_init() == MPG123_OK)
        {
            mpg123_handle* h = NewHandle();
            sInitOk = h != nullptr;
            if (h)
                mpg123_delete(h);
        }
    }
    return sInitOk;
}

xLayerIIDecoder* xLayerIIDecoder::Create()
{
    if (!Init())
        return nullptr;
    mpg123_handle* h = NewHandle();
    if (!h)
        return nullptr;
    xLayerIIDecoder* d = xNew xLayerIIDecoder();
    d->m_impl = new Impl;
    d->m_impl->handle = h;
    return d;
}

xLayerIIDecoder::~xLayerIIDecoder()
{
    if (m_impl)
    {
        mpg123_delete(m_impl->handle);
        delete m_impl;
    }
}

void xLayerIIDecoder::Reset()
{
    // Reopening the feed drops buffered input and the synthesis history.
    mpg123_close(m_impl->handle);
    mpg123_open_feed(m_impl->handle);
}

bool xLayerIIDecoder::DecodeFrame(const uint8_t* frame, size_t size, int16_t* out)
{
    mpg123_handle* h = m_impl->handle;
    if (mpg123_feed(h, frame, size) != MPG123_OK)
    {
        Reset();
        return false;
    }
    // The first frame of a stream announces its format before it yields audio.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        int ret = mpg123_decode_frame(h, &number, &audio, &bytes);
        if (ret == MPG123_NEW_FORMAT)
            continue;
        if (ret != MPG123_OK || !audio || bytes != cLayerIIFrameSamples * sizeof(int16_t))
            break;
        std::memcpy(out, audio, bytes);
        return true;
    }
    Reset();
    return false;
}
