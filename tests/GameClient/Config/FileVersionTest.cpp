// The version record: found in a program file wherever it lies, texts cut to their buffers, files
// without a record give zeros.
#include "GameClient/Config/FileVersion.h"
#include "ConfigTestFolder.h"
#include "GameClient/Config/VersionRecord.h"
#include <cstring>
#include <fstream>

namespace
{
using FileVersion = ConfigTestFolder;

// A record like the program's with another version and description.
VersionRecord OtherRecord(bool withFixedPart)
{
    // Starting from the program's own record keeps every other field valid, so only the version
    // parts and strings differ from it.
    VersionRecord r = ProgramVersionRecord();
    // Each word packs two 16-bit parts, high half first: MS gives major 3 and minor 4, LS gives
    // release 5 and build 65535, the largest a 16-bit part holds.
    r.fixed.fileVersionMS = (3u << 16) | 4u;
    r.fixed.fileVersionLS = (5u << 16) | 65535u;
    // A fixedSize of 0 marks a record with no fixed part; the tests expect such a record to fail
    // yet still give its strings.
    if (!withFixedPart)
        r.fixedSize = 0;
    // Zeroing first ensures the copied table, and the rest of the area after it, ends in NULs.
    std::memset(r.strings, 0, sizeof r.strings);
    const char table[] = "StringFileInfo\\040904b0\\FileDescription\0Other Program\0"
                         "StringFileInfo\\040904b0\\SpecialBuild\0test build\0";
    std::memcpy(r.strings, table, sizeof table);
    return r;
}

// Writes offset bytes of 'Q', then the raw record, then after NUL bytes, so the record lies inside
// ordinary data and is not at the file's end.
void WriteWithRecord(const std::string& path, size_t offset, const VersionRecord& record, size_t after)
{
    std::string junk(offset, 'Q');
    std::ofstream out(path, std::ios::binary);
    out << junk;
    out.write(reinterpret_cast<const char*>(&record), sizeof record);
    out << std::string(after, '\0');
}
} // namespace

TEST_F(FileVersion, TheProgramFileCarriesItsOwnRecord)
{
    // Outputs start at values the call must overwrite, and special starts as "junk", so an empty
    // result proves it was cleared.
    int32_t major = -5, minor = -5, release = -5, build = -5;
    char description[64], comments[64], special[64] = "junk";
    ASSERT_TRUE(GetFileVersion("/proc/self/exe", &major, &minor, &release, &build, description,
                               sizeof description, comments, sizeof comments, special, sizeof special));
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(release, 0);
    EXPECT_EQ(build, 106);
    EXPECT_STREQ(description, "Quorumatic Vidcast Game Client");
    EXPECT_STREQ(comments, "Build 106");
    EXPECT_STREQ(special, "");
}

TEST_F(FileVersion, FindsTheRecordAnywhereIncludingAcrossReadChunks)
{
    // The offsets place the record at the start, unaligned, straddling the 65536-byte boundary,
    // exactly at it, and far past it.
    for (size_t offset : {size_t(0), size_t(3), size_t(65536 - 7), size_t(65536), size_t(200000)})
    {
        std::string path = Folder() + "prog";
        WriteWithRecord(path, offset, OtherRecord(true), 10);
        int32_t major = 0, minor = 0, release = 0, build = 0;
        // description has 8 bytes, so "Other Program" comes back as its first 7 characters plus a
        // NUL. comments is passed as nullptr with size 0, which the call must accept.
        char description[8], special[64];
        ASSERT_TRUE(GetFileVersion(path.c_str(), &major, &minor, &release, &build, description,
                                   sizeof description, nullptr, 0, special, sizeof special))
            << offset;
        EXPECT_EQ(major, 3);
        EXPECT_EQ(minor, 4);
        EXPECT_EQ(release, 5);
        EXPECT_EQ(build, 65535);
        EXPECT_STREQ(description, "Other P"); // cut to the buffer, ends with NUL
        EXPECT_STREQ(special, "test build");
    }
}

TEST_F(FileVersion, FilesWithoutAUsableRecordGiveZeros)
{
    // The cases are an empty file, 100000 bytes without a record, a record with no fixed part, a
    // record with a wrong signature, and a record cut after 40 bytes. Only the record without a
    // fixed part still yields its description.
    VersionRecord noFixed = OtherRecord(false);
    VersionRecord damaged = OtherRecord(true);
    damaged.fixed.signature = 0x12345678;
    std::string cut(reinterpret_cast<const char*>(&noFixed), 40); // the record is cut off by the file's end
    struct Case
    {
        std::string content;
        const char* description;
    } cases[] = {
        {"", ""},
        {std::string(100000, 'x'), ""},
        {std::string(reinterpret_cast<const char*>(&noFixed), sizeof noFixed), "Other Program"},
        {std::string(reinterpret_cast<const char*>(&damaged), sizeof damaged), ""},
        {cut, ""},
    };
    for (const Case& c : cases)
    {
        WriteFile("prog", c.content);
        int32_t major = 9, minor = 9, release = 9, build = 9;
        char description[64] = "junk";
        EXPECT_FALSE(GetFileVersion((Folder() + "prog").c_str(), &major, &minor, &release, &build,
                                    description, sizeof description, nullptr, 0, nullptr, 0));
        EXPECT_EQ(major, 0);
        EXPECT_EQ(minor, 0);
        EXPECT_EQ(release, 0);
        EXPECT_STREQ(description, c.description);
    }
    int32_t major = 9;
    // A missing file also zeroes the outputs it is given, and it accepts null pointers for the
    // outputs the caller does not want.
    EXPECT_FALSE(GetFileVersion((Folder() + "missing").c_str(), &major, nullptr, nullptr, nullptr, nullptr, 0,
                                nullptr, 0, nullptr, 0));
    EXPECT_EQ(major, 0);
}

TEST_F(FileVersion, AStringTableWithoutEndsIsNotReadPastItsSize)
{
    VersionRecord r = OtherRecord(true);
    // Filling the whole string area with 'A' leaves no NUL anywhere, so a lookup must stop at the
    // area's size instead of scanning past it.
    std::memset(r.strings, 'A', sizeof r.strings);
    const void* value = nullptr;
    size_t length = 0;
    EXPECT_FALSE(VersionRecordQuery(r, "\\StringFileInfo\\040904b0\\Comments", &value, &length));
    // Next comes a key followed by a value that never ends before the area does.
    std::memcpy(r.strings, "k\0v", 3); // a key, then a value running to the end
    EXPECT_FALSE(VersionRecordQuery(r, "\\StringFileInfo\\040904b0\\Comments", &value, &length));
}
