// The final report: code mapping, message text with the detail in place of %s, title, unknown codes.
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xRun.h"
#include "XPlat/X/xStringList.h"
#include <gtest/gtest.h>
#include <string>

TEST(FinalReport, CodesMapOntoMessages)
{
    struct Case
    {
        // The cases show codes with a message number of their own being replaced. Codes with no
        // mapping are returned unchanged: 9, 24, 12012 and 30013.
        int16_t code;
        int16_t message;
    } cases[] = {{12001, 1}, {12002, 7},  {12003, 3},  {12004, 4},  {12005, 5},  {12006, 3}, {12007, 7},
                 {12011, 7}, {15000, 19}, {15008, 19}, {30000, 19}, {30005, 19}, {30012, 19}, {30013, 30013},
                 {9, 9},     {24, 24},    {12012, 12012}};
    for (const Case& c : cases)
        EXPECT_EQ(xMapErrorCode(c.code), c.message) << c.code;
}

TEST(FinalReport, DetailTextTakesThePlaceOfPercentS)
{
    char text[1024], title[300];
    xSetExceptionDetail("Srf\\ChatBox.srf");
    // Code 12006 maps to message 3. The title names 3, not 12006, and the stored detail,
    // parentheses included, stands where %s is.
    xComposeFinalReport(xMapErrorCode(12006), text, sizeof text, title, sizeof title);
    EXPECT_EQ(std::string(text), "A required file - (Srf\\ChatBox.srf) - is missing or damaged.  Try restarting "
                                 "Windows or reinstalling Quorumatic.");
    EXPECT_STREQ(title, "Quorumatic - Error 3");
    xSetExceptionDetail(nullptr);
    xComposeFinalReport(9, text, sizeof text, title, sizeof title);
    EXPECT_STREQ(title, "Quorumatic - Error 9");
    // rfind with position 0 can only match at the start, so this checks what message 9 begins
    // with.
    EXPECT_EQ(std::string(text).rfind("You need to set your video display to at least 640x480", 0), 0u);
}

TEST(FinalReport, DetailWithFormatCharactersIsOnlyAnArgument)
{
    char text[1024], title[300];
    // The % signs in the detail come out literally, so the detail is never read as a format.
    xSetExceptionDetail("%s%n%x");
    xComposeFinalReport(4, text, sizeof text, title, sizeof title);
    EXPECT_NE(std::string(text).find("(%s%n%x)"), std::string::npos);
    xSetExceptionDetail(nullptr);
}

TEST(FinalReport, CodeWithoutMessageIsUnknownException)
{
    char text[1024], title[300];
    // A code with no message text gives this fixed line, and the title still names the code.
    xComposeFinalReport(99, text, sizeof text, title, sizeof title);
    EXPECT_STREQ(text, "Unknown exception.");
    EXPECT_STREQ(title, "Quorumatic - Error 99");
}

TEST(StringLists, ReadByOneBasedIndexAndCutToTheBuffer)
{
    char buffer[64];
    // Indexes start at 1, and the return value is the length copied; "Quor SemiBold" has 13
    // characters. An index past the list, or an unknown list, gives 0 and an empty buffer.
    EXPECT_EQ(xStringListRead(cFontNameList, 5, buffer, sizeof buffer), 13u);
    EXPECT_STREQ(buffer, "Quor SemiBold");
    EXPECT_EQ(xStringListRead(cFontNameList, 6, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    // With a 5-byte buffer, 4 characters and the terminator fit.
    EXPECT_EQ(xStringListRead(cProductNameList, 1, buffer, 5), 4u);
    EXPECT_STREQ(buffer, "Quor");
    EXPECT_EQ(xStringListCount(cMessageTableList), 31);
    EXPECT_EQ(xStringListRead(4242, 1, buffer, sizeof buffer), 0u);
    // Entries are kept to 254 characters at most.
    char big[512];
    EXPECT_LE(xStringListRead(cMessageTableList, 1, big, sizeof big), 254u);
}
