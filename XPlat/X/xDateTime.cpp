// Local date and time from the C library's calendar time.
#include "XPlat/X/xDateTime.h"
#include <ctime>

void xGetLocalDateTime(xDateTime& now)
{
    std::time_t t = std::time(nullptr);
    const std::tm* tm = std::localtime(&t); // one thread: the shared result is not a problem
    if (!tm)
    {
        now = xDateTime{0, 0, 0, 1, 1, 1970, 5};
        return;
    }
    now.second = static_cast<uint16_t>(tm->tm_sec);
    now.minute = static_cast<uint16_t>(tm->tm_min);
    now.hour = static_cast<uint16_t>(tm->tm_hour);
    now.day = static_cast<uint16_t>(tm->tm_mday);
    now.month = static_cast<uint16_t>(tm->tm_mon + 1);
    now.year = static_cast<uint16_t>(tm->tm_year + 1900);
    now.dayOfWeek = static_cast<uint16_t>(tm->tm_wday + 1);
}
