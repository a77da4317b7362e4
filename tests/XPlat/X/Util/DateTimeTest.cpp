// Local date and time fields.
#include "XPlat/X/xDateTime.h"
#include <ctime>
#include <gtest/gtest.h>

TEST(DateTime, FieldsAreInTheirRangesAndMatchTheCalendar)
{
    // The local calendar is read first; month and day of week are 1-based in xDateTime, so they
    // are compared with tm_mon + 1 and tm_wday + 1.
    std::time_t before = std::time(nullptr);
    xDateTime now;
    xGetLocalDateTime(now);
    std::tm tm = *std::localtime(&before);
    // Seconds may reach 60 because a leap second is allowed.
    EXPECT_LE(now.second, 60);
    EXPECT_LE(now.minute, 59);
    EXPECT_LE(now.hour, 23);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_EQ(now.month, tm.tm_mon + 1);
    EXPECT_EQ(now.year, tm.tm_year + 1900);
    EXPECT_EQ(now.dayOfWeek, tm.tm_wday + 1);
    EXPECT_GE(now.year, 2000);
}
