// Keyword/value parsing of server answers, typed access and the writer's round trip.
#include "XPlat/X/KeyValuePairs.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A Pair holds one parsed entry; its defaulted == lets whole vectors be compared, and PrintTo
// shows it as key=value followed by # for a number or $ for a string.
struct Pair
{
    std::string key;
    std::string value;
    bool number;
    bool operator==(const Pair&) const = default;
};

// Entries are listed in Key(i) order, each value read back as text together with its number flag.
std::vector<Pair> PairsOf(const KeyValuePairs& kv)
{
    std::vector<Pair> out;
    for (size_t i = 0; i < kv.Count(); ++i)
    {
        const char* key = kv.Key(i);
        out.push_back({key, kv.GetString(key), kv.IsNumber(key)});
    }
    return out;
}

void PrintTo(const Pair& p, std::ostream* os) { *os << p.key << "=" << p.value << (p.number ? "#" : "$"); }
} // namespace

TEST(KeyValuePairs, ParsesServerAnswersAndQuotedValues)
{
    struct Case
    {
        const char* text;
        std::vector<Pair> pairs;
    } cases[] = {
        {"Result=0&PlayerNameOriginal=bob&PlayerId=9991234&SessionId=9995678",
         {{"Result", "0", true},
          {"PlayerNameOriginal", "bob", false},
          {"PlayerId", "9991234", true},
          {"SessionId", "9995678", true}}},
        {"Result=0&Detail=\"two words\"", {{"Result", "0", true}, {"Detail", "two words", false}}},
        {"Name=2cool&Age=+007&Low=-0&Neg=-12",
         {{"Name", "2cool", false}, {"Age", "7", true}, {"Low", "0", true}, {"Neg", "-12", true}}},
        {"PlayerName= big bob &X=1", {{"PlayerName", "big bob", false}, {"X", "1", true}}},
        {"a = 1;  b = \"x;y\";  ", {{"a", "1", true}, {"b", "x;y", false}}},
        {"Empty=&Next=3", {{"Empty", "", false}, {"Next", "3", true}}},
        {"Result=0&", {{"Result", "0", true}}},
        {"Detail=\"abc", {{"Detail", "abc", false}}},
        {"Huge=123456789012345678901234567890", {{"Huge", "123456789012345678901234567890", true}}},
        {"Key=1&Key=two", {{"Key", "two", false}}},
    };
    for (const Case& c : cases)
    {
        KeyValuePairs kv;
        EXPECT_TRUE(kv.Parse(c.text)) << c.text;
        EXPECT_EQ(PairsOf(kv), c.pairs) << c.text;
    }
}

TEST(KeyValuePairs, AnswerShapesOfTheAccountFormsKeepEveryPair)
{
    const std::vector<Pair> logon = {{"Result", "0", true},
                                     {"PlayerNameOriginal", "Big Bob", false},
                                     {"PlayerId", "1234", true},
                                     {"SessionId", "5678", true}};
    struct Case
    {
        const char* text;
        std::vector<Pair> pairs;
    } cases[] = {
        {"Result=0&PlayerId=1234\r\n", {{"Result", "0", true}, {"PlayerId", "1234", true}}},
        {"Result=0&PlayerNameOriginal=Big Bob&PlayerId=1234&SessionId=5678\r\n", logon},
        {"Result=0\r\nPlayerNameOriginal=Big Bob\r\nPlayerId=1234\r\nSessionId=5678\r\n", logon},
        {"Result=0\nPlayerNameOriginal= Big Bob \nPlayerId=1234\nSessionId=5678", logon},
        {"Result=0 PlayerId=1234 SessionId=5678",
         {{"Result", "0", true}, {"PlayerId", "1234", true}, {"SessionId", "5678", true}}},
        {"Result=13\tDetail=17\r\n", {{"Result", "13", true}, {"Detail", "17", true}}},
        {"Result = 14 ; Detail = -1", {{"Result", "14", true}, {"Detail", "-1", true}}},
        {"Result=0&PlayerNameOriginal=2Fast&PlayerId=77",
         {{"Result", "0", true}, {"PlayerNameOriginal", "2Fast", false}, {"PlayerId", "77", true}}},
        {"Result=0\r\nPlayerNameOriginal=2Fast 4U\r\nPlayerId=77\r\n",
         {{"Result", "0", true}, {"PlayerNameOriginal", "2Fast 4U", false}, {"PlayerId", "77", true}}},
        {"PlayerId=12-34&Result=+", {{"PlayerId", "12-34", false}, {"Result", "+", false}}},
    };
    for (const Case& c : cases)
    {
        KeyValuePairs kv;
        EXPECT_TRUE(kv.Parse(c.text)) << c.text;
        EXPECT_EQ(PairsOf(kv), c.pairs) << c.text;
    }
}

TEST(KeyValuePairs, KeyWithoutValueAtTheEndIsReported)
{
    // A key with no value at the end makes Parse fail with a trace message. Pairs before it are
    // kept, so Result is found only in the text that has "=0".
    for (const char* text : {"Result", "Result=", "Result=0&Detail = "})
    {
        TraceCapture trace;
        KeyValuePairs kv;
        EXPECT_FALSE(kv.Parse(text)) << text;
        EXPECT_TRUE(trace.Contains("Keyword/Value Error: No value was found.")) << text;
        EXPECT_EQ(kv.Find("Result") >= 0, std::string(text).find("=0") != std::string::npos) << text;
    }
}

TEST(KeyValuePairs, TypedAccessAndReplacement)
{
    KeyValuePairs kv;
    // GetInt returns the given default for a missing key and GetString returns an empty string.
    // Find matches keys exactly and gives -1 when nothing matches.
    kv.SetString("Name", "bob");
    kv.SetNumber("Id", 42);
    EXPECT_TRUE(kv.IsString("Name"));
    EXPECT_FALSE(kv.IsNumber("Name"));
    EXPECT_EQ(kv.GetInt("Id", -1), 42);
    EXPECT_EQ(kv.GetInt("Missing", -1), -1);
    EXPECT_STREQ(kv.GetString("Missing"), "");
    EXPECT_FALSE(kv.IsString("Missing"));
    EXPECT_EQ(kv.Find("name"), -1) << "keys compare exactly";
    // Setting an existing key as a number changes its type but keeps its index.
    kv.SetNumber("Name", 7);
    EXPECT_TRUE(kv.IsNumber("Name"));
    EXPECT_EQ(kv.Find("Name"), 0) << "a replaced key keeps its place";
    EXPECT_EQ(kv.GetInt("Name", 0), 7);

    TraceCapture trace;
    long before = xAssertFailureCount();
    // With two entries, index 2 is out of range: Key returns an empty string and raises one
    // assertion.
    EXPECT_STREQ(kv.Key(2), "");
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("Invalid index sent to KeyValuePairs::Key."));
}

TEST(KeyValuePairs, WrittenTextReadsBackToTheSamePairs)
{
    KeyValuePairs kv;
    kv.Parse("Result=0&Detail=\"Bad password\"");
    kv.SetString("Digits", "123");
    kv.SetString("Spaced", " a b ");
    // Write puts "key = value;" and two spaces after each pair and quotes every string, so the
    // digit string "123" reads back as a string and " a b " keeps its spaces.
    EXPECT_EQ(kv.Write(),
              "Result = 0;  Detail = \"Bad password\";  Digits = \"123\";  Spaced = \" a b \";  ");
    KeyValuePairs back;
    EXPECT_TRUE(back.Parse(kv.Write().c_str()));
    EXPECT_EQ(PairsOf(back), PairsOf(kv));
}
