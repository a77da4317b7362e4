// Rectangles, points and the state record of event handlers, in screen pixels.
#pragma once
#include <cstdint>

struct HandlerRect
{
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
    bool operator==(const HandlerRect&) const = default;
};

struct HandlerPoint
{
    int16_t x;
    int16_t y;
    bool operator==(const HandlerPoint&) const = default;
};

// What SetState applies in one step.
struct HandlerState
{
    int16_t active;
    int16_t visible;
    HandlerRect bounds;
};

// The whole show: 640 x 480.
constexpr HandlerRect cScreenRect = {0, 0, 640, 480};
