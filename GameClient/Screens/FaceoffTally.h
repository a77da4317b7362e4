// What one face-off keeps across its rounds: the voting screen goes between rounds, these stay with the
// UI manager until the next face-off or game.
#pragma once
#include <cstdint>

struct FaceoffTally
{
    // Voting rounds started in this face-off.
    int rounds = 0;
    // Each player's total, as the ZireZir numbers the two players.
    int32_t totals[2] = {0, 0};
};
