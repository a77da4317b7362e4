// Our SRF packer: exact layout, determinism, manifest checking, and srftool's pack/list/extract commands
// round-tripping through the reader.
#include "SrfFixture.h"
#include "SrfManifest.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace
{
namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text)
{
    // The file is opened in binary mode so the text's bytes reach the file without newline
    // translation.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadText(const fs::path& path)
{
    Bytes bytes;
    // A failed read is recorded as a test failure naming the path, and the function still returns
    // whatever bytes were collected.
    EXPECT_TRUE(ReadWholeFile(path.string(), bytes)) << path;
    return std::string(bytes.begin(), bytes.end());
}

fs::path FreshFolder(const char* name)
{
    // Any folder left over from an earlier run is deleted, so each test starts with an empty
    // folder under the test temp directory.
    fs::path dir = fs::path(testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}
} // namespace

TEST(SrfTool, WriterLaysOutHeaderGroupsAndPaddedData)
{
    SrfWriter writer(1);
    writer.Add(cText, 1000, ToBytes("abc"));
    writer.Add(cText, -1, ToBytes("wxyz"));
    writer.Add(cOff4, 7, {});
    // Worked layout in big-endian words: 12-byte header, a Text group header (8 bytes) with two
    // 12-byte entries, and an off4 group header with one entry, giving 8+24+8+12 = 52 directory
    // bytes. Data starts at 12+52 = 64. "abc" sits at 64, padded with one zero to 68, and "wxyz"
    // sits at 68. The empty off4 entry points at 72, which is also the total size.
    const Bytes expected = {
        's',  'r',  'f',  '1',  0,   0,   0,   0x48, 0, 0, 0, 0x34, // magic, total 72, directory 52
        'T',  'e',  'x',  't',  0,   0,   0,   2,                   // group: 'Text', 2 entries
        0,    0,    0x03, 0xE8, 0,   0,   0,   0x40, 0, 0, 0, 3,    // 1000 at 64, 3 bytes
        0xFF, 0xFF, 0xFF, 0xFF, 0,   0,   0,   0x44, 0, 0, 0, 4,    // -1 at 68, 4 bytes
        'o',  'f',  'f',  '4',  0,   0,   0,   1,    0, 0, 0, 7,
        0,    0,    0,    0x48, 0,   0,   0,   0, // 'off4' 7 at 72, empty
        'a',  'b',  'c',  0,    'w', 'x', 'y', 'z',
    };
    EXPECT_EQ(writer.Build(), expected);
    // Build can be called again with the same result, so building does not use up or reorder the
    // writer's entries.
    EXPECT_EQ(writer.Build(), writer.Build());
}

TEST(SrfTool, WriterRefusesWhatTheFormatCannotHold)
{
    std::string error;
    SrfWriter twice(1);
    twice.Add(cText, 1, {});
    twice.Add(cText, 1, {});
    // A duplicate type and ID makes Build return an empty image and set an error containing "given
    // twice".
    EXPECT_TRUE(twice.Build(&error).empty());
    EXPECT_NE(error.find("given twice"), std::string::npos);

    SrfWriter storedInVersion1(1);
    storedInVersion1.AddStored(cText, 1, 10, {1, 2});
    // A version 1 writer refuses entries added with AddStored and returns an empty image.
    EXPECT_TRUE(storedInVersion1.Build(&error).empty());

    // One entry fewer would give 2 + 3 * 5460 words, which is 65,528 bytes.
    SrfWriter tooMany(1); // 2 + 3 * 5461 words = 65,540 bytes of directory
    for (int32_t id = 0; id < 5461; ++id)
        tooMany.Add(cText, id, {});
    EXPECT_TRUE(tooMany.Build(&error).empty());
    EXPECT_NE(error.find("too many"), std::string::npos);
}

TEST(SrfTool, ManifestLinesAreCheckedWithTheirLineNumber)
{
    fs::path dir = FreshFolder("srf_manifest_errors");
    WriteText(dir / "a.bin", "A");
    struct ManifestCase
    {
        const char* text;
        const char* error; // empty when the manifest is good
    };
    // The cases show a quoted type may hold a space, negative IDs are accepted, and 4294967296
    // (2^32) is rejected. Blank lines count toward the reported line number. The version must come
    // before any resource and be 1 or 2, and the version text may appear only once.
    const ManifestCase cases[] = {
        {"# only a comment\n\nText 1 a.bin\n", ""},
        {"version 2\n\"snd \" -7 a.bin\nvertext 1.0.0\n", ""},
        {"Tex 1 a.bin\n", "line 1: expected a four-character type"},
        {"\"snd 1 a.bin\n", "line 1: expected a four-character type"},
        {"Text 12x a.bin\n", "line 1: expected a resource ID"},
        {"Text 4294967296 a.bin\n", "line 1: expected a resource ID"},
        {"Text 1\n", "line 1: expected a source file"},
        {"\nText 1 missing.bin\n", "line 2: cannot read"},
        {"Text 1 a.bin\nText 1 a.bin\n", "line 2: resource 'Text' 1 is given twice"},
        {"Text 1 a.bin\nversion 2\n", "line 2: the version must come before the resources"},
        {"version 3\n", "line 1: the version must be 1 or 2"},
        {"vertext 1\nvertext 2\n", "line 2: the version text is given twice"},
    };
    for (const ManifestCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The writer is built without a version, so the version comes from the manifest or the
        // writer's default.
        SrfWriter writer;
        std::string error;
        bool ok = ParseSrfManifest(c.text, dir.string(), writer, error);
        // Parsing must succeed exactly when the case expects no error.
        EXPECT_EQ(ok, *c.error == '\0') << error;
        // rfind at position 0 checks that the error starts with the expected text; an empty
        // expectation always matches, so good manifests rely on the check above.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(SrfTool, PackedFileRoundTripsThroughTheReaderAndTheTool)
{
    fs::path dir = FreshFolder("srf_round_trip");
    fs::create_directories(dir / "art");
    // The strip is 70,000 bytes, more than 16 bits can count. Its values cycle through 0 to 252,
    // so the round trip is checked on varied bytes rather than zeros.
    std::string strip(70000, '\0');
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = static_cast<char>(i % 253);
    WriteText(dir / "art" / "chat.off4", strip);
    // Five bytes, "Caf", 0x8E and a zero; 0x8E is read back as 0xE9, matching the 'STR '
    // conversion table.
    WriteText(dir / "hello.txt", std::string("Caf\x8E\0", 5));
    WriteText(dir / "sound.raw", "RIFFish");
    WriteText(dir / "manifest.txt", "# chat box\n"
                                    "version 2\n"
                                    "vertext 1.4.2.17\n"
                                    "off4 10000 art/chat.off4\n"
                                    "\"STR \" 128 hello.txt\n"
                                    "Mn01 -3 sound.raw\n");

    const std::string tool = SRFTOOL_PATH;
    // std::system returns the shell's status, and the checks here treat only 0 as success.
    auto run = [&](const std::string& args) { return std::system((tool + " " + args).c_str()); };
    fs::path srfPath = dir / "Chat.srf";
    ASSERT_EQ(run("pack " + (dir / "manifest.txt").string() + " " + srfPath.string()), 0);
    ASSERT_EQ(run("pack " + (dir / "manifest.txt").string() + " " + (dir / "Again.srf").string()), 0);
    EXPECT_EQ(ReadText(srfPath), ReadText(dir / "Again.srf")); // deterministic

    Bytes image;
    ASSERT_TRUE(ReadWholeFile(srfPath.string(), image));
    xSrf srf("RoundTrip");
    ASSERT_EQ(AddImage(srf, 0, image), 0);
    EXPECT_EQ(srf.GetVersion(0), 2);
    Bytes data;
    ASSERT_EQ(Load(srf, cOff4, 10000, &data), 0);
    EXPECT_EQ(std::string(data.begin(), data.end()), strip);
    // The vertext line is packed as a 'Ver ' resource with ID 1 holding the text and a terminating
    // zero, which EXPECT_STREQ relies on.
    ASSERT_EQ(Load(srf, xSrfMakeType("Ver "), 1, &data), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(data.data()), "1.4.2.17");
    char* text = nullptr;
    ASSERT_EQ(xProtected([&] { text = srf.GetString(cStr, 128, cSrfAllFiles, __FILE__, __LINE__); }), 0);
    EXPECT_STREQ(text, "Caf\xE9");
    xSrfReleaseResource(text, __FILE__, __LINE__);

    ASSERT_EQ(run("list " + srfPath.string() + " > " + (dir / "list.txt").string()), 0);
    std::string listing = ReadText(dir / "list.txt");
    EXPECT_NE(listing.find("version 2"), std::string::npos) << listing;
    // Listing lines show the quoted type followed by the ID right-aligned in a fixed-width field,
    // so these checks include the exact spacing.
    EXPECT_NE(listing.find("'off4'       10000"), std::string::npos) << listing;
    EXPECT_NE(listing.find("'Mn01'          -3"), std::string::npos) << listing;
    EXPECT_NE(listing.find("'STR '         128"), std::string::npos) << listing;

    ASSERT_EQ(run("extract " + srfPath.string() + " off4 10000 " + (dir / "out.off4").string()), 0);
    EXPECT_EQ(ReadText(dir / "out.off4"), strip);
    ASSERT_EQ(run("extract " + srfPath.string() + " Mn01 -3 " + (dir / "sound.out").string()), 0);
    EXPECT_EQ(ReadText(dir / "sound.out"), "RIFFish");
    // Extracting an ID that was never packed, or listing a file that is not an SRF, must give a
    // nonzero exit; their error output is discarded.
    EXPECT_NE(run("extract " + srfPath.string() + " Mn01 4 " + (dir / "x").string() + " 2>/dev/null"), 0);
    EXPECT_NE(run("list " + (dir / "hello.txt").string() + " 2>/dev/null"), 0);
}

TEST(SrfTool, HelpPrintsTheUsageAndSucceedsWhileMisuseFails)
{
    fs::path dir = FreshFolder("srf_help");
    const std::string tool = SRFTOOL_PATH;
    // Output and errors go to the files out and err. The raw system status is decoded with
    // WIFEXITED and WEXITSTATUS, giving -1 when the tool did not exit normally.
    auto run = [&](const std::string& args) {
        int raw = std::system(
            (tool + " " + args + " >" + (dir / "out").string() + " 2>" + (dir / "err").string()).c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    // Each help spelling must exit 0, print the usage to standard output and leave the error file
    // empty.
    for (const char* help : {"--help", "-h", "help"})
    {
        EXPECT_EQ(run(help), 0) << help;
        EXPECT_EQ(ReadText(dir / "out").rfind("usage: srftool pack", 0), 0u) << help;
        EXPECT_EQ(ReadText(dir / "err"), "") << help;
    }
    // No arguments, pack without files, and an unknown option must all exit with 2 and print the
    // usage to the error stream.
    for (const char* misuse : {"", "pack", "--bogus"})
    {
        EXPECT_EQ(run(misuse), 2) << misuse;
        EXPECT_NE(ReadText(dir / "err").find("usage: srftool pack"), std::string::npos) << misuse;
    }
}
