// The local date and time as seven 16-bit fields (the chat log's banner uses them).
#pragma once
#include <cstdint>

struct xDateTime
{
    uint16_t second;
    uint16_t minute;
    uint16_t hour;
    uint16_t day;       // of the month, 1-31
    uint16_t month;     // 1-12
    uint16_t year;      // four digits
    uint16_t dayOfWeek; // 1 = Sunday ... 7 = Saturday
};

void xGetLocalDateTime(xDateTime& now);
