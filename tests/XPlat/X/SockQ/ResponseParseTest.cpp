// The header parse and the body accounting as functions over bytes.
#include "XPlat/X/xSockQParse.h"
#include <gtest/gtest.h>
#include <string>

TEST(ResponseParse, HeaderTable)
{
    struct Case
    {
        std::string text;
        xSockQParseResult result;
        int32_t length;
        size_t bodyBytes; // after the headers
    };
    // Headers are incomplete until the blank line; no Content-Length gives -1. Bare LF ends lines,
    // spaces around the value and any name case are allowed, and unknown headers are skipped.
    // Non-200 statuses, a wrong protocol name, and negative, hexadecimal or over-2147483647
    // lengths are bad.
    const Case cases[] = {
        {"HTTP/1.0 20", eSockQHeadersIncomplete, -1, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n", eSockQHeadersIncomplete, -1, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", eSockQHeadersDone, 3, 3},
        {"HTTP/1.0 200 OK\r\n\r\n", eSockQHeadersDone, -1, 0},
        {"HTTP/1.0 200 OK\nContent-length:  42 \n\n", eSockQHeadersDone, 42, 0},
        {"HTTP/1.0 200 OK\r\nUnknown-Name: 5\r\nCONTENT-LENGTH: 7\r\n\r\n", eSockQHeadersDone, 7, 0},
        {"HTTP/1.0 404 Not Found\r\n\r\n", eSockQHeadersBad, -1, 0},
        {"HTTP/1.0 301 Moved\r\n\r\n", eSockQHeadersBad, -1, 0},
        {"HTTX/1.0 200 OK\r\n\r\n", eSockQHeadersBad, -1, 0},
        {"HTTP 1.0 200 OK\r\n\r\n", eSockQHeadersBad, -1, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n", eSockQHeadersBad, -1, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 2147483648\r\n\r\n", eSockQHeadersBad, -1, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 2147483647\r\n\r\n", eSockQHeadersDone, 2147483647, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0x10\r\n\r\n", eSockQHeadersBad, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        xSockQHeaders h;
        EXPECT_EQ(xSockQParseHeaders(c.text.data(), c.text.size(), &h), c.result);
        if (c.result == eSockQHeadersDone)
        {
            EXPECT_EQ(h.contentLength, c.length);
            // headerLength runs through the blank line: in the third case 17 + 19 + 2 = 38 of the
            // 41 bytes, leaving 3 for the body.
            EXPECT_EQ(h.headerLength, c.text.size() - c.bodyBytes);
        }
    }
}

TEST(ResponseParse, BodyAccountingNeverHandsOverMoreThanIsDue)
{
    struct Case
    {
        int32_t length;
        int32_t received;
        size_t available;
        int32_t deliver;
        bool finished;
        bool surplus;
    };
    // Deliver is the smaller of what is still due and what is available; finished means the length
    // is reached; surplus means bytes beyond it. {10, 9, 5}: 1 due, 1 delivered, finished, 4
    // surplus. An unknown length (-1) never finishes, but delivery stops where the total would
    // pass 2147483647: 2147483600 + 47.
    const Case cases[] = {
        {10, 0, 15, 10, true, true},     {10, 0, 10, 10, true, false},
        {10, 4, 3, 3, false, false},     {10, 9, 5, 1, true, true},
        {0, 0, 0, 0, true, false},       {0, 0, 4, 0, true, true},
        {-1, 0, 100, 100, false, false}, {-1, 2147483600, 100, 47, false, false},
    };
    for (const Case& c : cases)
    {
        xSockQBodyStep s = xSockQAccountBody(c.length, c.received, c.available);
        EXPECT_EQ(s.deliver, c.deliver) << c.length << " " << c.received << " " << c.available;
        EXPECT_EQ(s.finished, c.finished);
        EXPECT_EQ(s.surplus, c.surplus);
    }
}
