// Version numbers: text forms, the build wildcard in comparisons, invalid parts.
#include "GameClient/Config/VersionNumber.h"
#include "TraceCapture.h"
#include <gtest/gtest.h>

TEST(VersionNumber, FormatsEveryKind)
{
    struct Case
    {
        VersionNumber version;
        const char* text;
    } cases[] = {
        {VersionNumber(), "<None>"},
        {VersionNumber(-1, -1, -1, -1), "<None>"},
        {VersionNumber(1, 1, 0, 106), "1.1.0.106"},
        {VersionNumber(1, 0, 0, -1), "1.0.0"},
        {VersionNumber(1, 1, 0, -2), "1.1.0.*"},
        {VersionNumber(0, 0, 0, 0), "0.0.0.0"},
        {VersionNumber(2147483647, 2147483647, 2147483647, 2147483647),
         "2147483647.2147483647.2147483647.2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.version.Format(), c.text);
}

TEST(VersionNumber, ComparesWithTheBuildWildcard)
{
    enum Relation
    {
        Less,
        Equal,
        Greater
    };
    struct Case
    {
        VersionNumber a, b;
        Relation relation;
    } cases[] = {
        {{1, 1, 0, -2}, {1, 1, 0, 5}, Equal},
        {{1, 1, 0, -2}, {1, 1, 0, 106}, Equal},
        {{1, 1, 0, -2}, {1, 1, 0, -2}, Equal},
        {{1, 1, 0, -2}, {1, 1, 0, -1}, Less}, // the wildcard does not cover a three-part version
        {{1, 1, 0, -1}, {1, 1, 0, 106}, Less},
        {{1, 0, 0, 0}, {1, 0, 0, -1}, Greater},
        {{1, 2, 0, 0}, {1, 1, 9, 999}, Greater},
        {{1, 1, 1, -2}, {1, 1, 0, 999}, Greater},
        {{2, 0, 0, 0}, {10, 0, 0, 0}, Less},
        {{1, 1, 0, 106}, {1, 1, 0, 106}, Equal},
        {{}, {}, Equal},
        {{}, {0, 0, 0, 0}, Less},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a.Format()) + " vs " + c.b.Format());
        // Every operator is checked, and b > a and b == a confirm that the relation holds in
        // mirror form.
        EXPECT_EQ(c.a == c.b, c.relation == Equal);
        EXPECT_EQ(c.a != c.b, c.relation != Equal);
        EXPECT_EQ(c.a < c.b, c.relation == Less);
        EXPECT_EQ(c.a <= c.b, c.relation != Greater);
        EXPECT_EQ(c.a > c.b, c.relation == Greater);
        EXPECT_EQ(c.a >= c.b, c.relation != Less);
        // The same relation seen from the other side.
        EXPECT_EQ(c.b > c.a, c.relation == Less);
        EXPECT_EQ(c.b == c.a, c.relation == Equal);
    }
}

TEST(VersionNumber, InvalidPartsAreReportedAndGiveNoVersion)
{
    struct Case
    {
        int32_t parts[4];
        const char* report;
    } cases[] = {
        {{-1, 0, 0, 0}, "ERROR: Invalid version number -1.0.0.0, using <none>"},
        {{1, 2, 3, -3}, "ERROR: Invalid version number 1.2.3.-3, using <none>"},
        {{1, -1, 3, 4}, "ERROR: Invalid version number 1.-1.3.4, using <none>"},
    };
    for (const Case& c : cases)
    {
        TraceCapture trace;
        VersionNumber v(c.parts[0], c.parts[1], c.parts[2], c.parts[3]);
        EXPECT_STREQ(v.Format(), "<None>");
        EXPECT_TRUE(v.IsNone());
        EXPECT_TRUE(trace.Contains(c.report)) << c.report;
    }
    // Copying and assigning a valid wildcard version keep its value and report nothing.
    TraceCapture quiet;
    VersionNumber ok(1, 2, 3, -2);
    VersionNumber copy(ok);
    VersionNumber assigned;
    assigned = ok;
    EXPECT_STREQ(copy.Format(), "1.2.3.*");
    EXPECT_STREQ(assigned.Format(), "1.2.3.*");
    EXPECT_TRUE(quiet.Lines().empty());
}
