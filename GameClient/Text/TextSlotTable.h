// The built-in table of the show's 266 text slots (made from data/text-slots.csv at build time).
#pragma once
#include <cstdint>

struct TextSlotRow
{
    int16_t boxId;
    int16_t font;
    int16_t sizes[4];
    int16_t alignment;
    int16_t spacing;
    int16_t maxLines;
    int16_t characters;
    int16_t buffer;
    uint8_t colors[12]; // four colours, red, green, blue each
};

class TextSlotTable
{
public:
    static const TextSlotRow* Rows();
    static int Count();
    // The row of a box id, or null when no slot has it.
    static const TextSlotRow* Find(int32_t boxId);
};
