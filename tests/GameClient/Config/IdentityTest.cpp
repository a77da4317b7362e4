// The program's identity: version from its own file, user agent, banner.
#include "ConfigTestFolder.h"
#include "GameClient/Config/ProgramIdentity.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xPaths.h"

using Identity = ConfigTestFolder;

TEST_F(Identity, ReadsItsVersionAndBuildsTheUserAgent)
{
    ProgramIdentity id;
    // The test binary's own file carries the program's record, so the expected version is the
    // program's.
    ASSERT_TRUE(id.ReadVersion("/proc/self/exe"));
    EXPECT_STREQ(id.Version().Format(), "1.1.0.106");
    EXPECT_EQ(id.BuildSerial(), 106);
    EXPECT_STREQ(id.Description(), "Quorumatic Vidcast Game Client");
    EXPECT_STREQ(id.Comments(), "Build 106");
    id.BuildUserAgent();
    EXPECT_STREQ(id.UserAgent(), "QRM/1.1");
}

TEST_F(Identity, WritesTheBannerInOrder)
{
    ProgramIdentity id;
    ASSERT_TRUE(id.ReadVersion("/proc/self/exe"));
    id.BuildUserAgent();
    // The capture starts after reading the version, so only the banner's lines are counted.
    TraceCapture trace;
    id.WriteBanner();
    std::vector<std::string> lines = trace.Texts();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Quorumatic Vidcast Game Client");
    EXPECT_EQ(lines[1], "   User-Agent:   QRM/1.1");
    EXPECT_EQ(lines[2], "   Version:      1.1.0.106");
    EXPECT_EQ(lines[3], "   Build SN:     106");
    EXPECT_EQ(lines[4], "   Comments:     Build 106");
    EXPECT_EQ(lines[5], "   EXE Path:     /proc/self/exe");
    EXPECT_EQ(lines[6].rfind("   Execution date/time: ", 0), 0u);
    // The date line is the prefix, then 24 characters of date, then one more character.
    EXPECT_EQ(lines[6].size(), std::string("   Execution date/time: ").size() + 24 + 1);
}

TEST_F(Identity, AFileWithoutRecordGivesZerosAndAShortBanner)
{
    WriteFile("prog", "no record here");
    ProgramIdentity id;
    EXPECT_FALSE(id.ReadVersion((Folder() + "prog").c_str()));
    EXPECT_STREQ(id.Version().Format(), "0.0.0.0");
    id.BuildUserAgent();
    EXPECT_STREQ(id.UserAgent(), "QRM/0.0");
    TraceCapture trace;
    id.WriteBanner();
    EXPECT_FALSE(trace.Contains("Comments:"));
    EXPECT_FALSE(trace.Contains("SpecialBuild:"));
    EXPECT_EQ(trace.Lines().size(), 6u);
}

TEST_F(Identity, ReadsTheRunningProgramWhenTheProgramFolderHasNoProgramFile)
{
    // The test folder becomes the program folder; it holds no program file.
    xPathsSetProgramFolder(Folder().c_str());
    ProgramIdentity id;
    // With nullptr and no program file in the program folder, the version comes from the running
    // program, yet the reported path still lies in the test folder.
    bool found = id.ReadVersion(nullptr);
    std::string programPath = id.ProgramPath();
    // The folder is reset before the assertions, so a failing ASSERT cannot leave the program
    // folder pointing at a folder that TearDown deletes.
    xPathsSetProgramFolder(nullptr);
    ASSERT_TRUE(found);
    EXPECT_STREQ(id.Version().Format(), "1.1.0.106");
    EXPECT_NE(programPath.find("quor-config-"), std::string::npos) << programPath;
}
