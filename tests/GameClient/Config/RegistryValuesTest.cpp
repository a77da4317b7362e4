// The ad folder and the installer origin, kept in the registry.
#include "ConfigTestFolder.h"
#include "GameClient/Config/AdFolder.h"
#include "GameClient/Config/InstallerOrigin.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xRegistry.h"
#include <filesystem>

namespace
{
// Returns the registered ad path, or "<no key>" or "<no value>", so a test can tell a missing key
// from a missing value.
std::string RegisteredAdPath()
{
    xRegKey key = 0;
    if (xRegOpenKey(xHKEY_LOCAL_MACHINE, "Software\\Quillwave\\Jovium", &key) != xERROR_SUCCESS)
        return "<no key>";
    char text[300];
    long r = xRegQueryString(key, "Ad Path", text, sizeof text, nullptr);
    xRegCloseKey(key);
    return r == xERROR_SUCCESS ? text : "<no value>";
}

// The ASSERT macros need a function returning void. A failure ends only this helper; the calling
// test goes on.
void SetValue(const char* keyPath, const char* name, const std::string& text)
{
    xRegKey key = 0;
    ASSERT_EQ(xRegCreateKey(xHKEY_LOCAL_MACHINE, keyPath, &key, nullptr), xERROR_SUCCESS);
    ASSERT_EQ(xRegSetString(key, name, text.c_str()), xERROR_SUCCESS);
    xRegCloseKey(key);
}
} // namespace

using RegistryValues = ConfigTestFolder;

TEST_F(RegistryValues, AnExistingAdsFolderIsRecordedWithOneTraceLineAndNoDialog)
{
    std::filesystem::create_directories(Folder() + "Ads");
    TraceCapture trace;
    // The failure count is taken before the calls, so an assertion raised inside either call shows
    // up as a change.
    long failures = xAssertFailureCount();
    const char* line = "Attention: Ad folder not found in registry.  Trying to find or create an ad folder:";
    // With nothing registered, the existing Ads folder under the given folder is chosen, reported
    // once, and written to the registry.
    EXPECT_EQ(GetAdPath(Folder().c_str()), Folder() + "Ads");
    EXPECT_TRUE(trace.Contains(line));
    EXPECT_EQ(RegisteredAdPath(), Folder() + "Ads");
    // The next start finds it in the registry without a report.
    trace.Clear();
    EXPECT_EQ(GetAdPath(Folder().c_str()), Folder() + "Ads");
    EXPECT_FALSE(trace.Contains(line));
    EXPECT_EQ(xAssertFailureCount(), failures);
}

TEST_F(RegistryValues, TheRegisteredFolderWinsAndAStaleOneIsReplaced)
{
    std::filesystem::create_directories(Folder() + "elsewhere");
    SetValue("Software\\Quillwave\\Jovium", "Ad Path", Folder() + "elsewhere");
    // A registered folder that exists is returned as it is, and no Ads folder is created.
    EXPECT_EQ(GetAdPath(Folder().c_str()), Folder() + "elsewhere");
    EXPECT_FALSE(std::filesystem::exists(Folder() + "Ads"));

    SetValue("Software\\Quillwave\\Jovium", "Ad Path", Folder() + "gone");
    // A registered folder that no longer exists is replaced: Ads is created and its path is
    // registered instead.
    EXPECT_EQ(GetAdPath(Folder().c_str()), Folder() + "Ads"); // created
    EXPECT_TRUE(std::filesystem::is_directory(Folder() + "Ads"));
    EXPECT_EQ(RegisteredAdPath(), Folder() + "Ads");
}

TEST_F(RegistryValues, AnImpossibleAdFolderRaisesCode7)
{
    // A plain file named Ads makes it impossible to create the folder.
    WriteFile("Ads", "a file where the folder should be");
    TraceCapture trace;
    // xProtected runs the call and returns the code it raises, instead of letting that code escape
    // the test.
    int16_t code = xProtected([&] { GetAdPath(Folder().c_str()); });
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(trace.Contains("ERROR: Cannot find or create the ad folder:"));
    // A failed search leaves the registry untouched; not even the key is created.
    EXPECT_EQ(RegisteredAdPath(), "<no key>");
}

TEST_F(RegistryValues, InstallerOriginIsReadOrReportedMissing)
{
    {
        TraceCapture trace;
        // Both a missing key and a key without this value give "error" together with a report.
        EXPECT_EQ(GetInstallerOriginID(), "error");
        EXPECT_TRUE(trace.Contains("ERROR: Installer Origin ID not found in registry."));
    }
    SetValue("Software\\Quillwave\\Jovium\\Quorumatic", "Other", "x");
    {
        TraceCapture trace;
        EXPECT_EQ(GetInstallerOriginID(), "error");
        EXPECT_TRUE(trace.Contains("ERROR: Installer Origin ID not found in registry."));
    }
    SetValue("Software\\Quillwave\\Jovium\\Quorumatic", "Installer Origin ID", "CD-2026");
    TraceCapture trace;
    EXPECT_EQ(GetInstallerOriginID(), "CD-2026");
    SetValue("Software\\Quillwave\\Jovium\\Quorumatic", "Installer Origin ID", std::string(300, 'o'));
    // A longer value comes back cut to 259 characters.
    EXPECT_EQ(GetInstallerOriginID(), std::string(259, 'o'));
    // This one capture spans both successful reads, and neither of them writes a trace line.
    EXPECT_TRUE(trace.Lines().empty());
}
