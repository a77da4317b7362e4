// Test streams made at test time by outside encoders (twolame, ffmpeg) from generated sine sweeps, and
// turned into our stored formats.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace TestStreams
{
// True when the program is on the PATH.
bool HaveTool(const char* name);
// A fresh scratch folder for this process.
std::string ScratchDir();

// MPEG-2 Layer II at 22,050 Hz mono made by twolame; `mp2` receives the encoder's own stream.
// Returns the "XMP" block (every frame stored at S - 3 bytes, the rebuilt header padded), or empty.
std::vector<uint8_t> LayerII(const std::vector<int16_t>& pcm22k, int kbits, std::vector<uint8_t>& mp2);

// G.723.1 6.3 kbit/s frames of 24 bytes made by ffmpeg from 8000 Hz samples; empty on failure.
std::vector<uint8_t> SpeechFrames(const std::vector<int16_t>& pcm8k);

// IMA ADPCM blocks of 34 bytes (QuickTime layout) made by ffmpeg from 22,050 Hz samples.
std::vector<uint8_t> ImaQtBlocks(const std::vector<int16_t>& pcm22k);
} // namespace TestStreams
