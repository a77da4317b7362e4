// The program's built-in palette, the twenty static colours of the platform, the platform palette made
// from a program palette, and colour matching against it (nearest entry, lowest index on ties).
#pragma once
#include "XPlat/X/Graphics/xGraphicsTypes.h"

class xPaletteTable
{
public:
    // Starts as the platform palette of the built-in palette.
    xPaletteTable();

    // The palette the window is created with.
    static const xPalette& BuiltIn();
    // Static colour i (0-9 for entries 0-9, 10-19 for entries 246-255).
    static xColor StaticColor(int i);

    // Makes the platform palette from a program palette. The stored program palette keeps the caller's
    // colours in 10-245 and takes the static colours at both ends; in the platform palette an entry in
    // 10-245 that equals one of the caller's entries 246-255 has its lowest blue bit inverted once for
    // each equal entry, so that no two entries collapse.
    void Set(const xPalette& program);

    const xPalette& Program() const { return m_program; }
    const uint8_t (&Platform() const)[256][3] { return m_platform; }
    // The nearest platform entry by squared RGB distance; the lowest index wins ties.
    uint8_t Nearest(const xColor& color) const;
    // Counts every Set (a presenter converts the whole picture once after a change).
    uint32_t Generation() const { return m_generation; }

private:
    xPalette m_program;
    uint8_t m_platform[256][3];
    uint32_t m_generation = 0;
};
