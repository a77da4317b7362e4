// Compares an 8-bit picture with a small indexed PNG under tests/golden. A mismatch writes the actual
// picture and a difference image (changed pixels white) beside the test's working folder. With
// QUOR_UPDATE_GOLDENS=1 the golden is written instead.
#pragma once
#include <cstdint>
#include <string>

// Returns an empty string on a match, else what differs.
std::string CompareWithGolden(const char* name, uint8_t* const* rows, int width, int height,
                              const uint8_t (&palette)[256][3]);
// Reads an indexed PNG into pixels (row after row) and its palette; false when it is not one.
bool ReadIndexedPNG(const std::string& path, std::string& pixels, int& width, int& height,
                    uint8_t (&palette)[256][3]);
