// Runs espeak-ng as a program (no shell) and collects the wave file it writes to its standard output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class EspeakProcess
{
public:
    // The one voice, speed (words per minute) and pitch (0-99) of the host.
    static constexpr const char* cVoice = "en-us";
    static constexpr int cSpeed = 160;
    static constexpr int cPitch = 40;

    // Speaks the text; false with a message when the program cannot be run, fails or writes nothing.
    static bool Speak(const std::string& text, std::vector<uint8_t>& wave, std::string& error);
    // The first line of `espeak-ng --version`, empty when the program cannot be run.
    static std::string Version();

private:
    static bool Run(const std::vector<std::string>& args, std::vector<uint8_t>& out, std::string& error);
};
