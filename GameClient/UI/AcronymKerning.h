// The gap between two neighbouring letters of the acronym display, from the kerning pairs of the art.
#pragma once

class AcronymKerning
{
public:
    // Pixels between the rest frames of a and b (may be negative).
    static int Gap(char a, char b);
};
