// The About box of the game: the program file's path, version and build.
#pragma once

// Opens the box unless it is open already. parent is the window it belongs to (unused here: the box is
// drawn over the show).
void ShowAboutBox(unsigned parent);
