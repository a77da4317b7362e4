// SRF files opened through the file layer: search path with its separators and letter case, full paths,
// embedded images, chunked reads through a handle, and files that cannot be used.
#include "SrfFixture.h"
#include "SrfTestFolder.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xFile.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Version-1 image with a 32,700-byte filler followed by a 100,000-byte off4 resource. The tests
// compare the loaded data against the image's last 100,000 bytes.
Bytes ChatBox()
{
    SrfWriter writer(1);
    writer.Add(cText, 1, Bytes(32700, 'f'));
    Bytes big(100000);
    // A byte pattern that keeps changing, so that a piece read from the wrong place would not
    // compare equal.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 13 + i / 509);
    writer.Add(cOff4, 10000, big);
    return writer.Build();
}

// Runs AddFile inside a protected region and returns the code it raised, 0 on success.
int16_t AddFile(xSrf& srf, int16_t index, const char* path, uint32_t base = 0)
{
    return xProtected([&] { srf.AddFile(index, path, base); });
}
} // namespace

TEST(SrfFile, FileAlongTheSearchPathIsFoundWhateverItsCaseAndSeparators)
{
    SrfTestFolder folder;
    Bytes image = ChatBox();
    folder.Put("Srf/ChatBox.srf", image);
    xSrf srf("ChatBox.srf");
    // A lower-case path with a backslash still finds the file stored as "Srf/ChatBox.srf".
    ASSERT_EQ(AddFile(srf, 0, "srf\\chatbox.SRF"), 0);
    Bytes data;
    ASSERT_EQ(Load(srf, cOff4, 10000, &data), 0);
    EXPECT_EQ(data, Bytes(image.end() - 100000, image.end()));

    xSrf full("Full");
    // A full path built with xFileSpec is accepted under index 3.
    ASSERT_EQ(xProtected([&] { full.AddFile(3, xFileSpec(folder.Path("Srf/ChatBox.srf").c_str()), 0); }), 0);
    EXPECT_EQ(Load(full, cText, 1, &data), 0);
    EXPECT_EQ(data.size(), 32700u);
}

TEST(SrfFile, UnusableFilesLeaveTheReaderAsItWas)
{
    SrfTestFolder folder;
    Bytes image = ChatBox();
    Bytes wrongMagic = image;
    wrongMagic[3] = '3';
    folder.Put("Srf/Bad.srf", wrongMagic);
    Bytes longer = image;
    longer.push_back(0);
    folder.Put("Srf/Longer.srf", longer);
    folder.Put("Srf/ChatBox.srf", image);

    xSrf srf("Unusable");
    ASSERT_EQ(AddFile(srf, 1, "Srf\\ChatBox.srf"), 0);
    // Wrong magic gives 3, and the detail names the path as it was passed.
    EXPECT_EQ(AddFile(srf, 2, "Srf\\Bad.srf"), 3);
    EXPECT_STREQ(xGetExceptionDetail(), " (Srf\\Bad.srf)");
    EXPECT_EQ(AddFile(srf, 2, "Srf\\Longer.srf"), 3);
    // A missing file fails with some nonzero code; its exact value is not fixed here.
    EXPECT_NE(AddFile(srf, 2, "Srf\\Missing.srf"), 0);
    // A failed second file under an index in use takes only itself away.
    EXPECT_EQ(AddFile(srf, 1, "Srf\\Bad.srf"), 3);
    // The failed add under index 1 removed only itself: the earlier ChatBox file is still there
    // and loads.
    EXPECT_EQ(srf.GetNumFiles(), 1);
    EXPECT_EQ(Load(srf, cOff4, 10000), 0);
}

TEST(SrfFile, ImageEmbeddedAtABaseOffsetIsReadInPlace)
{
    SrfTestFolder folder;
    Bytes image = ChatBox();
    // 4099 'x' bytes, then the image, then 7 'y' bytes.
    Bytes outer(4099 + image.size() + 7, 'y');
    std::fill(outer.begin(), outer.begin() + 4099, 'x');
    std::copy(image.begin(), image.end(), outer.begin() + 4099);
    folder.Put("Ads/Ad.bin", outer);
    xSrf srf("Embedded");
    ASSERT_EQ(AddFile(srf, 0, "Ads\\Ad.bin", 4099), 0);
    Bytes data;
    ASSERT_EQ(Load(srf, cOff4, 10000, &data), 0);
    EXPECT_EQ(data, Bytes(image.end() - 100000, image.end()));
    // Base 4100 is one byte past the image's start, so the header no longer matches and the add is
    // refused with 3.
    EXPECT_EQ(AddFile(srf, 1, "Ads\\Ad.bin", 4100), 3);
}

TEST(SrfFile, FileCutShortAfterOpeningFailsTheLoadWithFour)
{
    const size_t size = ChatBox().size();
    // Assuming nothing follows the last resource, this is its data offset.
    const size_t data = size - 100000; // the 100000-byte resource ends the file
    // The next multiple of 32,768 after the data offset; for example, data at 32,752 gives 32,768.
    const size_t boundary = (data / 32768 + 1) * 32768;
    struct Case
    {
        const char* name;
        size_t length;
    } cases[] = {
        {"inside a piece", size - 50000},
        {"where a later piece begins", boundary},
        {"where the resource begins", data},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SrfTestFolder folder;
        folder.Put("Srf/ChatBox.srf", ChatBox());
        xSrf srf("Cut");
        ASSERT_EQ(AddFile(srf, 0, "Srf\\ChatBox.srf"), 0);
        TraceCapture trace;
        long reports = xAssertFailureCount();
        // The file shrinks while it is open: the chunked read comes up short or meets the end.
        std::filesystem::resize_file(folder.Path("Srf/ChatBox.srf"), c.length);
        // Each cut falls at or after the start of the big resource, so its load comes up short and
        // fails with 4.
        EXPECT_EQ(Load(srf, cOff4, 10000), 4);
        EXPECT_EQ(xAssertFailureCount(), reports) << "a damaged file is no broken check";
        EXPECT_TRUE(trace.Contains("ERROR: xSrf: short read of resource"));
        // The filler lies wholly before every cut, so it still loads.
        EXPECT_EQ(Load(srf, cText, 1), 0);
    }
}
