// Line tokenizer: spaces, quotes, rest of line and the limits.
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xToken.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Collects tokens 0 to count()-1 as strings, so that a whole split can be compared with one
// EXPECT_EQ.
std::vector<std::string> Tokens(const xToken& t)
{
    std::vector<std::string> out;
    for (uint16_t i = 0; i < t.count(); ++i)
        out.push_back(t.token(i));
    return out;
}

// Passes the string's own length, so the tokenizer is given exactly the characters of line.
xToken Make(const std::string& line) { return xToken(line.c_str(), line.size()); }
} // namespace

TEST(Token, SplitsOnSpacesAndGroupsQuotes)
{
    // In "\"x\"y z" the characters after a closing quote, up to the next space, are dropped,
    // giving x and z. A tab is not a separator, an unterminated quote runs to the end of the line,
    // and "" gives one empty token.
    struct Case
    {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"PRIVMSG #room :hello there", {"PRIVMSG", "#room", ":hello", "there"}},
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"\"x\"y z", {"x", "z"}},
        {"  lead  and   trail  ", {"lead", "and", "trail"}},
        {"tab\tis text", {"tab\tis", "text"}},
        {"say \"unterminated quote", {"say", "unterminated quote"}},
        {"\"\" empty", {"", "empty"}},
        {"", {}},
        {"     ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(Make(c.line)), c.tokens) << c.line;
}

TEST(Token, RestKeepsSeparatorsAndQuotesFromTheTokenOn)
{
    xToken t = Make("PRIVMSG #room :hello there");
    // rest(i) is the original line from the start of token i, with its separators kept; an index
    // equal to count() gives "".
    EXPECT_STREQ(t.rest(2), ":hello there");
    EXPECT_STREQ(t.rest(0), "PRIVMSG #room :hello there");
    EXPECT_STREQ(t.rest(4), "");
    EXPECT_STREQ(t.token(4), "");
    xToken q = Make("cmd \"two words\" tail");
    // For a quoted token, rest starts just after the opening quote, so the closing quote stays in
    // the result.
    EXPECT_STREQ(q.rest(1), "two words\" tail");
}

TEST(Token, CopiesAreCutAndAlwaysTerminated)
{
    xToken t = Make("alpha beta");
    char small[4];
    std::memset(small, 'z', sizeof small);
    // A 4-byte buffer takes 3 characters plus the terminator, and the return value is the number
    // of characters copied.
    EXPECT_EQ(t.copyToken(0, small, sizeof small), 3u);
    EXPECT_STREQ(small, "alp");
    char big[32];
    EXPECT_EQ(t.copyRest(1, big, sizeof big), 4u);
    EXPECT_STREQ(big, "beta");
    // An index past the last token copies no characters but still leaves an empty, terminated
    // string.
    EXPECT_EQ(t.copyToken(9, big, sizeof big), 0u);
    EXPECT_STREQ(big, "");
    EXPECT_EQ(t.copyToken(0, big, 0), 0u);
}

TEST(Token, KeepsAtMost256TokensAndRestStillReachesTheEnd)
{
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += "a ";
    // 300 "a " pairs make 600 characters; cutting them to 512 leaves exactly 256 pairs, so token
    // 255 starts at offset 510 and rest(255) equals line.substr(510).
    line.resize(512);
    xToken t = Make(line);
    EXPECT_EQ(t.count(), 256);
    EXPECT_STREQ(t.token(255), "a");
    EXPECT_EQ(std::string(t.rest(255)), line.substr(510));
    long before = xAssertFailureCount();
    // Reads past the 256 kept tokens return "", and each one counts one assertion failure.
    EXPECT_STREQ(t.token(256), "");
    EXPECT_STREQ(t.rest(300), "");
    EXPECT_EQ(xAssertFailureCount(), before + 2);
}

TEST(Token, TakesA512CharacterLineAndRefusesALongerOne)
{
    TraceCapture trace;
    std::string full(511, 'x');
    // "y " plus 510 x's is exactly 512 characters, the longest line accepted, and it splits into
    // two tokens.
    full = "y " + full.substr(0, 510);
    ASSERT_EQ(full.size(), 512u);
    xToken ok = Make(full);
    EXPECT_EQ(ok.count(), 2);
    EXPECT_EQ(std::string(ok.token(1)).size(), 510u);

    std::string tooLong(513, 'x');
    long before = xAssertFailureCount();
    // A line one character over 512 is refused as a whole, with one assertion failure and no
    // tokens, rather than being split after truncation.
    xToken refused = Make(tooLong);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("usMaxLen <= MAX_STRING_LENGTH is NOT TRUE"));
    EXPECT_EQ(refused.count(), 0);
    EXPECT_STREQ(refused.token(0), "");
}

TEST(Token, LengthLongerThanTheTextStopsAtItsEnd)
{
    const char text[] = "short line";
    // The length is only an upper bound, because tokenizing stops at the NUL ending text, so 400
    // behaves like 10. With a length of 5 only "short" is seen.
    xToken t(text, 400);
    EXPECT_EQ(t.count(), 2);
    EXPECT_STREQ(t.rest(0), "short line");
    xToken part(text, 5);
    EXPECT_EQ(part.count(), 1);
    EXPECT_STREQ(part.token(0), "short");
}
