// The About box: filled from the program file's version record, and at most one open.
#include "GameClient/Config/AboutBox.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/X/xAboutBox.h"
#include "XPlat/X/xModule.h"
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
class AboutBox : public ::testing::Test
{
protected:
    void TearDown() override { xAboutBoxClose(); }
};
} // namespace

TEST_F(AboutBox, ShowsTheProgramsVersionAndOpensOnlyOnce)
{
    ShowAboutBox(0);
    ASSERT_TRUE(xAboutBoxIsOpen());
    const xAboutBoxContent& shown = xAboutBoxShown();
    EXPECT_EQ(shown.title, "About Quorumatic Vidcast");
    EXPECT_EQ(shown.clientPath, xGetModulePath());
    EXPECT_EQ(shown.clientVersion, "1.1.0");
    EXPECT_EQ(shown.clientBuild, "106");
    for (const std::string& field : shown.server)
        EXPECT_EQ(field, "?");

    xAboutBoxContent other;
    other.title = "second";
    EXPECT_FALSE(xAboutBoxOpen(other));
    ShowAboutBox(0);
    EXPECT_EQ(xAboutBoxShown().title, "About Quorumatic Vidcast");

    xAboutBoxClose();
    EXPECT_FALSE(xAboutBoxIsOpen());
    EXPECT_EQ(xAboutBoxShown().title, "");
    EXPECT_TRUE(xAboutBoxOpen(other));
}

// With another program folder (--program-dir) the program file is not there, or is one without a version
// record: the box shows the running program's version, as the start-up banner does.
TEST_F(AboutBox, UnderAnotherProgramFolderTheRunningProgramsVersionShows)
{
    char pattern[] = "/tmp/quor-about-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string saved = xGetProgramFolder();
    xPathsSetProgramFolder(pattern);
    const std::string programFile = xGetModulePath();
    for (bool withFileWithoutRecord : {false, true})
    {
        if (withFileWithoutRecord)
            std::ofstream(programFile) << "#!/bin/sh\necho not the program\n";
        TraceCapture trace;
        ShowAboutBox(0);
        ASSERT_TRUE(xAboutBoxIsOpen());
        EXPECT_EQ(xAboutBoxShown().clientPath, programFile);
        EXPECT_EQ(xAboutBoxShown().clientVersion, "1.1.0") << withFileWithoutRecord;
        EXPECT_EQ(xAboutBoxShown().clientBuild, "106") << withFileWithoutRecord;
        EXPECT_FALSE(trace.Contains("Attention: Unable to read file version info."));
        xAboutBoxClose();
    }
    xPathsSetProgramFolder(saved.c_str());
    std::remove(programFile.c_str());
    rmdir(pattern);
}
