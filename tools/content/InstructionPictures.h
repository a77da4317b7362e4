// The pictures beside the host's explanation of the game, one per subject, drawn with shapes only (the
// letter tiles aside): no words are baked into them, the host says them.
#pragma once
#include "ArtCanvas.h"
#include <string>

class ArtPainter;

class InstructionPictures
{
public:
    // The subjects looks.txt may name: letters, typing, voting, point, winner, speed, novote, categories.
    static bool Known(const std::string& subject);
    // Paints the picture of a subject over an inset panel filling the canvas; an unknown subject leaves
    // the panel empty.
    static void Paint(ArtCanvas& canvas, const std::string& subject, ArtPainter& painter);
};
