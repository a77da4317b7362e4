// Word wrapping for boxes that show a message: lines of at most a given number of characters.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The text cut into lines of at most columns characters, between words (the blanks at a cut are
// dropped); a line break in the text ends a line, and a word longer than a line is cut inside.
std::vector<std::string> xWrapText(const std::string& text, size_t columns);
