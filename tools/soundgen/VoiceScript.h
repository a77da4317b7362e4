// The host's lines as text: one clip a line, "ID | role | longest ms | text", '#' starts a comment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class VoiceScript
{
public:
    struct Line
    {
        int32_t id = 0;
        std::string role;       // what the line does on screen, for the reader of the script
        uint32_t longestMs = 0; // the clip may not be longer than this once trimmed
        std::string text;       // what espeak-ng speaks
    };

    // False with "line N: reason" when a line is malformed or an ID repeats.
    static bool Parse(const std::string& text, std::vector<Line>& lines, std::string& error);
    // Reads and parses the file.
    static bool Load(const std::string& path, std::vector<Line>& lines, std::string& error);
    // The script beside the tool's sources.
    static std::string DefaultPath();
};
