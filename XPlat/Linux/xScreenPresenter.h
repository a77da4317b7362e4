// The presenter of the screen canvas's shadow: recorded areas converted through the palette into a
// streaming texture, the whole picture after a palette change, an expose or too many areas.
#pragma once
#include <SDL.h>

constexpr int cMaxRecordedRects = 100;

// The window was exposed: the next frame converts the whole picture.
void xScreenExposed();
// How many times the whole picture has been converted (for tests and the benchmark).
long xScreenFullConversions();
// Converts what is pending into the texture (made on renderer when there is none yet).
void xScreenConvertPending(SDL_Renderer* renderer);
// Converts what is pending and copies the picture to the renderer (the presenter installed by attach).
void xScreenPresent(SDL_Renderer* renderer, void* context);
// Forgets the texture (the renderer is going away).
void xScreenDropTexture();
// Writes the shown picture (black at the client size when none is attached) as an indexed PNG.
bool xScreenSnapshot(const char* path);
