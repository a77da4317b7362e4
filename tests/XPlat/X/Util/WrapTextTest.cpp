// Message boxes wrap their text at sixty characters: the messages as the final report shows them, a name
// longer than a line, line breaks and blanks.
#include "XPlat/X/xWrapText.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Splits on any whitespace, so comparing the words of the wrapped lines with the words of the text
// checks that no word was lost, added or reordered, wherever the breaks fell.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}
} // namespace

TEST(WrapText, MessagesBecomeLinesOfAtMostSixtyCharactersCutBetweenWords)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // In the first case the first line is 59 characters long; adding " server" would make it 66,
    // so the break comes before that word. A word longer than 60 characters starts its own line
    // and is cut at 60, continuing on the next line. Empty text gives one empty line, not zero
    // lines.
    const Case cases[] = {
        {"error 30",
         "Quorumatic cannot communicate with the Dispatch server. The server may be unavailable. Make sure "
         "you "
         "are connected to the Internet, and try running Quorumatic again later.",
         {"Quorumatic cannot communicate with the Dispatch server. The",
          "server may be unavailable. Make sure you are connected to",
          "the Internet, and try running Quorumatic again later."}},
        {"two blanks after a full stop stay inside a line",
         "Cannot read the file: Quor.ini.  Try restarting or reinstalling Quorumatic.",
         {"Cannot read the file: Quor.ini.  Try restarting or", "reinstalling Quorumatic."}},
        {"a name longer than a line is cut inside",
         "A required file -/home/player/.local/share/quorumatic/content/QuorGame0001Resources.srf - is "
         "missing.",
         {"A required file", "-/home/player/.local/share/quorumatic/content/QuorGame0001Re",
          "sources.srf - is missing."}},
        {"line breaks end lines, an empty one stays",
         "Assertion Failed!\nat line 12 in xSrf.cpp\n\nContinue anyway?",
         {"Assertion Failed!", "at line 12 in xSrf.cpp", "", "Continue anyway?"}},
        {"short text", "User break.", {"User break."}},
        {"empty text", "", {""}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> lines = xWrapText(c.text, 60);
        EXPECT_EQ(lines, c.lines) << c.name;
        std::string joined;
        for (const std::string& line : lines)
        {
            EXPECT_LE(line.size(), 60u) << c.name << ": " << line;
            // Lines are joined with a space so that the last word of one line and the first word
            // of the next stay separate words.
            joined += line + " ";
        }
        // The cut-inside case is left out of the word check, because cutting a word there turns it
        // into two words.
        if (std::string(c.name).find("cut inside") == std::string::npos)
        {
            EXPECT_EQ(Words(joined), Words(c.text)) << c.name << ": the words, in order";
        }
    }
}
