// Reading, writing, seeking, lines, whole-file operations and the layer's error codes.
#include "FileFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <string>
#include <vector>

TEST_F(FileLayerTest, MissingFileFailsForReadingAndIsCreatedForWriting)
{
    xFileSpec spec(Path("missing.txt").c_str());
    xFileHandle h = cFileClosed;
    // The raise comes out of xFileOpen before h is assigned, so h stays cFileClosed, and the
    // detail is the path wrapped as " (path)".
    EXPECT_EQ(xProtected([&] { h = xFileOpen(spec, eFileModeRead); }), 12003);
    EXPECT_EQ(std::string(xGetExceptionDetail()), " (" + Path("missing.txt") + ")");
    EXPECT_EQ(xFileExists(spec), 0);

    // Write mode creates the missing file empty, and xFileGetAttr reports the mode the handle was
    // opened with.
    h = xFileOpen(spec, eFileModeWrite);
    EXPECT_EQ(xFileGetAttr(h), eFileModeWrite);
    xFileClose(h);
    EXPECT_EQ(xFileExists(spec), 1);
    EXPECT_EQ(Get("missing.txt"), "");

    Put("full.txt", "old contents");
    h = xFileOpen(xFileSpec(Path("full.txt").c_str()), eFileModeCreate | eFileModeWrite);
    xFileClose(h);
    EXPECT_EQ(Get("full.txt"), "") << "mode 5 empties an existing file";
}

TEST_F(FileLayerTest, UnwritableOrMissingTargetsRaiseTheirCodesWithThePath)
{
    Put("plain", "not a folder");
    // "plain" is a file, so a path under it cannot exist: writes give 12006, reads 12003; the
    // empty relative name is the temporary folder itself.
    struct Case
    {
        const char* relative;
        uint16_t mode;
        int16_t code;
    } cases[] = {
        {"plain/child.txt", eFileModeWrite, 12006},
        {"nofolder/child.txt", eFileModeCreate | eFileModeWrite, 12006},
        {"plain/child.txt", eFileModeRead, 12003},
        {"", eFileModeRead, 12003}, // the folder itself is not a file
    };
    for (const Case& c : cases)
    {
        xFileHandle h = cFileClosed;
        EXPECT_EQ(xProtected([&] { h = xFileOpen(xFileSpec(Path(c.relative).c_str()), c.mode); }), c.code)
            << c.relative;
        EXPECT_EQ(h, cFileClosed);
        EXPECT_EQ(std::string(xGetExceptionDetail()), " (" + Path(c.relative) + ")");
    }
    // Deleting a file that is not there raises 12005 with the same " (path)" detail.
    EXPECT_EQ(xProtected([&] { xFileDelete(xFileSpec(Path("gone.txt").c_str())); }), 12005);
    EXPECT_EQ(std::string(xGetExceptionDetail()), " (" + Path("gone.txt") + ")");
}

TEST_F(FileLayerTest, ReadReturnsZeroForNothingAskedAndEofAtTheEnd)
{
    // i * 7 cut to a char gives a varied pattern that includes zero bytes, so the comparison
    // checks every byte rather than stopping at a terminator.
    std::string big(250000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    Put("big.bin", big);
    xFileHandle h = xFileOpen(xFileSpec(Path("big.bin").c_str()), eFileModeRead);
    std::vector<char> buf(300000);
    // A zero-byte request returns 0, not cEOF; asking for 300000 of a 250000-byte file returns the
    // 250000 there are, and only the next read reports cEOF.
    EXPECT_EQ(xFileRead(h, buf.data(), 0), 0u);
    EXPECT_EQ(xFileRead(h, buf.data(), 300000), 250000u);
    EXPECT_EQ(std::string(buf.data(), 250000), big);
    EXPECT_EQ(xFileRead(h, buf.data(), 10), cEOF);
    EXPECT_EQ(xFileGetSize(h), 250000);
    xFileClose(h);
}

TEST_F(FileLayerTest, WriteSeekAndLengthWorkTogether)
{
    xFileSpec spec(Path("rw.bin").c_str());
    xFileHandle h = xFileOpen(spec, eFileModeRead | eFileModeWrite);
    std::string data(70000, 'w'); // more than one write piece
    xFileWrite(h, data.data(), static_cast<uint32_t>(data.size()));
    xFileWriteLine(h, "end");
    // 70000 bytes plus "end" plus the CR LF that xFileWriteLine adds make 70005.
    EXPECT_EQ(xFileGetSize(h), 70005);
    EXPECT_EQ(xFileSeek(h, 10, eSeekStart), 10u);
    EXPECT_EQ(xFileSeek(h, 5, eSeekCurrent), 15u);
    EXPECT_EQ(xFileGetEOF(h), 70005);
    EXPECT_EQ(xFileSeek(h, 0, eSeekCurrent), 15u) << "GetEOF restores the position";
    // Two bytes back from the end of 70005 is 70003, where the line's CR LF starts.
    EXPECT_EQ(xFileSeek(h, -2, eSeekEnd), 70003u);
    char tail[2];
    EXPECT_EQ(xFileRead(h, tail, 2), 2u);
    EXPECT_EQ(std::string(tail, 2), "\r\n");
    // A seek before the start raises 12004 with an empty detail, since no path goes with it.
    EXPECT_EQ(xProtected([&] { xFileSeek(h, -1, eSeekStart); }), 12004);
    EXPECT_STREQ(xGetExceptionDetail(), "");
    xFileSeek(h, 100, eSeekStart);
    // -1 cuts the file at the current position (100); 3 then sets the length outright, so the
    // renamed file holds "www".
    xFileSetEOF(h, -1);
    EXPECT_EQ(xFileGetSize(h), 100);
    xFileSetEOF(h, 3);
    EXPECT_EQ(xFileGetSize(h), 3);
    xFileClose(h);

    xFileSpec moved(Path("moved.bin").c_str());
    xFileRename(spec, moved);
    EXPECT_EQ(xFileExists(spec), 0);
    EXPECT_EQ(Get("moved.bin"), "www");
    xFileDelete(moved);
    EXPECT_EQ(xFileExists(moved), 0);
}

TEST_F(FileLayerTest, ReadLineEndsAtAnyLineEndAndCountsIt)
{
    // size is the whole buffer with its terminator, so 4 holds three characters; the consumed
    // count includes the line end, where CR LF or LF CR counts as one 2-byte end and a lone CR or
    // LF as 1.
    struct Case
    {
        std::string bytes;
        uint16_t size;
        std::vector<std::pair<std::string, uint32_t>> lines;
    } cases[] = {
        {"ab\r\ncd", 10, {{"ab", 4}, {"cd", 2}}},
        {"ab\n\rcd\n", 10, {{"ab", 4}, {"cd", 3}}},
        {"a\rb\nc", 10, {{"a", 2}, {"b", 2}, {"c", 1}}},
        {"ab\r\n\r\nx", 10, {{"ab", 4}, {"", 2}, {"x", 1}}},
        {"abcdefgh", 4, {{"abc", 3}, {"def", 3}, {"gh", 2}}},
        {"abc\r\nd", 4, {{"abc", 3}, {"", 2}, {"d", 1}}},
        {"ab\r\nc", 4, {{"ab", 4}, {"c", 1}}}, // CR is the last byte that fits; LF follows in the file
    };
    int n = 0;
    for (const Case& c : cases)
    {
        std::string name = "lines" + std::to_string(n++) + ".txt";
        Put(name, c.bytes);
        xFileHandle h = xFileOpen(xFileSpec(Path(name).c_str()), eFileModeRead);
        char buf[16];
        for (const auto& [text, consumed] : c.lines)
        {
            EXPECT_EQ(xFileReadLine(h, buf, c.size), consumed) << name;
            EXPECT_EQ(std::string(buf), text) << name;
        }
        // After the last line comes cEOF, while a zero-size buffer returns 0 without reading.
        EXPECT_EQ(xFileReadLine(h, buf, c.size), cEOF) << name;
        EXPECT_EQ(xFileReadLine(h, buf, 0), 0u);
        xFileClose(h);
    }
}

// Handle 42 was never opened and cFileClosed is never valid: both calls fail an assertion, which
// is traced, and raise code 1; together they add at least three failures.
TEST_F(FileLayerTest, AHandleNotInUseIsReportedAndRaisesOne)
{
    TraceCapture trace;
    long before = xAssertFailureCount();
    char buf[4];
    EXPECT_EQ(xProtected([&] { xFileRead(42, buf, 4); }), 1);
    EXPECT_TRUE(trace.Contains("pFileItem is NOT TRUE"));
    xFileHandle closed = cFileClosed;
    EXPECT_EQ(xProtected([&] { xFileClose(closed); }), 1);
    EXPECT_TRUE(trace.Contains("hFile != cFileClosed is NOT TRUE"));
    EXPECT_GE(xAssertFailureCount(), before + 3);
}

// The fixture already started the layer, so this extra startup and cleanup pair is counted and the
// layer stays up; 150 opens of one file then give handles up to 150, past the first room.
TEST_F(FileLayerTest, StartupIsCountedAndHandlesGrowPastTheFirstRoom)
{
    xFileStartup(2);
    xFileCleanup();
    std::vector<xFileHandle> handles;
    Put("f.txt", "x");
    for (int i = 0; i < 150; ++i)
        handles.push_back(xFileOpen(xFileSpec(Path("f.txt").c_str()), eFileModeRead));
    EXPECT_EQ(handles.back(), 150);
    for (xFileHandle& h : handles)
        xFileClose(h);
}

TEST_F(FileLayerTest, AtomicWriteReplacesTheFileOrLeavesItUntouched)
{
    Put("Settings.dat", "old");
    // The spec differs from the existing "Settings.dat" only in case; the atomic write replaces
    // that file instead of adding a second one.
    xFileSpec spec(Path("settings.DAT").c_str());
    EXPECT_TRUE(xFileWriteAtomic(spec, "new contents", 12));
    EXPECT_EQ(Get("Settings.dat"), "new contents");
    EXPECT_FALSE(std::filesystem::exists(Path("settings.DAT")));
    xFileSpec bad(Path("nofolder/x.dat").c_str());
    EXPECT_EQ(xProtected([&] { xFileWriteAtomic(bad, "x", 1); }), 12005);
    EXPECT_EQ(std::string(xGetExceptionDetail()), " (" + Path("nofolder/x.dat") + ")");
    // After the failed write only Settings.dat may remain, so no temporary file was left in the
    // folder.
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(m_dir))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}
