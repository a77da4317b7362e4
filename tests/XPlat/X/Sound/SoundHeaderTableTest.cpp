// The sound-header table over a real SRF reader (images packed by our writer), the mixer and a capturing
// wave output: load, queue, refusals, purge, release and free.
#include "CaptureWaveOut.h"
#include "FakeClock.h"
#include "SoundBlocks.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/Sound/SoundHeaders.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <gtest/gtest.h>

namespace
{
// Resource type that both test sounds are stored under; every load in these tests looks up this
// type.
constexpr uint32_t cSound = xSrfMakeType("Mn01");

// Each test gets a fresh reader holding one packed image, an opened and resumed mixer, and an
// initialized header table. TearDown undoes these in reverse order: it frees the table first and
// closes the mixer last.
class SoundHeaderTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SrfWriter writer;
        // Id 100 is the playable wave. Two loops of it later show up in the capture as 2 × 2205
        // samples of value 400.
        writer.Add(cSound, 100, SoundBlocks::ConstantWave(800, 2205)); // 100 ms
        // Id 101 holds twelve text bytes that are not sound data; the damaged-data test queues it.
        writer.Add(cSound, 101, {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', '!'});
        m_image = writer.Build();
        ASSERT_FALSE(m_image.empty());
        // AddImage runs inside xProtected, so a refused image gives back its code instead of
        // escaping; 0 means it was accepted under file index 0.
        ASSERT_EQ(xProtected([&] { m_srf.AddImage(0, m_image.data(), m_image.size(), "Sounds.srf", 0); }), 0);
        // The mixer must open with 16-bit mono and report eMixerOk, and it is resumed before the
        // header table is set up.
        ASSERT_EQ(MixerOpen(-1, cWaveFormat16Mono, -1), eMixerOk);
        MixerResume();
        InitSoundHeaders();
    }
    void TearDown() override
    {
        FreeSoundHeaders();
        MixerClose();
    }
    // A raised code is recorded as a non-fatal failure. h then keeps its initial nullptr, so
    // callers can still test the result.
    SoundHeader* Load(int32_t id)
    {
        SoundHeader* h = nullptr;
        EXPECT_EQ(xProtected([&] { h = LoadSoundHeader(&m_srf, cSound, id); }), 0);
        return h;
    }
    // Services the mixer on the fake clock until the header is done (bounded).
    bool PlayUntilDone(SoundHeader* h)
    {
        // Each pass moves the fake clock 20 ms and services the mixer. After 200 passes (4000 ms
        // of fake time) it gives up, so a sound that never finishes fails the test instead of
        // hanging it.
        for (int i = 0; i < 200 && !h->m_done; ++i)
        {
            clock.Advance(20);
            MixerService(250);
        }
        return h->m_done != 0;
    }

    // Members are built in declaration order, so the clock and the capture exist before the image
    // and the reader. They are destroyed in reverse order.
    FakeClock clock{1000};
    // Keeps the capturing output installed for the fixture's lifetime; CaptureWaveOut::Current()
    // reads back what the mixer wrote.
    CaptureWaveOut::Install install;
    SrfWriter::Bytes m_image;
    // Declared after m_image, so the reader is destroyed before the bytes it was given.
    xSrf m_srf{"Sounds"};
};
} // namespace

TEST_F(SoundHeaderTableTest, LoadQueuePlayPurgeAndFree)
{
    // The first load into an empty table takes slot 0, which is checked again after the free
    // below.
    SoundHeader* h = Load(100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->itsIsUsed, 1);
    EXPECT_EQ(h->m_loaded, 1);
    EXPECT_EQ(h->m_type, cSound);
    EXPECT_EQ(h->m_id, 100);
    EXPECT_EQ(GetSoundHeaderDuration(h), 100u);
    // Queued on channel 1 for two loops with ePurgeReleaseData: a later purge drops the loaded
    // data but keeps the header in use.
    QueueSoundHeader(h, 1, 100, 2, ePurgeReleaseData);
    EXPECT_EQ(h->m_queued, 1);
    EXPECT_FALSE(IsChannelIdle(1));
    ASSERT_TRUE(PlayUntilDone(h));
    // m_progress ends at 100 when a sound finishes. The refusal cases below also end at 100.
    EXPECT_EQ(h->m_progress, 100);
    std::vector<int16_t> out = CaptureWaveOut::Current()->Samples();
    // Two loops of 2205 samples give 4410 samples of value 400.
    EXPECT_EQ(std::count(out.begin(), out.end(), int16_t(400)), 2 * 2205);
    // A forced purge is not held back by the once-a-second limit shown in the next test.
    PurgeSoundHeaders(true);
    EXPECT_EQ(h->m_queued, 0);
    EXPECT_EQ(h->m_loaded, 0);
    EXPECT_EQ(h->m_resource, nullptr);
    EXPECT_EQ(h->itsIsUsed, 1);
    // FreeSoundHeader nulls the caller's pointer and marks the slot unused.
    FreeSoundHeader(h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(SoundHeaderAt(0)->itsIsUsed, 0);
}

TEST_F(SoundHeaderTableTest, PurgeFreesHeadersOnceASecondUnlessForced)
{
    // Two loads of the same resource take two separate slots.
    SoundHeader* a = Load(100);
    SoundHeader* b = Load(100);
    // With ePurgeFreeHeader, a purge after the sound finishes returns the whole slot, not just its
    // data.
    QueueSoundHeader(a, 0, 100, 1, ePurgeFreeHeader);
    ASSERT_TRUE(PlayUntilDone(a));
    PurgeSoundHeaders(false);
    EXPECT_EQ(a->itsIsUsed, 0);
    QueueSoundHeader(b, 0, 100, 1, ePurgeFreeHeader);
    ASSERT_TRUE(PlayUntilDone(b));
    PurgeSoundHeaders(false); // less than a second after the last purge
    EXPECT_EQ(b->itsIsUsed, 1);
    // One second of fake time lets the next unforced purge run.
    clock.Advance(1000);
    PurgeSoundHeaders(false);
    EXPECT_EQ(b->itsIsUsed, 0);
}

TEST_F(SoundHeaderTableTest, MissingResourceRaises6AndNoHeaderIsTaken)
{
    SoundHeader* h = nullptr;
    // A missing id raises 6, and slot 0 stays unused, so a failed load keeps no header.
    EXPECT_EQ(xProtected([&] { h = LoadSoundHeader(&m_srf, cSound, 999); }), 6);
    EXPECT_EQ(SoundHeaderAt(0)->itsIsUsed, 0);
    long failures = xAssertFailureCount();
    // A null reader does not raise. It returns nullptr and adds exactly one assertion report.
    EXPECT_EQ(LoadSoundHeader(nullptr, cSound, 100), nullptr);
    EXPECT_EQ(xAssertFailureCount(), failures + 1);
}

TEST_F(SoundHeaderTableTest, FullTableRaises7)
{
    // Filling every slot makes the next load raise 7.
    for (int i = 0; i < cMaxSoundHeaders; ++i)
        ASSERT_NE(Load(100), nullptr);
    EXPECT_EQ(xProtected([&] { LoadSoundHeader(&m_srf, cSound, 100); }), 7);
    // Every slot is switched to ePurgeFreeHeader before TearDown frees the table.
    for (int i = 0; i < cMaxSoundHeaders; ++i)
        SoundHeaderAt(i)->m_purgeMode = ePurgeFreeHeader;
}

TEST_F(SoundHeaderTableTest, DamagedDataIsLoggedAndReportedDoneWithoutAnError)
{
    TraceCapture trace;
    SoundHeader* h = Load(101);
    // Queuing the non-sound resource raises no code. Instead, the error is traced with the
    // resource named, the header is marked done at progress 100, and channel 3 stays idle.
    int16_t code = xProtected([&] { QueueSoundHeader(h, 3, 100, 1, ePurgeNothing); });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(trace.Contains("ERROR: Sound data is corrupt or wrong sampling rate or wrong format"));
    EXPECT_TRUE(trace.Contains("Resource 'Mn01' (101)"));
    EXPECT_EQ(h->m_done, 1);
    EXPECT_EQ(h->m_progress, 100);
    EXPECT_TRUE(IsChannelIdle(3));
}

TEST_F(SoundHeaderTableTest, LoopCountsFromOutsideAreBounded)
{
    struct Case
    {
        int32_t loops;
        bool queued;
        uint16_t loopsLeft;
    };
    // Loop counts are clamped to the 16-bit m_loopsLeft. Zero and negative counts queue nothing
    // and leave 0; 70000 saturates at 65535.
    const Case cases[] = {{0, false, 0}, {-5, false, 0}, {1, true, 1}, {70000, true, 65535}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loops);
        SoundHeader* h = Load(100);
        int16_t code = xProtected([&] { QueueSoundHeader(h, 2, 100, c.loops, ePurgeFreeHeader); });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(!IsChannelIdle(2), c.queued);
        EXPECT_EQ(h->m_loopsLeft, c.loopsLeft);
        if (!c.queued)
        {
            // Started and done at once, so a caller waiting for the end goes on.
            EXPECT_EQ(h->m_done, 1);
            EXPECT_EQ(h->m_progress, 100);
        }
        // Stopping the channel leaves the header done in every case, whether it was queued or
        // finished at once.
        StopSoundChannel(2);
        EXPECT_EQ(h->m_done, 1);
    }
}

TEST_F(SoundHeaderTableTest, FullQueueIsLoggedAndBadArgumentsAreReported)
{
    std::vector<SoundHeader*> headers;
    // 65 headers: 64 fill channel 0's queue and the last is one too many.
    for (int i = 0; i < 65; ++i)
        headers.push_back(Load(100));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(xProtected([&] { QueueSoundHeader(headers[i], 0, 100, 1, ePurgeFreeHeader); }), 0);
    // Snapshot of the report count; a full queue must not add to it.
    long failures = xAssertFailureCount();
    TraceCapture trace;
    // The 65th sound on a channel: a trace line and done at once, no report and no code.
    EXPECT_EQ(xProtected([&] { QueueSoundHeader(headers[64], 0, 100, 1, ePurgeFreeHeader); }), 0);
    EXPECT_TRUE(trace.Contains("ERROR: Sound queue is full"));
    EXPECT_EQ(headers[64]->m_done, 1);
    EXPECT_EQ(headers[64]->m_progress, 100);
    EXPECT_EQ(xAssertFailureCount(), failures);
    // The sounds already queued play on.
    EXPECT_TRUE(PlayUntilDone(headers[0]));

    SoundHeader* other = Load(100);
    // A null header is traced without raising. The null header, channels 4 and -1, and
    // StopSoundChannel(5) each add one report, which makes up the +4 checked below.
    EXPECT_EQ(xProtected([&] { QueueSoundHeader(nullptr, 0, 100, 1, 0); }), 0);
    EXPECT_TRUE(trace.Contains("Null sound pointer"));
    EXPECT_EQ(xProtected([&] { QueueSoundHeader(other, 4, 100, 1, 0); }), 0);
    EXPECT_EQ(xProtected([&] { QueueSoundHeader(other, -1, 100, 1, 0); }), 0);
    EXPECT_TRUE(trace.Contains("Bad channel number"));
    // Neither refused channel queued the header.
    EXPECT_EQ(other->m_queued, 0);
    StopSoundChannel(5);
    EXPECT_TRUE(trace.Contains("channelNumber > -2 && channelNumber < cMaxSoundChannels is NOT TRUE"));
    EXPECT_EQ(xAssertFailureCount(), failures + 4);
    // Same step as in the full-table test, taken before TearDown.
    other->m_purgeMode = ePurgeFreeHeader;
}

TEST_F(SoundHeaderTableTest, FreeingASoundStillPlayingStopsItFirst)
{
    TraceCapture trace;
    SoundHeader* h = Load(100);
    // A hundred loops keep the sound playing well past one service call.
    QueueSoundHeader(h, 0, 100, 100, ePurgeNothing);
    // One service call so that the header is actually playing when it is freed.
    MixerService(250);
    // Freeing a playing header traces two lines, idles its channel and still nulls the pointer.
    FreeSoundHeader(h);
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(trace.Contains("Sound 'Mn01' (100) is still being played"));
    EXPECT_TRUE(trace.Contains("Sound Still being played"));
    EXPECT_TRUE(IsChannelIdle(0));
    // Its block is gone; the mixer goes on without reading it.
    clock.Advance(300);
    // After the free, servicing still produces output, and its last captured sample is silence.
    MixerService(1000);
    EXPECT_EQ(CaptureWaveOut::Current()->Samples().back(), 0);
}

TEST_F(SoundHeaderTableTest, UnpurgedSoundsAreLoggedWhenTheTableGoes)
{
    TraceCapture trace;
    // Loaded and never queued or purged, so the table still holds it when it is freed.
    Load(100);
    // TearDown calls FreeSoundHeaders again after this call.
    FreeSoundHeaders();
    EXPECT_TRUE(trace.Contains("Found unpurged sound"));
    EXPECT_TRUE(trace.Contains("Resource 'Mn01' (100)"));
    // The traced size is the loaded block of resource 100.
    EXPECT_TRUE(trace.Contains("Handle size 4454 bytes"));
    EXPECT_FALSE(SoundHeadersReady());
}

TEST_F(SoundHeaderTableTest, ResourceLoadsFeedTheMixerThroughCheckpoints)
{
    // A long constant wave queued by hand keeps the mixer with output pending while the reader
    // works.
    std::vector<uint8_t> music = SoundBlocks::ConstantWave(100, 22050 * 10);
    // This header lives on the stack, not in the table. The final MixerQueue(0, nullptr) runs
    // before it and music go out of scope.
    SoundHeader playing;
    playing.m_data = music.data();
    playing.m_dataSize = static_cast<uint32_t>(music.size());
    playing.m_loopsLeft = 1;
    MixerQueue(0, &playing);
    MixerService(10);
    size_t before = CaptureWaveOut::Current()->BuffersWritten();
    // Advancing the clock gives the mixer something to write when the reader announces its waits
    // during the load.
    clock.Advance(60);
    SoundHeader* h = Load(100); // the reader announces its waits
    ASSERT_NE(h, nullptr);
    EXPECT_GT(CaptureWaveOut::Current()->BuffersWritten(), before);
    // The most recent checkpoint came from the reader.
    EXPECT_STREQ(MixerLastCheckpointFile(), "xSrf");
    h->m_purgeMode = ePurgeFreeHeader;
    MixerQueue(0, nullptr);
}
