// Turns a line of the host's script into a clip: spoken by espeak-ng, silence trimmed, peak at the voice
// level, written as a canonical wave file with its true sizes.
#pragma once
#include "VoiceScript.h"
#include <cstdint>
#include <string>
#include <vector>

class VoiceBuilder
{
public:
    // Below this (about -42 dBFS) a sample counts as silence at the ends of a clip.
    static constexpr int cSilence = 260;
    // Kept before the first and after the last loud sample so that soft consonants are not clipped.
    static constexpr size_t cMargin = 220;

    // The clip's samples; false with a message naming the ID when espeak-ng fails, says nothing, or the
    // trimmed clip is longer than the line allows.
    static bool Samples(const VoiceScript::Line& line, std::vector<int16_t>& samples, std::string& error);
    // The same as wave bytes.
    static bool Wave(const VoiceScript::Line& line, std::vector<uint8_t>& wave, std::string& error);
    // Trimmed and normalised samples of raw speech.
    static std::vector<int16_t> Shape(const std::vector<int16_t>& raw);
};
