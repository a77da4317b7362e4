// Font faces and sized fonts over small integer handles (the Linux half draws glyphs with FreeType).
// Faces are found by family, full or typographic family name, without case; the system names of the
// font list map to faces installed with the system. Glyphs are monochrome; text bytes are Windows-1252.
#pragma once
#include "XPlat/X/Graphics/xGraphicsTypes.h"
#include <cstddef>
#include <cstdint>

struct xFontMetrics
{
    int ascent = 0;
    int descent = 0;
    int leading = 0; // external leading
};

// Adds the faces of a font file (or of bytes that stay owned by the caller's copy, which is taken) to the
// registry; returns the number of faces added (0 when none could be used).
int xFontRegisterFile(const char* path);
int xFontRegisterMemory(const uint8_t* data, size_t size);
// Forgets every face added from files or memory (the system faces come back on the next use).
void xFontResetRegistry();
// Forgets the faces added from that file (fonts already made from them keep working).
void xFontUnregisterFile(const char* path);
// The faces added from files or memory, in order: how many, and the first name of each.
int xFontAddedFaceCount();
const char* xFontAddedFaceName(int index);

// A font of the named face with pixelSize pixels per em, italic when asked (an oblique slant when the
// face has no italic). Returns 0 when no face has that name or it cannot be sized.
int xFontCreate(const char* faceName, int pixelSize, bool italic);
// The font used when no font is selected.
int xFontCreateSystem();
void xFontDestroy(int font);

bool xFontGetMetrics(int font, xFontMetrics* metrics);
// The hinted advance of one byte (0 when the glyph cannot be loaded).
int xFontAdvance(int font, uint8_t byte);
// Draws one byte with its origin on the baseline at (x, y): each set bit of the glyph writes colorIndex
// into rows (one pointer per row), within clip. Returns the advance.
int xFontDrawByte(int font, uint8_t byte, uint8_t* const* rows, const xRect& clip, int x, int y,
                  uint8_t colorIndex);
