// Trace lines: time prefix, filters, the window switch, over-long lines and assertion texts.
#include "FakeClock.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"
#include <gtest/gtest.h>
#include <string>

TEST(Trace, PrefixIsElapsedSecondsAndMillisecondsSinceTheFirstLine)
{
    // The clock starts at 5000 but the first line reads 0.000, so the prefix counts from
    // xTraceResetStart and not from the clock's zero.
    FakeClock clock(5000);
    TraceCapture trace;
    xTraceResetStart();
    xTrace("first");
    clock.Advance(2500);
    xTrace("text");
    // 2,500 + 120,000 ms gives 122.500; the prefix is right-aligned to seven characters, so
    // shorter times gain leading spaces.
    clock.Advance(120000);
    xTrace("late %d", 7);
    ASSERT_EQ(trace.Lines().size(), 3u);
    EXPECT_EQ(trace.Lines()[0], "  0.000 first");
    EXPECT_EQ(trace.Lines()[1], "  2.500 text");
    EXPECT_EQ(trace.Lines()[2], "122.500 late 7");
}

TEST(Trace, IncludeAndExcludeFilterLines)
{
    TraceCapture trace;
    xTraceSettings& s = xTraceGetSettings();
    // With include set, only lines matching includeText are written; with exclude set, lines
    // matching excludeText are dropped; with both flags 0, the texts have no effect.
    struct Case
    {
        int include, exclude;
        const char* includeText;
        const char* excludeText;
        const char* line;
        bool written;
    } cases[] = {
        {1, 0, "IRC", "", "IRCClient: Connect.", true},
        {1, 0, "IRC", "", "UIManager: Startup.", false},
        {0, 1, "", "Memory", "Memory peak: 10", false},
        {0, 1, "", "Memory", "UIManager: Startup.", true},
        {0, 0, "IRC", "Memory", "Memory peak: 10", true},
    };
    for (const Case& c : cases)
    {
        s.include = c.include;
        s.exclude = c.exclude;
        // snprintf copies each text into the fixed-size settings array, cutting it to fit.
        std::snprintf(s.includeText, sizeof s.includeText, "%s", c.includeText);
        std::snprintf(s.excludeText, sizeof s.excludeText, "%s", c.excludeText);
        trace.Clear();
        xTrace("%s", c.line);
        EXPECT_EQ(trace.Lines().size(), c.written ? 1u : 0u) << c.line;
    }
    // The settings are shared by every test, so both filters are switched off again here.
    s.include = s.exclude = 0;
}

TEST(Trace, NothingIsWrittenWithoutTheTraceWindow)
{
    TraceCapture trace;
    xTraceSetWindowExists(false);
    xTrace("dropped");
    // The window switch is turned back on before the check so a failed expectation cannot leave it
    // off for later tests.
    xTraceSetWindowExists(true);
    EXPECT_TRUE(trace.Lines().empty());
}

TEST(Trace, OverLongLineIsCutAndReportedAfterwards)
{
    TraceCapture trace;
    long before = xAssertFailureCount();
    // A 3,000-character line is cut to 1,023 characters and written first. One assertion is then
    // counted, and its report names the size check.
    std::string longText(3000, 'a');
    xTrace("%s", longText.c_str());
    ASSERT_GE(trace.Lines().size(), 1u);
    EXPECT_EQ(trace.Texts()[0].size(), 1023u);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("count < MESSAGE_STRING_SIZE is NOT TRUE"));
}

TEST(Assertions, FailedCheckWritesItsReportAndContinues)
{
    TraceCapture trace;
    int value = 3;
    // xAssert and xVerify both report a failure and carry on; xVerify also returns the checked
    // result.
    xAssert(value == 4);
    bool ok = xVerify(value > 5);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(trace.Contains("Assertion Failed!  line"));
    EXPECT_TRUE(trace.Contains("  (value == 4 is NOT TRUE)"));
    EXPECT_TRUE(trace.Contains("(value > 5 is NOT TRUE)"));
    trace.Clear();
    // The next xReport uses this position in its header and puts its message in parentheses on a
    // second line.
    xSetReportPosition("Foo.cpp", 12);
    xReport("Object %d is odd.", 5);
    ASSERT_FALSE(trace.Lines().empty());
    EXPECT_EQ(trace.Texts()[0], "Assertion Failed!  line 12 in Foo.cpp\n  (Object 5 is odd.)");
}

TEST(Trace, SecretIsMaskedInEveryLine)
{
    TraceCapture trace;
    // The secret, quotes included, is seven characters but is replaced by eight asterisks; passing
    // nullptr ends the masking for later lines.
    xTraceSetSecret("\"pa ss\"");
    xTrace("--> Send IRC Message: \"PRIVMSG Zir :logon \"bob\" \"pa ss\" 77\"");
    xTraceSetSecret(nullptr);
    xTrace("later \"pa ss\"");
    ASSERT_EQ(trace.Texts().size(), 2u);
    EXPECT_EQ(trace.Texts()[0], "--> Send IRC Message: \"PRIVMSG Zir :logon \"bob\" ******** 77\"");
    EXPECT_EQ(trace.Texts()[1], "later \"pa ss\"");
}
