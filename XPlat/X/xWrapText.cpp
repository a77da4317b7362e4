// Greedy word wrapping: as many words on a line as fit.
#include "XPlat/X/xWrapText.h"

std::vector<std::string> xWrapText(const std::string& text, size_t columns)
{
    // Zero would make the cutting loop below take no characters and never end; one column keeps it
    // moving.
    if (columns == 0)
        columns = 1;
    std::vector<std::string> lines;
    size_t at = 0;
    do
    {
        // Each line of the text is wrapped on its own.
        size_t end = text.find('\n', at);
        std::string paragraph = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Past the last break, at becomes size + 1, which ends the loop; a trailing '\n' therefore
        // adds one more empty paragraph, and empty text still yields one empty line.
        at = end == std::string::npos ? text.size() + 1 : end + 1;
        // Drops the carriage return of a CRLF line ending.
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        std::string line;
        size_t pos = 0;
        while (pos < paragraph.size())
        {
            size_t wordStart = paragraph.find_first_not_of(' ', pos);
            if (wordStart == std::string::npos)
                break;
            size_t wordEnd = paragraph.find(' ', wordStart);
            if (wordEnd == std::string::npos)
                wordEnd = paragraph.size();
            // The blanks before the word as written (two after a full stop stay two inside a line).
            std::string gap = line.empty() ? "" : paragraph.substr(pos, wordStart - pos);
            std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
            pos = wordEnd;
            // With 10 columns, line "hello" (5), gap " " (1) and word "world" (5) sum to 11, so
            // "hello" is pushed and "world" starts the next line without its gap.
            if (!line.empty() && line.size() + gap.size() + word.size() > columns)
            {
                lines.push_back(line);
                line.clear();
                gap.clear();
            }
            line += gap;
            // Runs only with an empty line, since a nonempty one was either pushed above or fits;
            // with 4 columns, "abcdefghij" yields "abcd" and "efgh", and "ij" stays in line.
            while (line.size() + word.size() > columns)
            {
                size_t room = columns - line.size();
                line += word.substr(0, room);
                word.erase(0, room);
                lines.push_back(line);
                line.clear();
            }
            line += word;
        }
        // Pushed even when empty, so blank lines of the text stay blank lines.
        lines.push_back(line);
    } while (at <= text.size());
    return lines;
}
