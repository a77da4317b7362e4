// 'STR ' text: Mac OS Roman conversion, missing terminators, and the directory listing's previews.
#include "SrfFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <gtest/gtest.h>

TEST(SrfString, MacRomanBytesBecomeTheirWindowsCounterparts)
{
    // Each Mapping pairs a byte as stored in the resource with the byte GetString must return for
    // it; the 'A' and 0x7F rows check that those bytes come back unchanged.
    struct Mapping
    {
        uint8_t mac;
        uint8_t windows;
    };
    const Mapping table[] = {
        {0x80, 0xC4}, {0x81, 0xC5}, {0x8E, 0xE9}, {0x9F, 0xFC}, {0xA0, 0x86}, {0xA1, 0xB0}, {0xA5, 0x95},
        {0xAA, 0x99}, {0xAD, '='},  {0xAE, 0xC6}, {0xB0, 'o'},  {0xB2, '<'},  {0xB3, '>'},  {0xB4, 0xA5},
        {0xB6, 'a'},  {0xB7, 'E'},  {0xB8, 'P'},  {0xB9, 'p'},  {0xBA, 'S'},  {0xBD, 'O'},  {0xC3, 'V'},
        {0xC4, 0x83}, {0xC5, '='},  {0xC6, 'd'},  {0xC9, 0x85}, {0xCA, 0xFF}, {0xCE, 0x8C}, {0xD0, 0x96},
        {0xD2, 0x93}, {0xD5, 0x92}, {0xD7, 0xB0}, {0xD8, 0xFF}, {0xD9, 0x9F}, {0xDA, 0xDA}, {0xF0, 0xF0},
        {0xFF, 0xFF}, {'A', 'A'},   {0x7F, 0x7F},
    };
    // The bytes are stored in table order and followed by one zero, so character i of the returned
    // string lines up with table[i].
    Bytes text;
    for (const Mapping& m : table)
        text.push_back(m.mac);
    text.push_back(0);
    SrfWriter writer(1);
    writer.Add(cStr, 128, text);
    Bytes image = writer.Build();
    xSrf srf("Strings");
    ASSERT_EQ(AddImage(srf, 0, image), 0);

    // The failure count is read first so that any assertion raised while the text is converted
    // shows up as a difference.
    long before = xAssertFailureCount();
    char* s = nullptr;
    // The read runs inside xProtected, and the test needs it to return 0 before the text is used.
    ASSERT_EQ(xProtected([&] { s = srf.GetString(cStr, 128, cSrfAllFiles, __FILE__, __LINE__); }), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(xAssertFailureCount(), before);
    for (size_t i = 0; i < std::size(table); ++i)
        EXPECT_EQ(static_cast<uint8_t>(s[i]), table[i].windows)
            << "Mac byte " << std::hex << int(table[i].mac);
    xSrfReleaseResource(s, __FILE__, __LINE__);
}

TEST(SrfString, TextWithoutNulIsLoggedAndStillEndsSafely)
{
    SrfWriter writer(1);
    // The stored text ends in 0x80 with no zero after it; the expected "abc\xC4" shows the last
    // byte is still converted and the returned string ends right after it.
    writer.Add(cStr, 1, ToBytes("abc\x80"));
    Bytes image = writer.Build();
    xSrf srf("NoNul");
    ASSERT_EQ(AddImage(srf, 0, image), 0);
    TraceCapture trace;
    long before = xAssertFailureCount();
    char* s = nullptr;
    ASSERT_EQ(xProtected([&] { s = srf.GetString(cStr, 1, cSrfAllFiles, __FILE__, __LINE__); }), 0);
    EXPECT_TRUE(trace.Contains("Attention: String resource not null terminated!!"));
    // A missing terminator only writes a trace line, so the assertion count must not move.
    EXPECT_EQ(xAssertFailureCount(), before) << "file data opens no box";
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s), "abc\xC4");
    xSrfReleaseResource(s, __FILE__, __LINE__);
}

TEST(SrfString, DirectoryListingShowsEntriesAndStringPreviews)
{
    // The 120-character text is longer than a preview may be; the expected listing shows only its
    // first 76 characters, on a line of their own.
    std::string longText(120, 'x');
    longText.replace(0, 5, "Long ");
    SrfWriter writer(2);
    writer.Add(cStr, 1, ToBytes(std::string("Short one") + '\0'));
    writer.Add(cStr, 2, ToBytes(longText + '\0'));
    // The stored entry prints its ID -2 as the hex fffffffe, its SizeOnDisk as 3 (the three bytes
    // given), CompMethod 1 and an empty preview.
    writer.AddStored(cMn01, -2, 300, {1, 9, 9});
    Bytes image = writer.Build();
    xSrf srf("Lister");
    ASSERT_EQ(AddImage(srf, 3, image), 0);

    TraceCapture trace;
    srf.PrintDirectory();
    // Sizes are printed in hex: "Short one" plus its zero is 10 bytes, shown as a, and the long
    // text plus its zero is 121 bytes, shown as 79.
    std::vector<std::string> expected = {
        "Directory of xSrf: Lister",
        "File #0: Name = Srf\\Test.srf  FileIndex = 3  Version = 2",
        "  Type = typeRAM",
        "  ContentsSize = 10, Size = " +
            [&] {
                char hex[16];
                // The Size field is lowercase hex with no prefix, so the expected line formats the
                // built image's length the same way.
                std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(image.size()));
                return std::string(hex);
            }(),
        "  ResType       ResID   SizeOnDisk  CompMethod",
        "  STR               1            a           0 \"Short one\"",
        "  STR               2           79           0\n  \"" + longText.substr(0, 76) + "\"",
        "  Mn01       fffffffe            3           1 \"\"",
    };
    EXPECT_EQ(trace.Texts(), expected);
}
