// Colours of the built-in palette for our art: the nearest entry the window shows for an RGB colour, never
// entry 0 (transparent in scaled cels; black is entry 245).
#pragma once
#include <cstdint>

class ContentPalette
{
public:
    static uint8_t Index(int r, int g, int b);
    // The colour the window shows for an entry.
    static void Rgb(uint8_t index, int& r, int& g, int& b);
    // Relative luminance (0-1) of an entry, as accessibility guides compute it.
    static double Luminance(uint8_t index);
    static double LuminanceOf(int r, int g, int b);
};
