// The pool of compressed download streams: pieces of any size, checksums, damaged and oversized streams.
#include "XPlat/X/xUnzip.h"
#include "ZipContainer.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Unpacked collects all output; ok turns false at the first failed decompress call, and closed
// holds what xUnzipClose returned.
struct Unpacked
{
    std::string bytes;
    bool ok = true; // every decompress call succeeded
    bool closed = false;
};

// Feeds the container in pieces of the given size through a stream with a small output buffer, the way a
// download is unpacked: each full buffer is written and the call repeated.
Unpacked Unpack(const std::string& container, size_t piece, size_t outRoom = 4096,
                uint64_t maxOutput = cUnzipMaxOutput)
{
    Unpacked u;
    // The stream is opened with an output cap, and a handle of 0 means none could be opened.
    int16_t h = xUnzipOpen(maxOutput);
    EXPECT_NE(h, 0);
    std::vector<char> out(outRoom);
    // The outer loop stops at the first failed call, so the rest of the input is never fed.
    for (size_t at = 0; at < container.size() && u.ok; at += piece)
    {
        size_t length = std::min(piece, container.size() - at);
        size_t off = 0;
        // The same piece is fed again while the output buffer comes back full, even with no input
        // left. A full buffer may mean more output is waiting, so the loop ends only when the
        // piece is used up and the buffer was not filled.
        for (;;)
        {
            size_t produced = out.size(), used = 0;
            // On entry produced is the room in out, and on return it is the number of bytes
            // written; used is the number of input bytes consumed.
            u.ok =
                xUnzipDecompress(h, out.data(), &produced, container.data() + at + off, length - off, &used);
            u.bytes.append(out.data(), produced);
            off += used;
            if (!u.ok || (off == length && produced < out.size()))
                break;
        }
    }
    // Close is called with false, and the cases show it returns true only when the stream ended
    // with the right checksum; the pool test passes true to abandon a stream.
    u.closed = xUnzipClose(h, false);
    return u;
}

std::string Sample(size_t n)
{
    // The text is built from "word" plus i % 97, with a newline before every fifth token, then cut
    // to exactly n bytes, so it is the same on every run.
    std::string s;
    for (size_t i = 0; s.size() < n; ++i)
        s += "word" + std::to_string(i % 97) + (i % 5 ? " " : "\n");
    s.resize(n);
    return s;
}

class UnzipStream : public ::testing::Test
{
protected:
    // The pool is started and cleaned up around every test, so each test begins with no streams
    // open and handles count from 1.
    void SetUp() override { xUnzipStartup(); }
    void TearDown() override { xUnzipCleanup(); }
};
} // namespace

TEST_F(UnzipStream, AnyPieceSizeGivesTheSameContent)
{
    std::string content = Sample(70000);
    std::string container = MakeZipContainer(content);
    // Pieces of 1, 3 and 17 bytes split the input at awkward points, and container.size() feeds
    // everything in one call.
    for (size_t piece :
         {size_t(1), size_t(3), size_t(16), size_t(17), size_t(1000), size_t(16384), container.size()})
    {
        SCOPED_TRACE(piece);
        Unpacked u = Unpack(container, piece);
        EXPECT_TRUE(u.ok);
        EXPECT_TRUE(u.closed);
        EXPECT_EQ(u.bytes, content);
    }
}

TEST_F(UnzipStream, ContainerCasesTable)
{
    std::string content = Sample(5000);
    std::string good = MakeZipContainer(content);
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55;
    struct Case
    {
        const char* name;
        std::string container;
        bool ok;
        bool closed;
        std::string bytes;
    };
    // The table shows that a wrong checksum, a header alone, "ZIP " alone or a cut stream still
    // decompress without error and are caught only by close. Empty content closes with checksum 1
    // but not 0. Extra bytes after the end or a wrong magic make decompress fail.
    const Case cases[] = {
        {"wrong checksum", MakeZipContainer(content, Adler32Of(content) + 1), true, false, content},
        {"header only", good.substr(0, 16), true, false, ""},
        {"exactly ZIP", "ZIP ", true, false, ""},
        {"empty content", MakeZipContainer("", 1), true, true, ""},
        {"empty content, checksum 0", MakeZipContainer("", 0), true, false, ""},
        {"cut short", good.substr(0, good.size() - 10), true, false, ""},
        {"bytes after the end", good + "extra", false, false, content},
        {"wrong magic", "ZAP " + good.substr(4), false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (size_t piece : {size_t(1), size_t(16384)})
        {
            Unpacked u = Unpack(c.container, piece);
            EXPECT_EQ(u.ok, c.ok);
            EXPECT_EQ(u.closed, c.closed);
            // Only a prefix is compared; for trailing bytes the whole content must be delivered
            // before the failure.
            if (c.ok || c.name == std::string("bytes after the end"))
            {
                EXPECT_EQ(u.bytes.substr(0, c.bytes.size()), c.bytes);
            }
        }
    }
    // A flipped byte fails somewhere (data error or checksum), never hangs.
    Unpacked u = Unpack(flipped, 512);
    EXPECT_FALSE(u.ok && u.closed);
}

TEST_F(UnzipStream, OutputBeyondTheCapFails)
{
    // One MiB of zeros packs into under 4,096 bytes, so a cap of 100,000 must stop it, with at
    // most one more 16,384-byte buffer written past the cap. The default cap lets all 1,048,576
    // bytes through.
    std::string zeros(1 << 20, '\0');
    std::string container = MakeZipContainer(zeros);
    EXPECT_LT(container.size(), 4096u); // a small download that unpacks to much
    Unpacked u = Unpack(container, 16384, 16384, 100000);
    EXPECT_FALSE(u.ok);
    EXPECT_FALSE(u.closed);
    EXPECT_LE(u.bytes.size(), 100000u + 16384u);
    Unpacked whole = Unpack(container, 16384, 16384);
    EXPECT_TRUE(whole.closed);
    EXPECT_EQ(whole.bytes.size(), zeros.size());
}

TEST_F(UnzipStream, PoolHoldsFourStreamsAndAbandonFreesOne)
{
    // Handles are numbered 1 to 4; a fifth open returns 0 while all four are taken.
    int16_t h[4];
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(h[i] = xUnzipOpen(), i + 1);
    EXPECT_EQ(xUnzipOpen(), 0);
    std::string container = MakeZipContainer(Sample(1000));
    char out[4096];
    size_t produced = sizeof out, used = 0;
    // Forty bytes leave handle 3 in the middle of its stream; abandoning it with true still
    // succeeds and frees the slot for the next open.
    EXPECT_TRUE(xUnzipDecompress(h[2], out, &produced, container.data(), 40, &used));
    EXPECT_TRUE(xUnzipClose(h[2], true));
    EXPECT_EQ(xUnzipOpen(), 3);
    for (int i = 0; i < 4; ++i)
        xUnzipClose(h[i], true);
}
