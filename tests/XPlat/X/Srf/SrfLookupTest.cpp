// Lookups: every group of a type in directory order, files in record order, missing resources,
// and version-2 stored forms.
#include "SrfFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <gtest/gtest.h>

namespace
{
Bytes OneText(const std::string& contents)
{
    SrfWriter writer(1);
    writer.Add(cText, 1, ToBytes(contents));
    return writer.Build();
}
} // namespace

TEST(SrfLookup, TypeInTwoGroupsIsCountedAndFoundInBoth)
{
    SrfWriter writer(2);
    // The off4 entries are split by a Text entry, so off4 appears in two groups.
    writer.Add(cOff4, 10, ToBytes("first"));
    writer.Add(cText, 7, ToBytes("text"));
    writer.Add(cOff4, 20, ToBytes("second"));
    Bytes image = writer.Build();
    xSrf srf("Groups");
    ASSERT_EQ(AddImage(srf, 0, image), 0);

    // Both off4 entries count, whether over all files or in file 0; the absent file 1 counts none.
    EXPECT_EQ(srf.CountResources(cOff4, cSrfAllFiles), 2);
    EXPECT_EQ(srf.CountResources(cOff4, 0), 2);
    EXPECT_EQ(srf.CountResources(cOff4, 1), 0);
    // Indexed lookups follow directory order: id 10 first, then id 20.
    EXPECT_EQ(srf.GetIndexedResourceID(cOff4, 0, cSrfAllFiles), 10);
    EXPECT_EQ(srf.GetIndexedResourceID(cOff4, 1, 0), 20);
    Bytes data;
    ASSERT_EQ(Load(srf, cOff4, 20, &data), 0);
    EXPECT_EQ(data, ToBytes("second"));
    EXPECT_EQ(srf.GetResourceSize(cOff4, 10), 5u);
    // Id 7 exists only as Text, so asking for its size as off4 gives 0 instead of raising.
    EXPECT_EQ(srf.GetResourceSize(cOff4, 7), 0u);

    TraceCapture trace;
    int32_t id = 0;
    // Only two off4 resources exist, so index 2 raises 6 and traces the line below.
    EXPECT_EQ(xProtected([&] { id = srf.GetIndexedResourceID(cOff4, 2, cSrfAllFiles); }), 6);
    EXPECT_TRUE(trace.Contains("There aren't that many resources of that type."));
}

TEST(SrfLookup, LowerRecordWinsAndRemovingMovesTheLastRecordUp)
{
    // Three images, each holding Text 1 with its own contents, so it shows which file a lookup
    // chose.
    Bytes a = OneText("A"), b = OneText("B"), c = OneText("C");
    xSrf srf("Order");
    ASSERT_EQ(AddImage(srf, 10, a), 0);
    ASSERT_EQ(AddImage(srf, 11, b), 0);
    ASSERT_EQ(AddImage(srf, 12, c), 0);
    Bytes data;
    // With no file given, the first record (index 10) wins.
    ASSERT_EQ(Load(srf, cText, 1, &data), 0);
    EXPECT_EQ(data, ToBytes("A"));
    // Giving index 11 reads that file's copy instead.
    ASSERT_EQ(Load(srf, cText, 1, &data, 11), 0);
    EXPECT_EQ(data, ToBytes("B"));
    EXPECT_EQ(srf.CountResources(cText, cSrfAllFiles), 3);
    // Counted over all files, Text 1 appears three times; index 2 is the copy in the third file,
    // still id 1.
    EXPECT_EQ(srf.GetIndexedResourceID(cText, 2, cSrfAllFiles), 1);

    srf.RemoveFile(10);
    EXPECT_EQ(srf.HasFile(10), 0);
    EXPECT_EQ(srf.GetNumFiles(), 2);
    // The last record (index 12) took the freed first position.
    ASSERT_EQ(Load(srf, cText, 1, &data), 0);
    EXPECT_EQ(data, ToBytes("C"));

    srf.RemoveFile(99); // absent: ignored
    EXPECT_EQ(srf.GetNumFiles(), 2);
    // cSrfAllFiles removes every file. Calling it again with none left changes nothing, and the
    // lookup then raises 6.
    srf.RemoveFile(cSrfAllFiles);
    EXPECT_EQ(srf.GetNumFiles(), 0);
    srf.RemoveFile(cSrfAllFiles);
    EXPECT_EQ(Load(srf, cText, 1), 6);
}

TEST(SrfLookup, MissingResourceIsTracedAndRaisesSix)
{
    Bytes image = OneText("A");
    xSrf srf("Missing");
    ASSERT_EQ(AddImage(srf, 0, image), 0);
    TraceCapture trace;
    // A negative id is looked up like any other, and its miss is traced and set as the detail.
    EXPECT_EQ(Load(srf, cText, -42), 6);
    EXPECT_TRUE(trace.Contains("Resource not found error: Text -42"));
    EXPECT_STREQ(xGetExceptionDetail(), " (Text -42)");
    // Wrong file index: the resource exists, but not there.
    EXPECT_EQ(Load(srf, cText, 1, nullptr, 3), 6);
}

TEST(SrfLookup, VersionTwoStoredFormsAreRefusedWithTraceLinesAndCode4)
{
    struct StoredCase
    {
        const char* what;
        uint32_t loadedSize;
        Bytes stored;
        std::vector<const char*> reports;
    };
    // Each stored form starts with a method byte; every case is refused at load with 4 and traces
    // the lines listed.
    const StoredCase cases[] = {
        {"method 1", 100, {1, 0xAA, 0xBB}, {"No comrpesion fomrats"}},
        {"unknown method", 100, {2, 0xAA}, {"Only 1 compression format defined.", "No comrpesion fomrats"}},
        {"stored larger than loaded",
         2,
         {1, 2, 3, 4},
         {"Compressed data should be smaller than uncompressed data.", "No comrpesion fomrats"}},
        {"method byte only",
         50,
         {1},
         {"We need at least 1 byte of comrpessed data.", "No comrpesion fomrats"}},
    };
    for (const StoredCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SrfWriter writer(2);
        writer.Add(cText, 1, ToBytes("plain"));
        // Adds an entry whose loaded size and stored bytes differ, next to a plain entry in the
        // same image.
        writer.AddStored(cText, 2, c.loadedSize, c.stored);
        Bytes image = writer.Build();
        xSrf srf("Stored");
        ASSERT_EQ(AddImage(srf, 0, image), 0);
        Bytes data;
        // The plain entry still loads, so refusing the stored form does not harm the rest of the
        // file.
        ASSERT_EQ(Load(srf, cText, 1, &data), 0);
        EXPECT_EQ(data, ToBytes("plain"));

        TraceCapture trace;
        long before = xAssertFailureCount();
        // A stale detail is seeded so that the refusal must replace it with the file's path.
        xSetExceptionDetail("an earlier failure");
        EXPECT_EQ(Load(srf, cText, 2), 4);
        EXPECT_EQ(xAssertFailureCount(), before) << "file data opens no box";
        EXPECT_STREQ(xGetExceptionDetail(), " (Srf\\Test.srf)");
        for (const char* report : c.reports)
            EXPECT_TRUE(trace.Contains(std::string("ERROR: ") + report)) << report;
        // Even though the load fails, the reported size is the loaded size, not the length of the
        // stored bytes.
        EXPECT_EQ(srf.GetResourceSize(cText, 2), c.loadedSize);
    }
}
