// The About box: filled from the program file's version record, and at most one open.
#include "GameClient/Config/AboutBox.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/X/xAboutBox.h"
#include "XPlat/X/xModule.h"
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

TEST_F(AboutBox, AProgramFileWithoutVersionShowsZeros)
{
    char pattern[] = "/tmp/quor-about-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string saved = xGetProgramFolder();
    xPathsSetProgramFolder(pattern);
    TraceCapture trace;
    ShowAboutBox(0);
    xPathsSetProgramFolder(saved.c_str());
    ASSERT_TRUE(xAboutBoxIsOpen());
    EXPECT_EQ(xAboutBoxShown().clientVersion, "0.0.0");
    EXPECT_EQ(xAboutBoxShown().clientBuild, "0");
    EXPECT_TRUE(trace.Contains("Attention: Unable to read file version info."));
    rmdir(pattern);
}
