// The game's sound content: music, effects and host voice as the SRF files the client registers, built
// from our own composer, synthesiser and script, and checked back through the client's own readers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class SoundContent
{
public:
    // Writes Music/*.srf, Sfx/Sfx.srf and Voice/*.srf (exactly the table's children plus 'Ver ' 1, and in
    // Numbers.srf the number words the table does not register yet) under programFolder; false with a
    // message on failure.
    static bool Build(const std::string& programFolder, const std::string& versionText, std::string& error);
    // One line per fault (file, id, what) for those files; empty when all is well.
    static std::vector<std::string> Check(const std::string& programFolder);
    // A 10-15 s jingle as canonical PCM WAVE bytes for the local ads (seeded).
    static std::vector<uint8_t> AdJingle(int seed);

    // The folders below the program folder that hold sound files.
    static bool IsSoundFolder(const std::string& folder);
};
