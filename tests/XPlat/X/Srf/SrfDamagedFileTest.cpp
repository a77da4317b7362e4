// Malformed headers, directories and entries are refused with their codes and leave the reader unchanged.
#include "SrfFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Version 1, one 'Text' 5 "hello": header 0-11, group type 12, count 16, entry id 20, offset 24, size 28,
// data at 32 (padded to 40 = total size). Version 2 adds size on disk at 32 and moves the data to 36.
Bytes OneResource(int version)
{
    // Builds a one-resource image with the requested directory version, using the layout given
    // above.
    SrfWriter writer(version);
    writer.Add(cText, 5, ToBytes("hello"));
    return writer.Build();
}

// addCode is what AddImage must return. loadCode is checked only when addCode is 0, because a
// refused file is never loaded.
struct DamageCase
{
    const char* what;
    int version;
    // Edits the packed image in place before it is added.
    std::function<void(Bytes&)> damage;
    int16_t addCode;
    int16_t loadCode; // when the file was accepted
};
} // namespace

TEST(SrfDamagedFile, EachDamageIsRefusedWithItsCode)
{
    // Patch offsets follow the layout above: 4 is the total size, 8 the directory size, 16 the
    // group count, 24 the entry offset, 28 the entry size and 32 the version-2 size on disk. For
    // example, data at 32 with size 8 ends at 40, the total, and loads; size 9 ends at 41 and load
    // refuses it with 4.
    const DamageCase cases[] = {
        {"intact", 1, [](Bytes&) {}, 0, 0},
        {"magic srf3", 1, [](Bytes& b) { b[3] = '3'; }, 3, 0},
        {"magic in lower case order", 1, [](Bytes& b) { Put32(b, 0, 0x31667273); }, 3, 0},
        {"header cut to 11 bytes", 1, [](Bytes& b) { b.resize(11); }, 3, 0},
        {"file one byte longer than total", 1, [](Bytes& b) { b.push_back(0); }, 3, 0},
        {"total larger than file", 1, [](Bytes& b) { Put32(b, 4, Get32(b, 4) + 4); }, 3, 0},
        {"total smaller than file", 1, [](Bytes& b) { Put32(b, 4, Get32(b, 4) - 4); }, 3, 0},
        {"directory size 0xFFFC", 1, [](Bytes& b) { Put32(b, 8, 0xFFFC); }, 3, 0},
        {"directory size 0xFFFFFFFF", 1, [](Bytes& b) { Put32(b, 8, 0xFFFFFFFF); }, 3, 0},
        {"directory beyond the file", 1, [](Bytes& b) { Put32(b, 8, 0x1000); }, 3, 0},
        {"group claims 0xFFFF entries", 1, [](Bytes& b) { Put32(b, 16, 0xFFFF); }, 3, 0},
        {"group cut inside its entry", 1, [](Bytes& b) { Put32(b, 8, 16); }, 3, 0},
        {"lone word after the last group", 1, [](Bytes& b) { Put32(b, 8, 24); }, 3, 0},
        {"count uses its low 16 bits", 1, [](Bytes& b) { Put32(b, 16, 0x70001); }, 0, 0},
        {"entry size 0xFFFFFFF0", 1, [](Bytes& b) { Put32(b, 28, 0xFFFFFFF0); }, 0, 4},
        {"offset plus size wraps", 1,
         [](Bytes& b) {
             // The offset 0xFFFFFFF0 plus the size 0x20 wraps to 0x10 in 32 bits, which would look
             // in range; the load must still refuse it with 4.
             Put32(b, 24, 0xFFFFFFF0);
             Put32(b, 28, 0x20);
         },
         0, 4},
        {"data one byte past the total", 1, [](Bytes& b) { Put32(b, 28, 9); }, 0, 4},
        {"data ending exactly at the total", 1, [](Bytes& b) { Put32(b, 28, 8); }, 0, 0},
        {"version 2 intact", 2, [](Bytes&) {}, 0, 0},
        {"version 2 size on disk 0xFFFFFFF0", 2, [](Bytes& b) { Put32(b, 32, 0xFFFFFFF0); }, 0, 4},
        {"version 2 size 0xFFFFFFF0 stored small", 2, [](Bytes& b) { Put32(b, 28, 0xFFFFFFF0); }, 0, 4},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh image and a fresh reader for each case, so one case's damage cannot carry into
        // the next.
        Bytes image = OneResource(c.version);
        c.damage(image);
        xSrf srf("Damaged");
        // Clearing the detail makes sure a refusal has to set it itself.
        xSetExceptionDetail(nullptr);
        EXPECT_EQ(AddImage(srf, 1, image), c.addCode);
        if (c.addCode != 0)
        {
            // A refused file adds nothing: no file is counted and index 1 is absent.
            EXPECT_EQ(srf.GetNumFiles(), 0);
            EXPECT_EQ(srf.HasFile(1), 0);
            if (c.addCode == 3)
            {
                EXPECT_STREQ(xGetExceptionDetail(), " (Srf\\Test.srf)");
            }
            continue;
        }
        ASSERT_EQ(srf.GetNumFiles(), 1);
        // A stale detail is seeded so that a failed load must overwrite it with the file's path.
        xSetExceptionDetail("an earlier failure");
        long before = xAssertFailureCount();
        EXPECT_EQ(Load(srf, cText, 5), c.loadCode);
        EXPECT_EQ(xAssertFailureCount(), before) << "file data opens no box";
        if (c.loadCode == 4)
        {
            EXPECT_STREQ(xGetExceptionDetail(), " (Srf\\Test.srf)");
        }
    }
}

TEST(SrfDamagedFile, WithoutAProtectedRegionTheCodeIsStoredAndNothingIsAdded)
{
    Bytes image = OneResource(1);
    image[0] = 'x';
    xSrf srf("NoRegion");
    // Without xProtected, the refusal is stored as the error code instead of raised. Resetting it
    // first ties the 3 to this call, and resetting it again after the test keeps it from reaching
    // later tests.
    xSetErrorCode(0);
    srf.AddImage(0, image.data(), image.size(), cTestPath, 0);
    EXPECT_EQ(xGetErrorCode(), 3);
    EXPECT_EQ(srf.GetNumFiles(), 0);
    xSetErrorCode(0);
}

TEST(SrfDamagedFile, EmbeddedImageMayBeFollowedByOtherBytesButAStandAloneFileMayNot)
{
    Bytes image = OneResource(1);
    // 100 filler bytes before the image and 50 after, all 0xEE.
    Bytes outer(100 + image.size() + 50, 0xEE);
    std::copy(image.begin(), image.end(), outer.begin() + 100);

    xSrf srf("Embedded");
    // Base offset 100 points the reader at the embedded image; the trailing 50 bytes are allowed.
    ASSERT_EQ(AddImage(srf, 0, outer, 100), 0);
    Bytes data;
    ASSERT_EQ(Load(srf, cText, 5, &data), 0);
    EXPECT_EQ(data, ToBytes("hello"));

    // The embedded image must still fit: a base offset that leaves too few bytes is refused.
    xSrf cut("Cut");
    // Ends one byte before the embedded image would end.
    Bytes shortOuter(outer.begin(), outer.begin() + 100 + static_cast<long>(image.size()) - 1);
    EXPECT_EQ(AddImage(cut, 0, shortOuter, 100), 3);

    Bytes longer = image;
    longer.push_back(0);
    xSrf alone("Alone");
    // A standalone file with one byte beyond its total is refused, unlike the embedded case above.
    EXPECT_EQ(AddImage(alone, 0, longer), 3);
}

TEST(SrfDamagedFile, DirectoryOf40000BytesIsAcceptedWhole)
{
    // Two groups of 1666 version-1 entries: 2 * (2 + 3 * 1666) words = 40,000 bytes.
    SrfWriter writer(1);
    for (int32_t id = 0; id < 1666; ++id)
        writer.Add(cText, id, {uint8_t(id), uint8_t(id >> 8), 'T'});
    for (int32_t id = 0; id < 1666; ++id)
        writer.Add(cMn01, 100000 + id, {uint8_t(id), uint8_t(id >> 8), 'M'});
    Bytes image = writer.Build();
    // The directory-size field at offset 8 holds the whole 40,000 bytes.
    ASSERT_EQ(Get32(image, 8), 40000u);

    xSrf srf("Big");
    ASSERT_EQ(AddImage(srf, 0, image), 0);
    // Only one file is added, so counting over all files and counting file 0 agree.
    EXPECT_EQ(srf.CountResources(cText, cSrfAllFiles), 1666);
    EXPECT_EQ(srf.CountResources(cMn01, 0), 1666);
    // Index 1665 is the last Mn01 entry, id 100000 + 1665.
    EXPECT_EQ(srf.GetIndexedResourceID(cMn01, 1665, cSrfAllFiles), 101665);
    Bytes data;
    ASSERT_EQ(Load(srf, cMn01, 101665, &data), 0);
    // Each payload is the id's low byte, its high byte and a letter. For 1665 = 0x0681 that gives
    // 0x81, 0x06, 'M'.
    EXPECT_EQ(data, (Bytes{uint8_t(1665), uint8_t(1665 >> 8), 'M'}));
    ASSERT_EQ(Load(srf, cText, 0, &data), 0);
    EXPECT_EQ(data, (Bytes{0, 0, 'T'}));
}

TEST(SrfDamagedFile, HundredFilesFitAndTheNextIsRefused)
{
    TraceCapture trace;
    Bytes image = OneResource(1);
    xSrf srf("Many");
    // Fills every file slot, each file under its own index.
    for (int16_t i = 0; i < cSrfMaxFiles; ++i)
        ASSERT_EQ(AddImage(srf, i, image), 0);
    long before = xAssertFailureCount();
    // The extra file is refused with 3 and one report. The earlier files stay, and the load below
    // still finds resource 5.
    EXPECT_EQ(AddImage(srf, 500, image), 3);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("You have more than 100 files open."));
    EXPECT_EQ(srf.GetNumFiles(), cSrfMaxFiles);
    EXPECT_EQ(srf.HasFile(500), 0);
    EXPECT_EQ(Load(srf, cText, 5), 0);
}

TEST(SrfDamagedFile, SecondFileUnderOneIndexIsReported)
{
    TraceCapture trace;
    Bytes image = OneResource(1);
    xSrf srf("Twice");
    ASSERT_EQ(AddImage(srf, 7, image), 0);
    long before = xAssertFailureCount();
    // Adding a second file under index 7 is not refused (code 0), but it is reported once.
    EXPECT_EQ(AddImage(srf, 7, image), 0);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("You added more than 1 file to the same index."));
}
