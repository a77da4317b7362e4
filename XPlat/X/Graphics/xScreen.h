// The show window as the screen canvas sees it: opened or adopted, its 8-bit shadow shown through the
// platform palette, areas shown after drawing, and indexed PNG snapshots.
#pragma once
#include "XPlat/X/Graphics/xGraphicsTypes.h"

class xPaletteTable;

// Opens the show window, or adopts the one already open (its title becomes title); gives its client
// size. False when the platform has no window.
bool xScreenOpen(const char* title, int* width, int* height);
// The picture the window shows: rows of 8-bit pixels (top row first) and the palette they index. The
// whole picture is converted once.
void xScreenAttach(uint8_t* const* rows, int width, int height, const xPaletteTable* palette);
void xScreenDetach();
// Shows an area of the attached picture at the next frame.
void xScreenShowRect(const xRect& r);
// The palette changed: the whole picture is converted again.
void xScreenPaletteChanged();

class xCanvas;

// Writes a canvas's picture as an indexed PNG with the palette its colours index; false (after an
// "ERROR:" line) for a canvas without a picture or when the file cannot be written.
bool xCanvasSavePNG(xCanvas* canvas, const char* path);

// Writes an indexed PNG (PLTE = palette) through a temporary file renamed into place. False, after an
// "ERROR:" trace line and with no file left behind, when it cannot.
bool xWriteIndexedPNG(const char* path, uint8_t* const* rows, int width, int height,
                      const uint8_t (&palette)[256][3]);
