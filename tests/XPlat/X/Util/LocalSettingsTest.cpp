// The local settings file in the current directory.
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xLocalSettings.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdlib.h>

TEST(LocalSettings, WritesAndReadsKeysOfSectionWDXInTheCurrentDirectory)
{
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards tmpl holds the created folder's
    // path, which is used both for the path check and for the cleanup at the end.
    char tmpl[] = "/tmp/quor_local_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::filesystem::path old = std::filesystem::current_path();
    // Changing the working directory makes xLocalSettingsPath resolve inside the fresh folder, so
    // nothing from an earlier run is read; the old directory is restored at the end so that later
    // tests are not affected.
    std::filesystem::current_path(tmpl);

    EXPECT_EQ(std::string(xLocalSettingsPath()), std::string(tmpl) + "/outtie.ini");
    EXPECT_EQ(xLocalSettingsGetInt("Volume", 5), 5);
    char buf[8];
    // The 8-byte buf takes all of "none", and the 4 returned is its length without the terminator.
    EXPECT_EQ(xLocalSettingsGetString("Name", buf, sizeof buf, "none"), 4u);
    EXPECT_STREQ(buf, "none");
    EXPECT_TRUE(xLocalSettingsWriteInt("Volume", -3));
    EXPECT_TRUE(xLocalSettingsWriteString("Name", "a long player name"));
    EXPECT_EQ(xLocalSettingsGetInt("Volume", 5), -3);
    // The 18-character name is cut to 7 characters plus the terminator, and the count returned is
    // the 7 copied, not the stored length.
    EXPECT_EQ(xLocalSettingsGetString("Name", buf, sizeof buf, ""), 7u);
    EXPECT_STREQ(buf, "a long ");
    std::ifstream in(std::string(tmpl) + "/outtie.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keys stay in the order they were first written, under a single [WDX] header.
    EXPECT_EQ(text, "[WDX]\nVolume=-3\nName=a long player name\n");

    TraceCapture trace;
    long before = xAssertFailureCount();
    EXPECT_EQ(xLocalSettingsGetString(nullptr, buf, sizeof buf, ""), 0u);
    EXPECT_EQ(xLocalSettingsGetString("Name", buf, 0, ""), 0u);
    // Each refused call counts one assertion failure and returns 0.
    EXPECT_EQ(xAssertFailureCount(), before + 2);
    EXPECT_TRUE(trace.Contains("sKey is NOT TRUE"));
    EXPECT_TRUE(trace.Contains("settingSize > 0 is NOT TRUE"));

    std::filesystem::current_path(old);
    std::filesystem::remove_all(tmpl);
}
