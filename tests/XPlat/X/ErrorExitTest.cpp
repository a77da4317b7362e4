// Error exit: nesting, resume-with-code, trace lines, detail text.
#include "TraceCapture.h"
#include "XPlat/X/xExcept.h"
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

TEST(ErrorExit, NestedRegionsResumeInnermostWithCodeAndRestoreOuter)
{
    TraceCapture trace;
    int16_t inner = 0;
    // The inner region returns 12 and the outer block carries on. The second xThrow then leaves
    // the outer block, so its region returns 5.
    int16_t outer = xProtected([&] {
        inner = xProtected([] { xThrow(12); });
        // A depth of 1 shows that the inner region was popped when it returned.
        EXPECT_EQ(xProtectedDepth(), 1);
        xThrow(5);
        ADD_FAILURE() << "xThrow with a region must not return";
    });
    EXPECT_EQ(inner, 12);
    EXPECT_EQ(outer, 5);
    EXPECT_EQ(xProtectedDepth(), 0);
    EXPECT_TRUE(trace.Contains("exception 12 thrown at line"));
    EXPECT_TRUE(trace.Contains("exception 12 caught at line"));
    EXPECT_TRUE(trace.Contains("exception 5 caught at line"));
}

TEST(ErrorExit, RequestsAreNotReportedAsCaughtAndZeroIsQuiet)
{
    TraceCapture trace;
    // The test expects -998 to come back from the region as its code without any "caught" line in
    // the trace.
    EXPECT_EQ(xProtected([] { xThrow(-998); }), -998);
    EXPECT_FALSE(trace.Contains("caught"));
    EXPECT_EQ(xProtected([] {}), 0);
    // Without a region the code is only stored.
    xThrow(17);
    EXPECT_EQ(xGetErrorCode(), 17);
    xSetErrorCode(0);
}

TEST(ErrorExit, TraceFlagIsRestoredWhenARegionLeaves)
{
    TraceCapture trace;
    // Turning the trace flag off inside a region lasts only until the region is left. With it off,
    // the throw of 3 writes no "thrown" line.
    xProtected([] {
        xSetExceptionTrace(0);
        xThrow(3);
    });
    EXPECT_EQ(xGetExceptionTrace(), 1);
    EXPECT_FALSE(trace.Contains("exception 3 thrown"));
}

TEST(ErrorExit, DetailTextKeepsAtMost250Characters)
{
    // Of 400 characters, 250 are kept, and the stored detail is wrapped as " (…)". A null detail
    // gives an empty string.
    std::string longText(400, 'x');
    xSetExceptionDetail(longText.c_str());
    EXPECT_EQ(std::string(xGetExceptionDetail()), " (" + std::string(250, 'x') + ")");
    xSetExceptionDetail("Srf\\Chat.srf");
    EXPECT_STREQ(xGetExceptionDetail(), " (Srf\\Chat.srf)");
    xSetExceptionDetail(nullptr);
    EXPECT_STREQ(xGetExceptionDetail(), "");
}

TEST(ErrorExit, OtherCppExceptionsBecomeCodesWithATraceLine)
{
    // Memory errors, bad_array_new_length included, become code 1; any other exception, even a
    // thrown int, becomes 7. For out_of_range, only the line's prefix is checked, because the
    // library writes the message.
    struct Case
    {
        const char* name;
        void (*raise)();
        int16_t code;
        const char* line;
    } cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, 1, "ERROR: Out of memory (std::bad_alloc)."},
        {"bad_array_new_length", [] { throw std::bad_array_new_length(); }, 1,
         "ERROR: Out of memory (std::bad_alloc)."},
        {"runtime_error", [] { throw std::runtime_error("disk on fire"); }, 7,
         "ERROR: Unexpected C++ exception: disk on fire"},
        {"out_of_range", [] { (void)std::vector<int>().at(3); }, 7, "ERROR: Unexpected C++ exception: "},
        {"not an exception", [] { throw 42; }, 7, "ERROR: Unexpected C++ exception of an unknown type."},
    };
    for (const Case& c : cases)
    {
        TraceCapture trace;
        xSetErrorCode(0);
        // The inner region turns the exception into its code. The outer region finishes normally
        // and returns 0, while the stored error code keeps the inner one.
        int16_t outer = xProtected([&] { EXPECT_EQ(xProtected(c.raise), c.code) << c.name; });
        EXPECT_EQ(outer, 0) << c.name << ": only the innermost region sees it";
        EXPECT_EQ(xGetErrorCode(), c.code) << c.name;
        EXPECT_TRUE(trace.Contains(c.line)) << c.name;
        EXPECT_TRUE(trace.Contains("exception " + std::to_string(c.code) + " caught at line")) << c.name;
        EXPECT_EQ(xProtectedDepth(), 0);
    }
    xSetErrorCode(0);
}
