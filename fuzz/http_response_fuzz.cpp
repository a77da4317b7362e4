// Fuzzes the HTTP response parse and body accounting: every prefix parses without harm and agrees with the
// whole; the body, fed in pieces drawn from the input, never exceeds Content-Length and finishes only at
// it; the first line also goes through the URL splitter.
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQParse.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        size = 20000;
    const char* text = reinterpret_cast<const char*>(data);
    xSockQHeaders whole;
    xSockQParseResult result = xSockQParseHeaders(text, size, &whole);
    if (result == eSockQHeadersDone && (whole.headerLength > size || whole.contentLength < -1))
        std::abort();
    // A prefix that already holds complete headers parses to the same headers as the whole.
    for (size_t n = 0; n <= size && n <= 1024; ++n)
    {
        xSockQHeaders part;
        if (xSockQParseHeaders(text, n, &part) == eSockQHeadersDone &&
            (result != eSockQHeadersDone || part.headerLength != whole.headerLength ||
             part.contentLength != whole.contentLength))
            std::abort();
    }
    if (result == eSockQHeadersDone)
    {
        int32_t received = 0;
        bool finished = whole.contentLength == 0;
        size_t at = whole.headerLength;
        for (size_t i = 0; at < size && !finished; ++i)
        {
            size_t piece = 1 + data[i % size] % 64;
            if (piece > size - at)
                piece = size - at;
            xSockQBodyStep step = xSockQAccountBody(whole.contentLength, received, piece);
            if (step.deliver < 0 || static_cast<size_t>(step.deliver) > piece)
                std::abort();
            received += step.deliver;
            if (whole.contentLength >= 0 && received > whole.contentLength)
                std::abort();
            if (step.finished != (whole.contentLength >= 0 && received == whole.contentLength))
                std::abort();
            if (step.surplus && !step.finished)
                std::abort();
            finished = step.finished;
            at += piece;
        }
    }
    // The first line as a URL: every output stays terminated within its buffer.
    std::string line(text, strnlen(text, size));
    line = line.substr(0, line.find_first_of("\r\n"));
    char site[16];
    char path[32];
    uint16_t port = 0;
    std::memset(site, 'x', sizeof site);
    std::memset(path, 'x', sizeof path);
    xSockURLSplit(line.c_str(), site, sizeof site, path, sizeof path, &port);
    if (!std::memchr(site, 0, sizeof site) || !std::memchr(path, 0, sizeof path))
        std::abort();
    return 0;
}
