// The filter's patterns against typed lines, and what a filter resource must hold to load.
#include "GameClient/Filter/LanguageFilter.h"
#include "FilterFixture.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = FilterEncoder::Bytes;

// Writes the four bytes of value lowest first into offset to offset+3. Indexing does not grow the
// vector, so resource must already hold offset+4 bytes. For example, 13 at offset 4 gives the
// bytes 13, 0, 0, 0.
void PutLittleEndian(Bytes& resource, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        resource[offset + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The resource is taken by value, so the caller's copy (the test's good resource) stays unchanged.
// Bytes 4 to 7 are the encoded length that the load checks: good is 20 bytes, so good.size() - 7
// stores 13, as the expected trace shows.
Bytes WithLength(Bytes resource, uint32_t encodedLength)
{
    PutLittleEndian(resource, 4, encodedLength);
    return resource;
}

// An empty error is expected, so a text that fails to encode fails the test instead of silently
// giving a bad resource to the cases that use it.
Bytes Encoded(const std::string& text)
{
    std::string error;
    Bytes resource = FilterEncoder::Encode(text, &error);
    EXPECT_EQ(error, "");
    return resource;
}
} // namespace

// Matching ignores case, and words end at any character that is not a letter: "d-a-r-n" gives no
// four-letter word, while "well,DARN-it" yields DARN. A star at one end lets the word run on past
// that end only.
TEST_F(FilterFixture, PatternsCatchWordsAsTheyAreWritten)
{
    const struct
    {
        std::vector<std::string> patterns;
        const char* text;
        const char* caught;
    } cases[] = {
        {{"darn"}, "Darn it!", "Darn"},
        {{"darn"}, "darned", ""},
        {{"*darn*"}, "undarnable", "undarnable"},
        {{"darn*"}, "darned", "darned"},
        {{"darn*"}, "undarned", ""},
        {{"*darn"}, "undarn", "undarn"},
        {{"*darn"}, "darnit", ""},
        // A leading star asks only that the word end with the rest: a first, earlier "ab" does not matter.
        {{"*ab"}, "abxab", "abxab"},
        {{"*ab"}, "abx", ""},
        {{"darn"}, "d-a-r-n", ""},
        {{"darn"}, "2 + 2 = 4?!", ""},
        {{"darn"}, "well,DARN-it", "DARN"},
        {{"DaRn"}, "darn", "darn"},
        // The first word that matches any pattern is the one reported.
        {{"heck", "darn"}, "oh darn, heck", "darn"},
        // Stars alone would catch every word.
        {{"*", "**"}, "anything at all", ""},
        {{"darn"}, "", ""},
    };
    // Each case unloads before the next one loads, because a load while a list is loaded is
    // refused and keeps the old list.
    for (const auto& c : cases)
    {
        // Puts the first pattern and the text into any failure message from this pass.
        SCOPED_TRACE(std::string(c.patterns[0]) + " / " + c.text);
        ASSERT_EQ(LoadPatterns(c.patterns), 0);
        EXPECT_EQ(Caught(c.text), c.caught);
        LanguageFilter::Unload();
    }
}

TEST_F(FilterFixture, TheCaughtWordIsCutToTheBufferAndTheTextToALine)
{
    ASSERT_EQ(LoadPatterns({"darn"}), 0);
    // The 4-byte buffer holds three characters and a terminator, so the caught "DARN" comes back
    // as "DAR". CheckText returns false when it catches a word.
    char word[4] = "xyz";
    EXPECT_FALSE(LanguageFilter::CheckText("oh DARN", word, sizeof word));
    EXPECT_STREQ(word, "DAR");
    // Only the first 512 characters are read: the word there ends at the cut.
    EXPECT_EQ(Caught((std::string(507, 'a') + " darnation").c_str()), "darn");
    // Here "darn" starts at index 509, so only "dar" lies within the first 512 characters and
    // nothing matches.
    EXPECT_EQ(Caught((std::string(508, 'a') + " darn").c_str()), "");
}

TEST_F(FilterFixture, LinesEndWithOrWithoutTheirBreak)
{
    const struct
    {
        const char* what;
        std::string text;
        std::vector<std::string> patterns;
    } cases[] = {
        {"a last line without CR LF loads whole", "darn\r\nheck", {"darn", "heck"}},
        {"line feeds alone", "darn\nheck\n", {"darn", "heck"}},
        {"empty lines are skipped", "\r\n\r\ndarn\r\n\r\n", {"darn"}},
        {"a last line of one character", "darn\r\nx", {"darn", "x"}},
        {"a line of 512 characters", std::string(512, 'q') + "\r\n", {std::string(512, 'q')}},
        {"no patterns at all", "\r\n", {}},
    };
    // Each text goes through the encoder and the loader, and the loaded list must equal the
    // expected patterns in order. Empty lines give no pattern, and 512 characters is the longest
    // line that loads.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An assertion failure ends the loop before Unload, so later cases would also fail to
        // load.
        ASSERT_EQ(LoadResource(Encoded(c.text)), 0);
        ASSERT_NE(LanguageFilter::Patterns(), nullptr);
        EXPECT_EQ(*LanguageFilter::Patterns(), c.patterns);
        LanguageFilter::Unload();
    }
}

TEST_F(FilterFixture, ABadResourceRaisesThreeAndLeavesNothingLoaded)
{
    const Bytes good = Encoded("darn\r\nheck\r\n");
    const struct
    {
        const char* what;
        Bytes resource;
        const char* trace;
        bool writeFile;
    } cases[] = {
        {"N beyond the resource", WithLength(good, uint32_t(good.size() - 7)),
         "Language Filter: Bad encoded length 13 for a 20-byte resource.", true},
        {"N far beyond the resource", WithLength(good, 0x7FFFFFFF), "Bad encoded length", true},
        {"N negative", WithLength(good, 0xFFFFFFFE), "Bad encoded length", true},
        {"N = 1", Encoded("d"), "Language Filter: Bad encoded length 1 for a 9-byte resource.", true},
        {"N = 0", Encoded(""), "Bad encoded length", true},
        {"shorter than the header", Bytes{1, 2, 3}, "Bad encoded length", true},
        {"a line of 600 characters", Encoded("darn\r\n" + std::string(600, 'z') + "\r\nheck\r\n"),
         "Language Filter: Line 2 is longer than 512 characters.", true},
        {"a line of 513 characters", Encoded(std::string(513, 'z')), "Line 1 is longer", true},
        {"wrong checksum",
         [&] {
             // Changing one bit of the first byte leaves the length in bytes 4 to 7 intact, so the
             // load gets as far as the checksum and fails there.
             Bytes r = good;
             r[0] ^= 1;
             return r;
         }(),
         "Language Filter: Bad checksum. Stored: ", true},
        {"no filter file", good, "ERROR: Bad language filter resource file.", false},
    };
    // Every case must raise code 3, write its own trace and the general error line, and raise no
    // assertion. It must leave no filter loaded and no lock on text resource 1000.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TraceCapture trace;
        // The assertion count is taken before the load so that a rise can be seen afterwards.
        long reports = xAssertFailureCount();
        int16_t code = 0;
        if (c.writeFile)
            code = LoadResource(c.resource);
        else
        {
            // The old folder is destroyed before an empty one takes its place, so Load(0) finds no
            // filter file.
            m_folder.reset();
            m_folder = std::make_unique<SrfTestFolder>();
            // xProtected returns the code raised inside the call; it is 0 when nothing is raised.
            code = xProtected([] { LanguageFilter::Load(0); });
        }
        EXPECT_EQ(code, 3);
        EXPECT_TRUE(trace.Contains(c.trace)) << c.trace;
        EXPECT_TRUE(trace.Contains("ERROR: Bad language filter resource file."));
        EXPECT_EQ(xAssertFailureCount(), reports) << "a fault in the file opens no box";
        EXPECT_FALSE(LanguageFilter::IsLoaded());
        EXPECT_EQ(LanguageFilter::Check(), nullptr);
        // The lock count is checked even when the load fails, which shows that the failed load let
        // go of the resource it read.
        ResourceHandle text = m_resources->FindResource("<1000>", cResTypeText);
        ASSERT_NE(text, cResNone);
        EXPECT_EQ(m_resources->GetLockCount(text), 0) << "the file is let go";
    }
}

TEST_F(FilterFixture, AFilterFileWithoutTheTextResourceRaisesThree)
{
    SrfWriter writer;
    // The file holds a Text resource numbered 1001 only, so Load(1000) cannot find the resource it
    // asks for.
    writer.Add(xSrfMakeType("Text"), 1001, Encoded("darn\r\n"));
    m_folder->Put("Filter/Filter.srf", writer.Build());
    TraceCapture trace;
    EXPECT_EQ(xProtected([] { LanguageFilter::Load(1000); }), 3);
    EXPECT_TRUE(trace.Contains("ERROR: Bad language filter resource file."));
    EXPECT_FALSE(LanguageFilter::IsLoaded());
}

TEST_F(FilterFixture, ASecondLoadIsRefusedAndKeepsTheList)
{
    ASSERT_EQ(LoadPatterns({"darn"}), 0);
    long reports = xAssertFailureCount();
    // The second load raises nothing, so xProtected gives 0, but it fails one assertion and keeps
    // the "darn" list.
    EXPECT_EQ(xProtected([] { LanguageFilter::Load(1000); }), 0);
    EXPECT_EQ(xAssertFailureCount(), reports + 1) << "Language filter already loaded";
    EXPECT_EQ(*LanguageFilter::Patterns(), std::vector<std::string>{"darn"});
    // A second Unload on an unloaded filter leaves it unloaded.
    LanguageFilter::Unload();
    LanguageFilter::Unload();
    EXPECT_FALSE(LanguageFilter::IsLoaded());
}
