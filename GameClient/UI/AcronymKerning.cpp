// Kerning pairs of the letter art.
#include "GameClient/UI/AcronymKerning.h"

int AcronymKerning::Gap(char, char) { return 4; }
