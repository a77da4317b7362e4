// Opening names along the search path, mixed-case and colon/backslash names, the path's own limits.
#include "FileFixture.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xFileNames.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include <fstream>
#include <string>

namespace
{
// At most 256 bytes are read; cEOF is turned into an empty string.
std::string ReadAll(xFileHandle h)
{
    char buf[256];
    uint32_t n = xFileRead(h, buf, sizeof buf);
    return n == cEOF ? std::string() : std::string(buf, n);
}
} // namespace

// The ".\\" entry is the current folder, the temporary one; backslash, colon and slash all act as
// separators, and names match the files ignoring case.
TEST_F(FileLayerTest, BackslashAndColonNamesOpenTheSameMixedCaseFile)
{
    Put("srf/chatbox.srf", "chat");
    xFileAddToSearchPath(xFileSpec(".\\"));
    for (const char* name : {"Srf\\ChatBox.srf", "Srf:ChatBox.srf", "srf/chatbox.srf"})
    {
        xFileHandle h = cFileClosed;
        ASSERT_EQ(xProtected([&] { h = xFileOpen(name, eFileModeRead); }), 0) << name;
        EXPECT_EQ(ReadAll(h), "chat") << name;
        xFileClose(h);
        // xFileClose takes the handle by reference and sets it back to cFileClosed.
        EXPECT_EQ(h, cFileClosed);
    }
}

// Each component is matched to an existing entry ignoring case and takes that entry's spelling; a
// component with nothing to match, such as a new file or a missing folder, keeps the spelling it
// was given, and a leading "./" is kept.
TEST_F(FileLayerTest, NativePathResolvesEachComponentIgnoringCase)
{
    Put("Music/mcomp.SRF", "m");
    Put("data/Sub/file.txt", "f");
    struct Case
    {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Music:MComp.srf", "Music/mcomp.SRF"},
        {"DATA\\sub\\FILE.TXT", "data/Sub/file.txt"},
        {"data\\sub\\New.txt", "data/Sub/New.txt"},         // a new file lands in the existing folder
        {"Missing\\Deeper\\x.txt", "Missing/Deeper/x.txt"}, // nothing to match: as written
        {"./MUSIC/MCOMP.SRF", "./Music/mcomp.SRF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xFileNativePath(c.name), c.expected) << c.name;
    // An absolute path is resolved the same way, component by component, below the temporary
    // folder.
    EXPECT_EQ(xFileNativePath(Path("MUSIC/Mcomp.srf").c_str()), Path("Music/mcomp.SRF"));
}

// Entries are tried in the order they were added, so a.txt comes from "one"; B.TXT exists only in
// "two" and is found there ignoring case.
TEST_F(FileLayerTest, SearchPathIsTriedInOrderAndFindReportsTheSpec)
{
    Put("one/a.txt", "first");
    Put("two/a.txt", "second");
    Put("two/b.txt", "only two");
    xFileAddToSearchPath(xFileSpec((Path("one") + "/").c_str()));
    xFileAddToSearchPath(xFileSpec((Path("two") + "/").c_str()));
    xFileHandle h = xFileOpen("a.txt", eFileModeRead);
    EXPECT_EQ(ReadAll(h), "first");
    xFileClose(h);
    h = xFileOpen("B.TXT", eFileModeRead);
    EXPECT_EQ(ReadAll(h), "only two");
    xFileClose(h);

    xFileSpec found;
    // A hit returns 1 and fills the spec with the entry joined to the name; a miss returns 0 and
    // writes nothing with "thrown" to the trace.
    EXPECT_EQ(xFileFindOnPath("b.txt", &found), 1);
    EXPECT_EQ(std::string(found.c_str()), Path("two") + "/b.txt");
    TraceCapture trace;
    EXPECT_EQ(xFileFindOnPath("none.txt", &found), 0);
    EXPECT_FALSE(trace.Contains("thrown")) << "misses are not logged";
}

TEST_F(FileLayerTest, MissingNameAlongThePathRaisesOpenFailureWithThePath)
{
    xFileAddToSearchPath(xFileSpec(".\\"));
    TraceCapture trace;
    xFileHandle h = cFileClosed;
    EXPECT_EQ(xProtected([&] { h = xFileOpen("Srf\\Gone.srf", eFileModeRead); }), 12003);
    EXPECT_EQ(h, cFileClosed);
    // The detail shows the entry joined to the name as given, backslashes and all, not the
    // translated native path.
    EXPECT_STREQ(xGetExceptionDetail(), " (.\\Srf\\Gone.srf)");
}

TEST_F(FileLayerTest, WriteAlongThePathStopsWhereCreatingFailsAndNothingExists)
{
    Put("good/x.txt", "x");
    xFileAddToSearchPath(xFileSpec((Path("absent") + "/").c_str()));
    xFileAddToSearchPath(xFileSpec((Path("good") + "/").c_str()));
    xFileHandle h = cFileClosed;
    // Creating fails at the first entry, whose folder does not exist, and the open stops there
    // with 12006 instead of going on to "good", so no new.txt appears in it.
    EXPECT_EQ(xProtected([&] { h = xFileOpen("new.txt", eFileModeWrite); }), 12006);
    EXPECT_EQ(std::string(xGetExceptionDetail()), " (" + Path("absent") + "/new.txt)");
    EXPECT_FALSE(std::filesystem::exists(Path("good/new.txt")));
}

TEST_F(FileLayerTest, FifthSearchPathEntryIsRefusedAndFourRemain)
{
    for (int i = 0; i < 4; ++i)
        xFileAddToSearchPath(xFileSpec(("dir" + std::to_string(i) + "/").c_str()));
    // Four entries is the limit: a fifth raises 12008 with the message as detail and the count
    // stays at 4.
    EXPECT_EQ(xProtected([] { xFileAddToSearchPath(xFileSpec("dir4/")); }), 12008);
    EXPECT_STREQ(xGetExceptionDetail(), " (You cannot have more than 4 file paths at once.)");
    EXPECT_EQ(xFileSearchPathCount(), 4);
}

TEST_F(FileLayerTest, RemovingAnEntryMovesTheLaterOnesUp)
{
    xFileAddToSearchPath(xFileSpec("a/"));
    xFileAddToSearchPath(xFileSpec("b/"));
    xFileAddToSearchPath(xFileSpec("c/"));
    // Removal compares the exact text, so "A/" leaves "a/" in place; removing "a/" then shifts b/
    // and c/ to indexes 0 and 1.
    xFileRemoveFromSearchPath(xFileSpec("A/")); // exact text only
    EXPECT_EQ(xFileSearchPathCount(), 3);
    xFileRemoveFromSearchPath(xFileSpec("a/"));
    ASSERT_EQ(xFileSearchPathCount(), 2);
    EXPECT_STREQ(xFileGetSearchPathEntry(0)->c_str(), "b/");
    EXPECT_STREQ(xFileGetSearchPathEntry(1)->c_str(), "c/");
}

TEST_F(FileLayerTest, EmptySearchPathUsesTheProgramFolderWhichFollowsTheOption)
{
    Put("prog/Dispatch.ini", "[x]");
    // With the search path empty, names are looked up in the program folder set here, and the
    // application spec becomes that folder plus the running program's file name from
    // /proc/self/exe.
    xPathsSetProgramFolder(Path("prog").c_str());
    xFileSpec app = xFileGetApplicationFileSpec();
    std::string exeName = std::filesystem::path(std::filesystem::read_symlink("/proc/self/exe")).filename();
    EXPECT_EQ(std::string(app.c_str()), Path("prog") + "/" + exeName);
    xFileHandle h = cFileClosed;
    EXPECT_EQ(xProtected([&] { h = xFileOpen("dispatch.INI", eFileModeRead); }), 0);
    EXPECT_EQ(ReadAll(h), "[x]");
    xFileClose(h);
    // xFileMakeDirectory with a relative name creates the folder inside the program folder.
    xFileMakeDirectory("Srf");
    EXPECT_TRUE(std::filesystem::is_directory(Path("prog/Srf")));
    // Clearing the option makes the application spec follow the module path again.
    xPathsSetProgramFolder(nullptr);
    EXPECT_STREQ(xFileGetApplicationFileSpec().c_str(), xGetModulePath());
}

TEST_F(FileLayerTest, SeparatorsAreTranslatedOnlyInTheGivenNameNeverInTheAbsoluteFolder)
{
    // ':' and '\\' are ordinary characters of Linux folder names.
    Put("Games:1\\Quor/Srf/ChatBox.srf", "chat");
    Put("Games:1\\Quor/Music/mcomp.SRF", "m");
    Put("other:dir/Srf/a.txt", "a");
    xPathsSetProgramFolder(Path("Games:1\\Quor").c_str());
    const std::string folder = xGetProgramFolder();
    // The folder comes back with a trailing "/" added to the name that was set.
    ASSERT_EQ(folder, Path("Games:1\\Quor") + "/");
    struct Case
    {
        std::string name;
        std::string expected;
    } cases[] = {
        {folder + "Srf\\ChatBox.srf", folder + "Srf/ChatBox.srf"},
        {folder + "Music:MComp.srf", folder + "Music/mcomp.SRF"},
        {folder + "Srf/New:Sub\\x.txt", folder + "Srf/New/Sub/x.txt"},
        {Path("other:dir") + "/Srf\\A.TXT", Path("other:dir") + "/Srf/a.txt"},
        {"Srf:ChatBox.srf", "Srf/ChatBox.srf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xFileNativePath(c.name.c_str()), c.expected) << c.name;

    // The game's own ways in: the program folder on the search path, and the empty search path.
    for (bool onPath : {true, false})
    {
        xFileResetSearchPath();
        if (onPath)
            xFileAddToSearchPath(xFileSpec(folder.c_str()));
        for (const char* name : {"Srf\\ChatBox.srf", "Srf:ChatBox.srf"})
        {
            xFileHandle h = cFileClosed;
            EXPECT_EQ(xProtected([&] { h = xFileOpen(name, eFileModeRead); }), 0) << name << " " << onPath;
            EXPECT_EQ(ReadAll(h), "chat");
            // A failed open leaves h as cFileClosed, so only an opened handle is closed.
            if (h != cFileClosed)
                xFileClose(h);
        }
    }
    xPathsSetProgramFolder(nullptr);
}

// Everything after the spec's last separator is replaced by the name, whose separators take the
// spec's own style (backslashes for "C:\\Game", slashes for "data/"); a spec with no separator
// becomes the name alone.
TEST(FileSpec, ChangeFileSpecReplacesTheNameAndConvertsSeparators)
{
    struct Case
    {
        const char* spec;
        const char* name;
        const char* expected;
    } cases[] = {
        {"C:\\Game\\Prog.exe", "Dispatch.ini", "C:\\Game\\Dispatch.ini"},
        {"data/old.txt", "sub\\new.txt", "data/sub/new.txt"},
        {"plain", "other.txt", "other.txt"},
        {".\\", "Music:MComp.srf", ".\\Music\\MComp.srf"},
        {"/opt/q/", "Music:MComp.srf", "/opt/q/Music/MComp.srf"},
    };
    for (const Case& c : cases)
    {
        xFileSpec spec(c.spec);
        xFileChangeFileSpec(spec, c.name);
        EXPECT_STREQ(spec.c_str(), c.expected) << c.spec << " + " << c.name;
    }
    xFileSpec longSpec("dir/x");
    // The result is cut to cMaxPath: "dir/" keeps 4 characters and leaves room for 255 of the 400
    // n's, 259 in all.
    xFileChangeFileSpec(longSpec, std::string(400, 'n').c_str());
    EXPECT_EQ(longSpec.Length(), xFileSpec::cMaxPath);
    EXPECT_EQ(std::string(longSpec.c_str()), "dir/" + std::string(255, 'n'));
}

TEST(FileSpec, LongTextIsCutAndAbsolutePathsAreRecognised)
{
    TraceCapture trace;
    // 300 characters are cut to 259, and the cut is traced with an "Attention: xFileSpec" line.
    xFileSpec spec(std::string(300, 'p').c_str());
    EXPECT_EQ(spec.Length(), 259u);
    EXPECT_TRUE(trace.Contains("Attention: xFileSpec"));
    struct Case
    {
        const char* name;
        // A leading backslash or slash, or a drive colon as in "C:x", counts as absolute; an empty
        // name and plain relative names do not.
        uint16_t absolute;
    } cases[] = {{"\\x", 1}, {"/x", 1}, {"C:x", 1}, {"x\\y", 0}, {"", 0}, {"a", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(xFileIsAbsolutePath(c.name), c.absolute) << c.name;
}

TEST_F(FileLayerTest, WriteAlongThePathGoesOnWhereTheFileExistsButCannotBeWritten)
{
    // A read-only system file stands for "exists, but not writable" (root may write anything else).
    const char* dir = "/sys/kernel/mm/transparent_hugepage/";
    const char* name = "hpage_pmd_size";
    std::string full = std::string(dir) + name;
    // The test is skipped when the file is missing or opening it for appending succeeds, since
    // then it would not stand for an unwritable file.
    if (!std::filesystem::exists(full) || std::ofstream(full, std::ios::app).is_open())
        GTEST_SKIP() << "no read-only file to stand for an unwritable one";
    std::filesystem::create_directories(Path("good"));
    xFileAddToSearchPath(xFileSpec(dir));
    xFileAddToSearchPath(xFileSpec((Path("good") + "/").c_str()));
    xFileHandle h = cFileClosed;
    // Unlike a missing folder, an existing file that cannot be written does not stop the open: it
    // goes on to "good" and creates the file there.
    EXPECT_EQ(xProtected([&] { h = xFileOpen(name, eFileModeWrite); }), 0);
    ASSERT_NE(h, cFileClosed);
    xFileWrite(h, "ok", 2);
    xFileClose(h);
    EXPECT_EQ(Get(std::string("good/") + name), "ok");
}
