// Detached processes and the browser command: arguments reach the program as they stand.
#include "XPlat/X/xBrowser.h"
#include "XPlat/X/xLaunch.h"
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Keeps only the last launch request. result is what the fake launcher reports back, and calls
// counts the requests.
struct Recorder
{
    std::string program;
    std::vector<std::string> argv;
    bool result = true;
    int calls = 0;
};

// Copies argv up to its null terminator and clears the previous list first, so each check sees
// only the latest call.
bool Record(const char* program, const char* const* argv, void* context)
{
    Recorder* r = static_cast<Recorder*>(context);
    r->program = program;
    r->argv.clear();
    for (const char* const* a = argv; *a; ++a)
        r->argv.emplace_back(*a);
    ++r->calls;
    return r->result;
}

// Sets or, given null, unsets a variable for one scope, then puts back the old value or unsets it
// if it had none.
class EnvVar
{
public:
    EnvVar(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        m_old = old ? old : "";
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had;
};
} // namespace

TEST(Launch, ADetachedProgramGetsEachArgumentUnchanged)
{
    char pattern[] = "/tmp/quor-launch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string out = std::string(pattern) + "/out.txt";
    // Every shell special character is here. If any shell read the argument, the command
    // substitution would create a file named x.
    const std::string tricky = "a b; $(touch x) \"q\" 'r' `s` *";
    // sh -c takes "sh" as $0, tricky as $1 and the out path as $2. It writes a .tmp file and
    // renames it, so out only appears once complete.
    const char* args[] = {"-c",        "printf '%s' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"",
                          "sh",        tricky.c_str(),
                          out.c_str(), nullptr};
    ASSERT_TRUE(xLaunchDetached("/bin/sh", args));
    // Watchdog: the program runs on its own; give it a bounded time to write.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 10 ms for at most 10 seconds, since the detached program is not waited for.
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(out)) << "the launched program did not run";
    std::stringstream s;
    s << std::ifstream(out).rdbuf();
    EXPECT_EQ(s.str(), tricky);
    // No x file shows that the argument reached the program without being run through a shell.
    EXPECT_FALSE(std::filesystem::exists(std::string(pattern) + "/x"));
    std::filesystem::remove_all(pattern);
}

TEST(Launch, AProgramThatCannotStartIsReported)
{
    // argv holds only its null terminator, so the failure can come only from the program path.
    const char* args[] = {nullptr};
    EXPECT_FALSE(xLaunchDetached("/nonexistent/quor-no-such-program", args));
    EXPECT_FALSE(xLaunchDetached("quor-no-such-program-in-path", args));
    EXPECT_FALSE(xLaunchDetached("", args));
}

TEST(Launch, BrowserCommandComesFromBrowserVariableOrXdgOpen)
{
    Recorder r;
    // Replaces the real launcher with Record, so no browser starts and each request can be
    // inspected.
    xSetLauncher(&Record, &r);
    const char* url = "http://localhost/x?a=1&b=2";
    struct Case
    {
        const char* browser;
        std::string program;
        std::vector<std::string> argv;
    } cases[] = {
        {nullptr, "xdg-open", {"xdg-open", url}},
        {"", "xdg-open", {"xdg-open", url}},
        {"firefox", "firefox", {"firefox", url}},
        {"mybrowser --new-window %s --x", "mybrowser", {"mybrowser", "--new-window", url, "--x"}},
        {"first:second", "first", {"first", url}},
    };
    for (const Case& c : cases)
    {
        // The variable is set for this iteration only and restored when env goes out of scope.
        EnvVar env("BROWSER", c.browser);
        ASSERT_TRUE(xOpenBrowser(url));
        EXPECT_EQ(r.program, c.program);
        EXPECT_EQ(r.argv, c.argv);
    }
    // A launcher failure is passed on as false.
    r.result = false;
    EXPECT_FALSE(xOpenBrowser(url));
    r.calls = 0;
    // An empty URL fails before any launch, so the call count stays at zero.
    EXPECT_FALSE(xOpenBrowser(""));
    EXPECT_EQ(r.calls, 0);
    xSetLauncher(nullptr, nullptr);
}
