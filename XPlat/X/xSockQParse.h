// The HTTP engine's byte-level work, free of sockets: the response-header parse and the accounting of body
// bytes against the announced length.
#pragma once
#include <cstddef>
#include <cstdint>

enum xSockQParseResult
{
    eSockQHeadersIncomplete = 0,
    eSockQHeadersDone = 1,
    eSockQHeadersBad = 2,
};

struct xSockQHeaders
{
    int32_t contentLength = -1; // -1 when no Content-Length header came
    size_t headerLength = 0;    // bytes up to and including the empty line
};

// Parses the status line and headers at the start of data. Incomplete until the empty line is in; bad for
// anything but "HTTP/x.y 2xx", or a Content-Length that is negative, not a number or too large.
xSockQParseResult xSockQParseHeaders(const char* data, size_t length, xSockQHeaders* out);

struct xSockQBodyStep
{
    int32_t deliver; // bytes to hand over from the start of the piece
    bool finished;   // the announced length is complete
    bool surplus;    // the piece held more than was due
};

// What to do with a piece of available body bytes when received bytes already came of contentLength
// (-1: unknown, everything is delivered).
xSockQBodyStep xSockQAccountBody(int32_t contentLength, int32_t received, size_t available);
