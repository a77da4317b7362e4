// Version of an SRF file from its 'Ver ' resource, and the version text itself.
#include "GameClient/Config/VersionNumber.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Resource/SrfVersionText.h"
#include "SrfTestFolder.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <gtest/gtest.h>

// Each file is checked both by GetSrfVersion and by IsValidSrf, and the two must agree on the
// result.
TEST(SrfVersion, FileVersionsAndTheirFailures)
{
    SrfTestFolder folder;
    SrfWriter withVersion(2);
    withVersion.AddVersionText("1.4.2.17");
    folder.Put("Srf/ChatBox.srf", withVersion.Build());
    SrfWriter without(1);
    without.Add(0x6F666634, 10000, {1, 2, 3});
    folder.Put("Srf/NoVer.srf", without.Build());
    folder.Put("Srf/Text.srf", "this is not an SRF file");
    // Damaged version entries: one whose size runs past the file, one stored compressed.
    SrfWriter outsideWriter(1);
    outsideWriter.AddVersionText("1.0");
    SrfWriter::Bytes outside = outsideWriter.Build();
    // Byte 28 is the most significant byte of the big-endian size, so writing 0x7F there makes the
    // size at least 0x7F000000, far past the file's end.
    outside[28] = 0x7F; // entry size word (big-endian, bytes 28-31)
    folder.Put("Srf/Outside.srf", outside);
    SrfWriter stored(2);
    stored.AddStored(xSrfMakeType("Ver "), 1, 50, {1, 2, 3});
    folder.Put("Srf/Stored.srf", stored.Build());
    // This is the version the call leaves when no version could be read. A file with no version
    // entry still counts as valid, but reports this value.
    const VersionNumber invalid(0, 0, 0, -1);

    struct VersionCase
    {
        std::string path;
        bool result;
        VersionNumber version;
        const char* trace; // expected trace fragment, or empty
    };
    // Paths are given relative with backslashes or as full paths. The mixed-case "srf\\noVER.srf"
    // must still find NoVer.srf.
    const VersionCase cases[] = {
        {"Srf\\ChatBox.srf", true, VersionNumber(1, 4, 2, 17), ""},
        {folder.Path("Srf/ChatBox.srf"), true, VersionNumber(1, 4, 2, 17), ""},
        {"srf\\noVER.srf", true, invalid, "\" has no version number."},
        {"Srf\\Missing.srf", false, invalid, "\" is not valid or does not exist."},
        {"Srf\\Text.srf", false, invalid, "\" is not valid or does not exist."},
        {"Srf\\Outside.srf", false, invalid, "\" is not valid or does not exist."},
        {"Srf\\Stored.srf", false, invalid, "\" is not valid or does not exist."},
    };
    for (const VersionCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        TraceCapture trace;
        long reports = xAssertFailureCount();
        // The outputs start opposite to the expected values, so a call that never writes them
        // fails the checks.
        VersionNumber version(9, 9, 9, 9);
        bool result = !c.result, valid = !c.result;
        // The error code is cleared first so the later check sees only what these two calls set.
        xSetErrorCode(0);
        // Whatever the file holds, the check answers and raises nothing.
        EXPECT_EQ(xProtected([&] { result = ResourceService::GetSrfVersion(c.path.c_str(), version); }), 0);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(version == c.version) << version.Format();
        EXPECT_EQ(xProtected([&] { valid = ResourceService::IsValidSrf(c.path.c_str()); }), 0);
        EXPECT_EQ(valid, c.result);
        // Nor does it leave the program an error code: the main loop ends on any.
        EXPECT_EQ(xGetErrorCode(), 0);
        // An empty trace field means the case makes no claim about the trace.
        if (*c.trace)
        {
            // The trace quotes the path exactly as the caller passed it.
            EXPECT_TRUE(trace.Contains("Attention: SRF file \"" + c.path + c.trace));
        }
        EXPECT_FALSE(trace.Contains("Something bad happened"));
        // Failures are reported through the trace only, never as assertion reports.
        EXPECT_EQ(xAssertFailureCount(), reports);
    }
}

TEST(SrfVersion, VersionTextReadsDottedParts)
{
    struct TextCase
    {
        const char* text;
        VersionNumber version;
    };
    // Missing parts read as 0, and a missing fourth part as -1, so "1.0.0" gives 1,0,0,-1. A "*"
    // fourth part gives -2. Leading spaces and signs are skipped, so " -7.+2.x" gives 7 and 2, the
    // "x" gives 0, and the absent fourth gives -1. A trailing CR LF is ignored.
    const TextCase cases[] = {
        {"1", VersionNumber(1, 0, 0, -1)},       {"1.0", VersionNumber(1, 0, 0, -1)},
        {"1.0.0", VersionNumber(1, 0, 0, -1)},   {"1.1.0.106", VersionNumber(1, 1, 0, 106)},
        {"2.3.4.*", VersionNumber(2, 3, 4, -2)}, {" -7.+2.x", VersionNumber(7, 2, 0, -1)},
        {"", VersionNumber(0, 0, 0, -1)},        {"3.2.1.0\r\n", VersionNumber(3, 2, 1, 0)},
    };
    for (const TextCase& c : cases)
        EXPECT_TRUE(SrfVersionFromText(c.text) == c.version)
            << c.text << " -> " << SrfVersionFromText(c.text).Format();
}
