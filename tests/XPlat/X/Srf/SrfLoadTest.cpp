// Loading: chunked reads on 32 KB boundaries, mixer checkpoints, the memory tracker, release and resize.
#include "SrfFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xMemory.h"
#include <gtest/gtest.h>

TEST(SrfLoad, LargeResourceIsReadInPiecesAlignedToItsDataOffset)
{
    // Two groups of one version-1 entry: data starts at 12 + 40 = 52, so a 32,700-byte filler puts the
    // second resource at 0x7FF0.
    SrfWriter writer(1);
    writer.Add(cText, 1, Bytes(32700, 'f'));
    Bytes big(100000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7 + i / 251);
    writer.Add(cMn01, 3000, big);
    Bytes image = writer.Build();

    // Installed before AddImage, so the checkpoints announced while adding the image are recorded.
    CheckpointRecorder checkpoints;
    xSrf srf("Chunks");
    ASSERT_EQ(AddImage(srf, 0, image), 0);
    EXPECT_EQ(CheckpointRecorder::Calls(), (std::vector<uint32_t>{400, 300, 300}));
    xSrfEntryInfo entry{};
    // Entry 1 of file 0 is the Mn01 resource; its offset confirms the 0x7FF0 layout.
    ASSERT_TRUE(srf.GetEntry(0, 1, entry));
    ASSERT_EQ(entry.offset, 0x7FF0u);

    // Cleared so that only the load's checkpoints are compared.
    CheckpointRecorder::Calls().clear();
    Bytes data;
    ASSERT_EQ(Load(srf, cMn01, 3000, &data), 0);
    // The first piece is 16 bytes because 0x7FF0 + 16 = 0x8000, the next 32 KB boundary; 16 + 3 ×
    // 32,768 + 1680 = 100,000.
    EXPECT_EQ(data, big);
    // Pieces of 16, 32768, 32768, 32768 and 1680 bytes: one 500 ms checkpoint after each.
    EXPECT_EQ(CheckpointRecorder::Calls(),
              (std::vector<uint32_t>{350, 300, 300, 1600, 500, 500, 500, 500, 500}));
}

TEST(SrfLoad, BlockIsRegisteredUnderItsResourceAndEndsInAnExtraNul)
{
    SrfWriter writer(1);
    writer.Add(cText, 5, ToBytes("abcde"));
    Bytes image = writer.Build();
    // Tracking starts before the reader is allocated, so the peak checked at the end covers the
    // reader and the block.
    xMemStartTracking(1000, 0);
    {
        TraceCapture trace;
        xSrf* srf = xNew xSrf("Tracked");
        ASSERT_EQ(AddImage(*srf, 0, image), 0);
        char* block = nullptr;
        ASSERT_EQ(xProtected([&] {
                      // The caller file and line passed here are what the memory dump shows for
                      // the block.
                      block = static_cast<char*>(srf->GetResource(cText, 5, cSrfAllFiles, "Caller.cpp", 77));
                  }),
                  0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(block), "abcde");
        EXPECT_EQ(block[5], '\0');
        delete srf; // blocks outlive their reader

        // The dump lists the block under its size, its type and id, and the caller given to
        // GetResource.
        xMemDump(eResourceObject);
        EXPECT_TRUE(trace.Contains("Resource: Size 5, (Text 5) Caller.cpp  line 77."));

        // Shrinking to 3 bytes moves the terminating NUL to index 3.
        xSrfResizeResource(block, 3);
        EXPECT_EQ(std::string(block), "abc");
        // Growing to 70,000 bytes keeps the first three bytes and puts a NUL at index 70,000.
        xSrfResizeResource(block, 70000);
        EXPECT_EQ(block[70000], '\0');
        EXPECT_EQ(std::string(block, 3), "abc");
        xSrfReleaseResource(block, __FILE__, __LINE__);
        // Release nulls the caller's pointer.
        EXPECT_EQ(block, nullptr);
        xSrfReleaseResource(block, __FILE__, __LINE__); // null: nothing happens
    }
    // Checked after the scope, once the reader and the block have both been released.
    EXPECT_EQ(xMemPeak(), 0);
}

TEST(SrfLoad, EmptyResourceLoadsAsAnEmptyBlock)
{
    SrfWriter writer(2);
    writer.Add(cText, 1, {});
    Bytes image = writer.Build();
    xSrf srf("Empty");
    ASSERT_EQ(AddImage(srf, 0, image), 0);
    // Installed after AddImage, so only the checkpoints announced by GetResource are recorded.
    CheckpointRecorder checkpoints;
    char* block = nullptr;
    ASSERT_EQ(xProtected([&] {
                  block = static_cast<char*>(srf.GetResource(cText, 1, cSrfAllFiles, __FILE__, __LINE__));
              }),
              0);
    ASSERT_NE(block, nullptr);
    // An empty resource still gets a block, holding just the terminating NUL.
    EXPECT_EQ(block[0], '\0');
    // Nothing to read: no chunked-read checkpoints.
    EXPECT_EQ(CheckpointRecorder::Calls(), (std::vector<uint32_t>{350, 300, 300}));
    xSrfReleaseResource(block, __FILE__, __LINE__);
}
