// Trimming of the blanks that text from files and command lines carries around its words.
#pragma once
#include <string>

// The text without its leading and trailing spaces, tabs, carriage returns, line feeds, vertical tabs and
// form feeds; empty when nothing else is left.
std::string xTrimSpaces(const std::string& text);
