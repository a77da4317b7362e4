// What a failed check shows: the box and the trace name the source file from the repository's folder on
// and the program by its name alone, never a folder of the machine it was built on.
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <gtest/gtest.h>
#include <string>

TEST(AssertReport, TheBoxAndTheTraceNameNoFolderOfTheBuildMachine)
{
    const std::string thisFile = __FILE__;
    const std::string name = "tests/XPlat/X/AssertReportTest.cpp";
    ASSERT_EQ(thisFile.substr(thisFile.size() - name.size()), name);
    const std::string root = thisFile.substr(0, thisFile.size() - name.size());
    TraceCapture trace;
    const int one = 1;
    xAssert(one == 2);
    std::string box;
    for (const std::string& line : trace.Texts())
        if (line.find("Message box") != std::string::npos)
            box = line;
    ASSERT_FALSE(box.empty());
    EXPECT_NE(box.find("at line "), std::string::npos) << box;
    EXPECT_NE(box.find(" in " + name), std::string::npos) << box;
    EXPECT_EQ(box.find("\"Assertion Failed in /"), std::string::npos) << box;
    for (const std::string& line : trace.Texts())
        EXPECT_EQ(line.find(root), std::string::npos) << line;
}
