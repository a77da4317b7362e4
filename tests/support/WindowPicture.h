// Saves what the show window shows now (the show and the overlays drawn over it) as a BMP picture, for a
// person to look at; tests write one only when asked to.
#pragma once
#include <string>

bool SaveWindowPicture(const std::string& path);
