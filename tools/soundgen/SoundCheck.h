// The sound files' validator: every file present and readable by the client's SRF reader, holding exactly
// its resources, each a canonical wave the client's decoders recognise, at its level and of the length its
// use needs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SoundCheck
{
public:
    // Every fault of the sound files under programFolder, one line each ("Sfx/Sfx.srf, Mn01 2013: ...").
    // With `levels` it also lists every sound's length, peak and RMS level ("Sfx/Sfx.srf, Mn01 2013: ...").
    static std::vector<std::string> Folder(const std::string& programFolder,
                                           std::vector<std::string>* levels = nullptr);
    // The faults of one sound (folder "Music", "Sfx" or "Voice"); voiceLongestMs gives each voice clip's
    // longest allowed length (a clip not in it is not length-checked).
    static std::vector<std::string> Sound(const std::string& folder, int32_t id, const uint8_t* data,
                                          size_t size, const std::map<int32_t, uint32_t>& voiceLongestMs);
};
