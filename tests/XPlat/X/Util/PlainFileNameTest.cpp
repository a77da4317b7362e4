// Plain file names given by servers: one file inside the folder they are joined to, nothing else.
#include "XPlat/X/xPlainFileName.h"
#include <gtest/gtest.h>
#include <string>

TEST(PlainFileName, AcceptsOneFileNameAndRefusesEverythingThatLeavesTheFolder)
{
    // Accepted names may start with dots, except for exactly "." and "..", and may be up to 255
    // bytes long; 256 bytes, separators, colons, control characters and an embedded NUL are
    // refused. The NUL case uses the length constructor so that the zero byte stays in the string.
    struct Case
    {
        std::string name;
        bool plain;
    } cases[] = {
        {"SponsorAd.srf", true},
        {"ad 2.srf", true},
        {"..ad.srf", true},
        {"...", true},
        {std::string(255, 'a'), true},
        {"Caf\xC3\xA9.srf", true},
        {"", false},
        {".", false},
        {"..", false},
        {std::string(256, 'a'), false},
        {"../ad.srf", false},
        {"sub/ad.srf", false},
        {"sub\\ad.srf", false},
        {"..:x", false},
        {"C:ad.srf", false},
        {"ad.srf:", false},
        {"ad\tname.srf", false},
        {"ad\nname.srf", false},
        {"ad\x7F.srf", false},
        {std::string("ad\0.srf", 7), false},
    };
    // On a mismatch the name is printed in quotes, so blank and empty names stay visible.
    for (const Case& c : cases)
        EXPECT_EQ(xIsPlainFileName(c.name), c.plain) << '"' << c.name << '"';
}
