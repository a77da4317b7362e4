// The start-up progress window: formatting of bytes and times, the byte display with its text refresh,
// the time estimate on the framework clock, and Cancel, close and destroy reaching the owner.
#include "GameClient/Progress/ProgressDialog.h"
#include "FakeClock.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xDialog.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xModule.h"
#include <clocale>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Notice types passed to Notify, in call order. SetUp clears the list so each test starts empty.
std::vector<int> sNotices;
// The owner callback given to ProgressCreate; every notice is expected to carry 0 as its second
// argument.
void Notify(int type, int zero, void*)
{
    EXPECT_EQ(zero, 0);
    sNotices.push_back(type);
}

// Reads a dialog item's text through a 128-byte buffer.
std::string Item(int id)
{
    char text[128];
    ProgressGetDialog()->GetItemText(id, text, sizeof text);
    return text;
}

// ProgressGetBar fills two out-pointers, position and range; the tests pass nullptr for whichever
// one they do not want.
int Bar()
{
    int position = 0;
    ProgressGetBar(&position, nullptr);
    return position;
}

class Progress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sNotices.clear();
        // ProgressCreate must return nonzero for any test to run.
        ASSERT_NE(ProgressCreate(1, &Notify, nullptr), 0u);
    }
    void TearDown() override
    {
        // The cancel test destroys the window itself, so TearDown destroys it only if it still
        // exists.
        if (ProgressGetDialog())
            ProgressDestroy();
    }
    FakeClock m_clock;
};
} // namespace

TEST(ProgressFormat, BytesAndTimes)
{
    struct BytesCase
    {
        int32_t bytes;
        const char* text;
    };
    // Below 1000 the count is printed plainly. K and M values show two decimals below 10, one
    // below 100 and none above that. 9999 shows as 10.00K, so the precision is chosen before
    // rounding. 999999 stays at 1000K rather than switching to M.
    const BytesCase bytes[] = {
        {0, "0"},         {999, "999"},      {1000, "1.00K"},    {9999, "10.00K"},    {10000, "10.0K"},
        {142000, "142K"}, {999999, "1000K"}, {1500000, "1.50M"}, {12345678, "12.3M"}, {2147483647, "2147M"}};
    for (const BytesCase& c : bytes)
    {
        char text[16];
        FormatBytes(text, sizeof text, c.bytes);
        EXPECT_STREQ(text, c.text) << c.bytes;
    }
    struct TimeCase
    {
        int32_t seconds;
        const char* text;
    };
    // Singular forms are used only for exactly 1. The rows fit rounding to whole minutes first,
    // then to whole hours: 5370 s is 89.5 min, which rounds to 90 min = 1.5 h, then to 2 hours;
    // 5369 s gives 89 min and 1 hour; 3570 s rounds to 60 min = 1 hour.
    const TimeCase times[] = {
        {0, "0 seconds"}, {1, "1 second"},   {59, "59 seconds"},          {60, "1 minute"},
        {89, "1 minute"}, {90, "2 minutes"}, {3569, "59 minutes"},        {3570, "1 hour"},
        {5369, "1 hour"}, {5370, "2 hours"}, {2147483647, "596523 hours"}};
    for (const TimeCase& c : times)
    {
        char text[16];
        FormatTime(text, sizeof text, c.seconds);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
    // A short buffer is reported and the text stays bounded.
    long reports = xAssertFailureCount();
    // Four bytes cannot hold "1.50M" plus a terminator, so the last byte must still end the text,
    // and an assertion failure is counted.
    char small[4] = {'x', 'x', 'x', 'x'};
    FormatBytes(small, sizeof small, 1500000);
    EXPECT_EQ(small[3], '\0');
    EXPECT_GT(xAssertFailureCount(), reports);
    // The decimal point never depends on the locale the program runs in.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(Progress, CreationClearsTheSampleTexts)
{
    // A newly created window shows none of its five item texts.
    for (int id : {eProgressTitle, eProgressStatus, eProgressRemaining, eProgressRate, eProgressBytes})
        EXPECT_EQ(Item(id), "") << id;
    ProgressSetTitle("Contacting Dispatch Server");
    ProgressSetStatus("Downloading dispatch information...");
    EXPECT_EQ(Item(eProgressTitle), "Contacting Dispatch Server");
    EXPECT_EQ(Item(eProgressStatus), "Downloading dispatch information...");
}

TEST_F(Progress, BytesRefreshTheBarEachTimeAndTheTextsOncePerSecond)
{
    // A total of 142000 shows as 142K, with 0 bytes received.
    ProgressStartBytes(142000);
    EXPECT_EQ(Item(eProgressBytes), "0 of 142K bytes received");
    m_clock.Advance(10);
    // 1000 of 142000 bytes is under 1%, so the bar stays at 0. The texts refresh on this first
    // addition: 100K bytes/sec, and "1 second" for the bytes still to come.
    ProgressAddBytes(1000);
    EXPECT_EQ(Bar(), 0);
    EXPECT_EQ(Item(eProgressRate), "100K bytes/sec.");
    EXPECT_EQ(Item(eProgressBytes), "1.00K of 142K bytes received");
    EXPECT_EQ(Item(eProgressRemaining), "1 second remaining");
    m_clock.Advance(500);
    // 71000 of 142000 moves the bar to 50. Only 500 ms have passed since the texts last changed,
    // so they keep their old values.
    ProgressAddBytes(70000);
    EXPECT_EQ(Bar(), 50);
    EXPECT_EQ(Item(eProgressBytes), "1.00K of 142K bytes received"); // texts wait for the second
    m_clock.Advance(500);
    // A full second after the last text refresh, all 142000 bytes are in, so the bar and all the
    // texts update.
    ProgressAddBytes(71000);
    EXPECT_EQ(Bar(), 100);
    EXPECT_EQ(Item(eProgressBytes), "142K of 142K bytes received");
    EXPECT_EQ(Item(eProgressRate), "142K bytes/sec.");
    // Nothing left to come: the remaining time keeps its last value.
    EXPECT_EQ(Item(eProgressRemaining), "1 second remaining");
    // Done replaces the remaining-time text.
    ProgressDone();
    EXPECT_EQ(Item(eProgressRemaining), "Done");
}

TEST_F(Progress, ZeroTotalShowsFullAtTheFirstAddition)
{
    // A zero total does not leave the bar empty: the first addition shows it full.
    ProgressStartBytes(0);
    ProgressAddBytes(5);
    EXPECT_EQ(Bar(), 100);
}

TEST_F(Progress, LargeCountsStayWithinTheirTexts)
{
    ProgressStartBytes(2147483647);
    m_clock.Advance(1);
    // The two additions together exceed what an int32 holds. The bar stays at 100, and the rate
    // text stops at 2147M.
    ProgressAddBytes(2147483647);
    EXPECT_EQ(Bar(), 100);
    EXPECT_EQ(Item(eProgressRate), "2147M bytes/sec.");
    ProgressAddBytes(2147483647);
    EXPECT_EQ(Bar(), 100);
}

TEST_F(Progress, TimeEstimateTicksOnTheFrameworkClockAndBytesDoNotStopIt)
{
    // A 3-second estimate sets the bar's range to 3. xPollRun(0) lets a due timer fire, and each
    // simulated second moves the bar by one.
    ProgressStartTimeEstimate(3);
    int range = 0;
    ProgressGetBar(nullptr, &range);
    EXPECT_EQ(range, 3);
    m_clock.Advance(1000);
    xPollRun(0);
    EXPECT_EQ(Bar(), 1);
    // Starting a byte count neither stops the estimate's timer nor replaces its range of 3.
    ProgressStartBytes(100);
    m_clock.Advance(1000);
    xPollRun(0);
    EXPECT_EQ(Bar(), 2); // the estimate's timer still runs
    m_clock.Advance(1000);
    xPollRun(0);
    ProgressGetBar(nullptr, &range);
    EXPECT_EQ(Bar(), 3);
    EXPECT_EQ(range, 3);
    m_clock.Advance(5000);
    // The bar holds at the range and does not go past 3.
    xPollRun(0);
    EXPECT_EQ(Bar(), 3);
}

TEST_F(Progress, CancelAndCloseTellTheOwnerAndDestroyEndsTheWindow)
{
    ProgressDisableCancel();
    // While Cancel is disabled, pressing it sends no notice.
    ProgressGetDialog()->Press(eProgressCancel);
    EXPECT_TRUE(sNotices.empty());
    ProgressEnableCancel();
    ProgressGetDialog()->Press(eProgressCancel);
    // The window's close button gives the same cancel notice as the Cancel button.
    ProgressGetDialog()->Press(xIDCANCEL);
    EXPECT_EQ(sNotices, (std::vector<int>{eProgressNotifyCancel, eProgressNotifyCancel}));
    EXPECT_NE(ProgressGetDialog(), nullptr); // the owner decides
    ProgressDestroy();
    EXPECT_EQ(sNotices.back(), eProgressNotifyDestroyed);
    EXPECT_EQ(ProgressGetDialog(), nullptr);
    // Calls on a closed window do nothing.
    ProgressSetTitle("late");
    ProgressAddBytes(10);
    // A second destroy sends no further notice, so only the two cancels and one destroyed notice
    // are recorded.
    ProgressDestroy();
    EXPECT_EQ(sNotices.size(), 3u);
}
