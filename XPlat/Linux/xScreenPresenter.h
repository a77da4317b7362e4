// The presenter of the screen canvas's shadow: recorded areas converted through the palette into a
// streaming texture, the whole picture after a palette change, an expose or too many areas.
#pragma once
#include <SDL.h>
#include <vector>

constexpr int cMaxRecordedRects = 100;

// The window was exposed: the next frame converts the whole picture.
void xScreenExposed();
// How many times the whole picture has been converted (for tests and the benchmark).
long xScreenFullConversions();
// Converts what is pending into the texture (made on renderer when there is none yet).
void xScreenConvertPending(SDL_Renderer* renderer);
// Converts what is pending and copies the picture to the renderer (the presenter installed by attach).
// With changed given and the show at a whole multiple of its size, copies only the converted areas and
// lists them in window pixels; returns false when it copied the whole picture.
bool xScreenPresent(SDL_Renderer* renderer, void* context, std::vector<SDL_Rect>* changed);
// Forgets the texture (the renderer is going away).
void xScreenDropTexture();
// Writes the shown picture (black at the client size when none is attached) as an indexed PNG.
bool xScreenSnapshot(const char* path);
