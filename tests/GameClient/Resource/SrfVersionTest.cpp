// Version of an SRF file from its 'Ver ' resource, and the version text itself.
#include "GameClient/Config/VersionNumber.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Resource/SrfVersionText.h"
#include "SrfTestFolder.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include <gtest/gtest.h>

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
    const VersionNumber invalid(0, 0, 0, -1);

    struct VersionCase
    {
        std::string path;
        bool result;
        VersionNumber version;
        const char* trace; // expected trace fragment, or empty
    };
    const VersionCase cases[] = {
        {"Srf\\ChatBox.srf", true, VersionNumber(1, 4, 2, 17), ""},
        {folder.Path("Srf/ChatBox.srf"), true, VersionNumber(1, 4, 2, 17), ""},
        {"srf\\noVER.srf", true, invalid, "\" has no version number."},
        {"Srf\\Missing.srf", false, invalid, "\" is not valid or does not exist."},
        {"Srf\\Text.srf", false, invalid, "\" is not valid or does not exist."},
    };
    for (const VersionCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        TraceCapture trace;
        VersionNumber version(9, 9, 9, 9);
        EXPECT_EQ(ResourceService::GetSrfVersion(c.path.c_str(), version), c.result);
        EXPECT_TRUE(version == c.version) << version.Format();
        EXPECT_EQ(ResourceService::IsValidSrf(c.path.c_str()), c.result);
        if (*c.trace)
        {
            EXPECT_TRUE(trace.Contains("Attention: SRF file \"" + c.path + c.trace));
        }
        EXPECT_FALSE(trace.Contains("ERROR"));
    }
}

TEST(SrfVersion, VersionTextReadsDottedParts)
{
    struct TextCase
    {
        const char* text;
        VersionNumber version;
    };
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
