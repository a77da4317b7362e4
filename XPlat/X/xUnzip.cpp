// The pool of decompression streams over zlib's raw inflate and Adler-32.
#include "XPlat/X/xUnzip.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"
#include <cstring>
#include <zlib.h>

namespace
{
// Passed negated to inflateInit2, which selects raw deflate data with a 32 KB window and no zlib
// header or trailer; the container carries its own checksum.
constexpr int cWindowBits = 15;

struct Stream
{
    z_stream z;
    // Collected across calls, since a piece may end inside the header; bytes 12 to 15 hold the
    // expected Adler-32.
    uint8_t header[cUnzipHeaderSize];
    // -1: free; 0..16: header bytes received.
    int gotOfHdr = -1;
    // Taken from the header once all of it has arrived; compared with adler at close.
    uint32_t expectedAdler = 0;
    // Running Adler-32 of all output so far; 1 is the checksum of no bytes, which open also sets.
    uint32_t adler = 1;
    // Total bytes produced, checked against maxOutput after every call.
    uint64_t produced = 0;
    uint64_t maxOutput = 0;
    // Set only after inflateInit2 succeeded, so Release calls inflateEnd just for streams zlib set
    // up.
    bool inflating = false;
    // Set when inflate reported Z_STREAM_END; from then on, further input is an error.
    bool ended = false;
    // Sticky: once set, every decompress call returns false and close without abandon fails.
    bool failed = false;
};
// Slot i is handle i + 1, so handle 0 can mean no stream.
Stream zips[cUnzipStreams];

// Null for a handle out of 1..cUnzipStreams or for a free slot, so a closed handle is refused.
Stream* StreamOf(int16_t hZip)
{
    if (hZip < 1 || hZip > cUnzipStreams || zips[hZip - 1].gotOfHdr < 0)
        return nullptr;
    return &zips[hZip - 1];
}

// Traces only the first failure, so repeated calls on a broken stream do not repeat the error.
void Fail(Stream& s, const char* why)
{
    if (!s.failed)
        xTrace("ERROR: xUnzip: %s", why);
    s.failed = true;
}

// Marking the slot free with -1 is what returns it to the pool for xUnzipOpen.
void Release(Stream& s)
{
    if (s.inflating)
        inflateEnd(&s.z);
    s.inflating = false;
    s.gotOfHdr = -1;
}
} // namespace

void xUnzipStartup()
{
    for (Stream& s : zips)
        s.gotOfHdr = -1;
}

void xUnzipCleanup()
{
    for (int i = 0; i < cUnzipStreams; ++i)
    {
        xAssert(zips[i].gotOfHdr == -1);
        // The release still runs when execution continues past the assert, so zlib's state of a
        // stream left open is freed.
        if (zips[i].gotOfHdr != -1)
            Release(zips[i]);
    }
}

int16_t xUnzipOpen(uint64_t maxOutput)
{
    for (int i = 0; i < cUnzipStreams; ++i)
    {
        Stream& s = zips[i];
        if (s.gotOfHdr != -1)
            continue;
        // Zeroing leaves zalloc, zfree and opaque null, which makes zlib use its default
        // allocator.
        std::memset(&s.z, 0, sizeof s.z);
        int err = inflateInit2(&s.z, -cWindowBits);
        xAssert(err == Z_OK);
        // On failure the slot keeps -1 and stays free.
        if (err != Z_OK)
            return 0;
        s.gotOfHdr = 0;
        s.expectedAdler = 0;
        s.adler = adler32(0L, Z_NULL, 0);
        s.produced = 0;
        s.maxOutput = maxOutput;
        s.inflating = true;
        s.ended = false;
        s.failed = false;
        return static_cast<int16_t>(i + 1);
    }
    return 0;
}

bool xUnzipDecompress(int16_t hZip, char* out, size_t* outSize, const char* in, size_t inLength,
                      size_t* inUsed)
{
    Stream* s = StreamOf(hZip);
    // Room is saved before *outSize is reset, so every early return reports nothing produced.
    size_t room = *outSize;
    *outSize = 0;
    *inUsed = 0;
    xAssert(hZip != 0);
    if (!s)
        return false;
    if (s->failed)
        return false;
    size_t used = 0;
    // Header bytes are taken one by one; for example, a first call with 10 bytes leaves gotOfHdr
    // at 10 and returns true with 10 used and 0 produced, and the next call takes 6 more.
    while (s->gotOfHdr < static_cast<int>(cUnzipHeaderSize) && used < inLength)
    {
        s->header[s->gotOfHdr++] = static_cast<uint8_t>(in[used++]);
        if (s->gotOfHdr == static_cast<int>(cUnzipHeaderSize))
        {
            if (std::memcmp(s->header, "ZIP ", 4) != 0)
            {
                Fail(*s, "The stream does not start with \"ZIP \".");
                *inUsed = used;
                return false;
            }
            const uint8_t* a = s->header + 12;
            // Big-endian: a[0] is the most significant byte.
            s->expectedAdler = (uint32_t(a[0]) << 24) | (uint32_t(a[1]) << 16) | (uint32_t(a[2]) << 8) | a[3];
        }
    }
    // Until the header is complete, or when there is no room for output, only the header bytes are
    // consumed.
    if (s->gotOfHdr < static_cast<int>(cUnzipHeaderSize) || room == 0)
    {
        *inUsed = used;
        return true;
    }
    // Input after the end fails the stream, but an empty call succeeds, so callers can drain
    // without error.
    if (s->ended)
    {
        *inUsed = used;
        if (used < inLength)
        {
            Fail(*s, "Bytes follow the end of the compressed stream.");
            return false;
        }
        return true;
    }
    // zlib counts in 32 bits: feed at most that much at a time (a piece is far smaller anyway).
    size_t inAvail = inLength - used;
    s->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in + used));
    // Capped at 1 GiB to stay inside zlib's 32-bit counts; the remainder is left out of *inUsed,
    // so the caller feeds it again.
    s->z.avail_in = static_cast<uInt>(inAvail > 0x40000000 ? 0x40000000 : inAvail);
    s->z.next_out = reinterpret_cast<Bytef*>(out);
    s->z.avail_out = static_cast<uInt>(room > 0x40000000 ? 0x40000000 : room);
    // Remembered so that consumption and output can be derived from what zlib left over.
    uInt inGiven = s->z.avail_in;
    uInt outGiven = s->z.avail_out;
    for (;;)
    {
        int err = inflate(&s->z, Z_NO_FLUSH);
        if (err == Z_STREAM_END)
        {
            s->ended = true;
            break;
        }
        // No progress possible: more input or more room is needed.
        if (err == Z_BUF_ERROR)
            break;
        if (err != Z_OK)
        {
            Fail(*s, s->z.msg ? s->z.msg : "The compressed data is damaged.");
            break;
        }
        // Stops once input is used up or output is full; otherwise inflate runs again on the same
        // buffers.
        if (s->z.avail_out == 0 || s->z.avail_in == 0)
            break;
    }
    size_t produced = outGiven - s->z.avail_out;
    used += inGiven - s->z.avail_in;
    *outSize = produced;
    *inUsed = used;
    if (produced > 0)
        s->adler = adler32(s->adler, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(produced));
    s->produced += produced;
    // The bytes of this call are already in out and counted in *outSize, yet the call returns
    // false.
    if (s->produced > s->maxOutput)
        Fail(*s, "The content unpacks to more than a download may hold.");
    if (s->ended && used < inLength)
        Fail(*s, "Bytes follow the end of the compressed stream.");
    return !s->failed;
}

bool xUnzipClose(int16_t hZip, bool abandon)
{
    Stream* s = StreamOf(hZip);
    xAssert(hZip != 0);
    // An unknown or already freed handle counts as success only when abandoning.
    if (!s)
        return abandon;
    // A stream that did not reach its end fails here even when the checksum so far happens to
    // match.
    bool ok = abandon || (!s->failed && s->ended && s->adler == s->expectedAdler);
    if (!abandon && !ok)
        xTrace("ERROR: xUnzip: The stream is %s.", s->failed   ? "damaged"
                                                   : !s->ended ? "incomplete"
                                                               : "not the content its checksum names");
    Release(*s);
    return ok;
}

bool xUnzipIsContainer(const char* data, size_t length)
{
    // Checks only the magic, not the rest of the header.
    return length >= 4 && std::memcmp(data, "ZIP ", 4) == 0;
}
