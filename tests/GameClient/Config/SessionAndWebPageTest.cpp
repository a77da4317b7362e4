// Session duration and opening web pages through a recording launcher.
#include "ConfigTestFolder.h"
#include "GameClient/Config/ClientConfig.h"
#include "GameClient/Config/JInvokeBrowser.h"
#include "GameClient/Config/SessionClock.h"
#include "TraceCapture.h"
#include "XPlat/X/xLaunch.h"
#include <cstdlib>
#include <vector>

namespace
{
// Fake time in seconds, returned by FakeNow once it is installed as the session time source.
int64_t sFakeNow = 0;
int64_t FakeNow() { return sFakeNow; }

struct Recorder
{
    std::vector<std::vector<std::string>> calls;
    bool result = true;
};

// A recording launcher: it copies argv up to its null entry into the Recorder passed as context
// and returns the preset result, so a test can make a launch fail.
bool Record(const char*, const char* const* argv, void* context)
{
    Recorder* r = static_cast<Recorder*>(context);
    std::vector<std::string> call;
    for (const char* const* a = argv; *a; ++a)
        call.emplace_back(*a);
    r->calls.push_back(call);
    return r->result;
}

class WebPage : public ConfigTestFolder
{
protected:
    void SetUp() override
    {
        // BROWSER is saved and unset so the launch goes through xdg-open, as the expected argv
        // requires. The recording launcher then takes the place of real process starts.
        ConfigTestFolder::SetUp();
        const char* b = std::getenv("BROWSER");
        m_hadBrowser = b != nullptr;
        m_browser = b ? b : "";
        unsetenv("BROWSER");
        xSetLauncher(&Record, &m_recorder);
    }
    void TearDown() override
    {
        // The launcher is removed first, then BROWSER is restored if it existed, and then the base
        // fixture removes the folder.
        xSetLauncher(nullptr, nullptr);
        if (m_hadBrowser)
            setenv("BROWSER", m_browser.c_str(), 1);
        ConfigTestFolder::TearDown();
    }
    Recorder m_recorder;
    bool m_hadBrowser = false;
    std::string m_browser;
};
} // namespace

TEST(SessionClock, MeasuresSecondsAndRefusesNegativeDurations)
{
    SetSessionTimeSource(&FakeNow);
    sFakeNow = 1000000;
    // Starting at 1000000 and moving 125 seconds gives a duration of 125.
    StartSession();
    EXPECT_EQ(GetSessionStartTime(), 1000000);
    sFakeNow += 125;
    EXPECT_EQ(GetSessionDuration(), 125);
    // Moving back 200 seconds puts now 75 seconds before the start, which is reported as an error
    // and gives 0.
    sFakeNow -= 200;
    TraceCapture trace;
    EXPECT_EQ(GetSessionDuration(), 0);
    EXPECT_TRUE(trace.Contains("ERROR: Session duration seconds is negative."));
    // The real time source is restored so that later tests do not read the fake clock.
    SetSessionTimeSource(nullptr);
}

TEST(BrowserURL, OnlyHttpUrlsPassAndTheirPathIsEncoded)
{
    struct Case
    {
        const char* url;
        const char* clean;
    } cases[] = {
        {"http://localhost/quorumatic/done.html", "http://localhost/quorumatic/done.html"},
        {"HTTP://Example.com:8080/a?b=1&c=2#top", "http://Example.com:8080/a?b=1&c=2#top"},
        {"http://h/a b\"c'd`e\tf\ng\x7f", "http://h/a%20b%22c%27d%60e%09f%0Ag%7F"},
        {"http://[::1]:80/x", "http://[::1]:80/x"},
        {"https://example.com/", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"-http://x/", ""},
        {"http://", ""},
        {"http:///path", ""},
        {"http://evil host/x", ""},
        {"http://a\"b/x", ""},
        {"http://user@host/x", ""},
        {"http://host;rm -rf/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanBrowserURL(c.url), c.clean) << c.url;
    EXPECT_EQ(CleanBrowserURL(nullptr), "");
}

TEST_F(WebPage, OpensOnlyWhenAllowedNotSuppressedAndGivenAPath)
{
    ClientConfig config;
    config.m_dispatchServerName = "www.example";
    config.m_dispatchServerPort = 8080;
    struct Case
    {
        int32_t invokeBrowser;
        bool suppressed;
        const char* path;
        bool opened;
    } cases[] = {{1, false, "/bye.html", true},
                 {0, false, "/bye.html", false},
                 {1, true, "/bye.html", false},
                 {1, false, "", false},
                 {1, false, nullptr, false}};
    for (const Case& c : cases)
    {
        m_recorder.calls.clear();
        config.m_invokeBrowser = c.invokeBrowser;
        EXPECT_EQ(OpenWebPage(config, c.suppressed, c.path), c.opened);
        EXPECT_EQ(m_recorder.calls.size(), c.opened ? 1u : 0u);
    }
    ASSERT_EQ(m_recorder.calls.size(), 0u);
    TraceCapture trace;
    config.m_invokeBrowser = 1;
    // The launcher receives the encoded URL, while the trace shows it unencoded.
    ASSERT_TRUE(OpenWebPage(config, false, "/a page.html"));
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_recorder.calls[0],
              (std::vector<std::string>{"xdg-open", "http://www.example:8080/a%20page.html"}));
    EXPECT_TRUE(trace.Contains("JInvokeBrowswer: http://www.example:8080/a page.html"));

    // A port of 0 leaves the port out of the URL entirely.
    config.m_dispatchServerPort = 0;
    ASSERT_TRUE(OpenWebPage(config, false, "/p"));
    EXPECT_EQ(m_recorder.calls.back().back(), "http://www.example/p");
}

TEST_F(WebPage, RefusedUrlsAndFailedLaunchesAreReported)
{
    TraceCapture trace;
    // A refused URL never reaches the launcher, but it is reported.
    EXPECT_FALSE(JInvokeBrowser("file:///etc/passwd"));
    EXPECT_TRUE(m_recorder.calls.empty());
    EXPECT_TRUE(trace.Contains("ERROR: Not an http:// address for the browser: file:///etc/passwd"));
    // The launcher now returns false: one launch is attempted, the call fails, and the failure is
    // reported.
    m_recorder.result = false;
    EXPECT_FALSE(JInvokeBrowser("http://localhost/"));
    EXPECT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_TRUE(trace.Contains("Can't run browser process!"));
}
