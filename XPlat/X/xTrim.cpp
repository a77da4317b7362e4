// Trimming of blanks; see the header.
#include "XPlat/X/xTrim.h"

std::string xTrimSpaces(const std::string& text)
{
    const char* cSpaces = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(cSpaces);
    if (first == std::string::npos)
        return "";
    // find_last_not_of always succeeds here; for "  ab " first is 2, last is 3, giving "ab".
    return text.substr(first, text.find_last_not_of(cSpaces) - first + 1);
}
