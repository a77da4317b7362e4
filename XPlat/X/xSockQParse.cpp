// Response-header parse and body accounting of the HTTP engine.
#include "XPlat/X/xSockQParse.h"
#include "XPlat/X/xTrace.h"
#include <cstring>
#include <string_view>

namespace
{
// Header names the engine knows; only Content-Length is used, the others (and unknown names) are skipped.
constexpr const char* cAllowedNames[] = {
    "Allowed",
    "Public",
    "Content-Length",
    "Content-length",
    "Content-Type",
    "Content-type",
    "Content-Transfer-Encoding",
    "Content-transfer-encoding",
    "Content-Encoding",
    "Content-encoding",
    "Date",
    "Expires",
    "Last-Modified",
    "Last-modified",
    "Message-id",
    "URI",
    "Version",
    "Derived-From",
    "Derived-from",
    "Content-Language",
    "Content-language",
    "Cost",
    "Link",
    "Title",
    "Keep-Alive",
    "Keep-alive",
};

// Lowers ASCII letters only; every other byte, including any non-ASCII one, is compared unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares whole names without regard to case; a length mismatch ends the check before any byte is
// read, so "Content-Lengthx" never matches "Content-Length".
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// A name passes only if it matches an entry of cAllowedNames without regard to case and is also
// Content-Length. So "CONTENT-LENGTH" passes, while "Date" or an unknown name such as "Server"
// returns false.
bool IsContentLength(std::string_view name)
{
    for (const char* known : cAllowedNames)
        if (SameName(name, known))
            return SameName(name, "Content-Length");
    return false;
}

// Strips only spaces and tabs; a stray carriage return stays in the value and makes ParseLength
// refuse it.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A decimal number of at most 31 bits; anything else (sign, letters, overflow, empty) is refused.
bool ParseLength(std::string_view text, int32_t* out)
{
    text = Trim(text);
    if (text.empty())
        return false;
    int64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // The 64-bit accumulator is checked after each digit, so it can never overflow. For
        // example, "2147483647" is accepted and "2147483648" is refused at its last digit.
        if (value > INT32_MAX)
            return false;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

// The earliest header end of the four line-end styles, and that style's line end.
bool FindHeaderEnd(std::string_view text, size_t* end, std::string_view* lineEnd)
{
    struct Style
    {
        std::string_view blank;
        std::string_view line;
    };
    static constexpr Style cStyles[] = {
        {"\r\n\r\n", "\r\n"}, {"\n\n", "\n"}, {"\r\r", "\r"}, {"\n\r\n\r", "\n\r"}};
    // The earliest blank marker wins. In "HTTP/1.0 200 OK\n\nhi", "\n\n" is found at 15 and no
    // other style is found, which gives end 17 and line end "\n".
    size_t best = std::string_view::npos;
    for (const Style& s : cStyles)
    {
        size_t at = text.find(s.blank);
        if (at < best)
        {
            best = at;
            *end = at + s.blank.size();
            *lineEnd = s.line;
        }
    }
    return best != std::string_view::npos;
}
} // namespace

xSockQParseResult xSockQParseHeaders(const char* data, size_t length, xSockQHeaders* out)
{
    *out = xSockQHeaders{};
    // Twelve bytes is the shortest text that holds "HTTP/x.y 2xx", and it keeps the reads at
    // indexes 4, 6 and 9 in range.
    if (length < 12)
        return eSockQHeadersIncomplete;
    std::string_view text(data, length);
    // Only the letters, the slash and the dot are checked; the version digits themselves are not
    // examined.
    if (text.substr(0, 4) != "HTTP" || text[4] != '/' || text[6] != '.')
        return eSockQHeadersBad;
    size_t end = 0;
    std::string_view lineEnd;
    if (!FindHeaderEnd(text, &end, &lineEnd))
        return eSockQHeadersIncomplete;
    std::string_view block = text.substr(0, end);
    // Only the first digit of the status code decides. "204" passes, while "301" or "404" is bad,
    // with at most 1000 bytes of the header block traced.
    if (text[9] != '2')
    {
        size_t shown = block.size() < 1000 ? block.size() : 1000;
        xTrace("xSockQ HTTP Error:");
        xTrace("%.*s", static_cast<int>(shown), block.data());
        return eSockQHeadersBad;
    }
    // Skips the status line; the block always holds a lineEnd because it ends in that style's
    // blank marker.
    size_t pos = block.find(lineEnd) + lineEnd.size();
    while (pos < block.size())
    {
        size_t next = block.find(lineEnd, pos);
        if (next == std::string_view::npos)
            next = block.size();
        std::string_view line = block.substr(pos, next - pos);
        pos = next + lineEnd.size();
        // The empty line just before the end of the block stops the loop; otherwise it runs out at
        // the block's end.
        if (line.empty())
            break;
        // "Name: value"; the space after the colon is optional.
        size_t colon = line.find(':');
        // The name is not trimmed, so "Content-Length : 5" is skipped as an unknown header.
        if (colon == std::string_view::npos || !IsContentLength(line.substr(0, colon)))
            continue;
        int32_t value = 0;
        // One malformed length makes the whole response bad; when several valid ones come, the
        // last one wins.
        if (!ParseLength(line.substr(colon + 1), &value))
            return eSockQHeadersBad;
        out->contentLength = value;
    }
    // Counts through the blank marker, so the body starts at data + headerLength.
    out->headerLength = end;
    return eSockQHeadersDone;
}

xSockQBodyStep xSockQAccountBody(int32_t contentLength, int32_t received, size_t available)
{
    xSockQBodyStep step{0, false, false};
    // Caps the piece so that its size fits the int32 deliver field.
    size_t limit = available > INT32_MAX ? INT32_MAX : available;
    // With an unknown length, everything is handed over that keeps received + deliver within
    // INT32_MAX; finished and surplus stay false.
    if (contentLength < 0)
    {
        int64_t room = INT32_MAX - static_cast<int64_t>(received);
        step.deliver = static_cast<int32_t>(static_cast<int64_t>(limit) < room ? limit : room);
        return step;
    }
    // Example: length 100, received 90 and available 25 give due 10, deliver 10, finished true and
    // surplus true. Received above the length clamps due to 0, so nothing is delivered.
    int64_t due = static_cast<int64_t>(contentLength) - received;
    if (due < 0)
        due = 0;
    step.deliver = static_cast<int32_t>(static_cast<int64_t>(limit) < due ? limit : due);
    step.finished = static_cast<int64_t>(received) + step.deliver >= contentLength;
    step.surplus = available > static_cast<size_t>(step.deliver);
    return step;
}
