// Start-up reading of the client's settings, in order.
#include "GameClient/Config/ClientSettings.h"
#include "ConfigTestFolder.h"
#include "GameClient/Config/ConfigFile.h"
#include "TraceCapture.h"
#include <filesystem>

using Settings = ConfigTestFolder;

// The given ini path wins over the Quor.ini in the folder, and Load makes the Ads folder inside
// the given folder.
TEST_F(Settings, LoadReadsTheGivenIniSetsUpTheAdFolderAndEndsWithTheBanner)
{
    WriteFile("elsewhere/My.Ini",
              "[DispatchServer]\nHTTPServerName=dispatch.example\n[Client]\nInvokeBrowser=0\n");
    WriteFile("Quor.ini", "[DispatchServer]\nHTTPServerName=not.this.one\n");
    const std::string given = Folder() + "elsewhere/My.Ini";
    TraceCapture trace;
    ClientSettings settings;
    settings.Load(given.c_str(), Folder().c_str(), "/proc/self/exe");
    EXPECT_EQ(GetConfigFilePath(), given);
    EXPECT_EQ(settings.Config().m_dispatchServerName, "dispatch.example");
    EXPECT_EQ(settings.Config().m_invokeBrowser, 0);
    EXPECT_STREQ(settings.Identity().UserAgent(), "QRM/1.1");
    EXPECT_EQ(settings.AdFolder(), Folder() + "Ads");
    EXPECT_TRUE(std::filesystem::is_directory(Folder() + "Ads"));
    // The ad folder's report comes before the banner, and the banner comes last.
    std::vector<std::string> texts = trace.Texts();
    // Both indexes start at the size, meaning not found; report keeps the first match and banner
    // the last.
    size_t report = texts.size(), banner = texts.size();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (report == texts.size() && texts[i].find("Ad folder not found in registry.") != std::string::npos)
            report = i;
        if (texts[i] == "Quorumatic Vidcast Game Client")
            banner = i;
    }
    ASSERT_LT(report, texts.size());
    ASSERT_LT(banner, texts.size());
    EXPECT_LT(report, banner);
    // The banner line plus six more: exactly 7 lines from the banner to the end.
    EXPECT_EQ(texts.size() - banner, 7u);
}
