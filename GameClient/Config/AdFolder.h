// The folder where advertisement files are kept: named by the registry's "Ad Path", else "Ads" in the
// program folder (created when missing and then recorded in the registry).
#pragma once
#include <string>

constexpr size_t cAdPathSize = 260;

// Returns the folder; raises error code 7 when it neither exists nor can be created. programFolder ends
// with a separator (xGetProgramFolder when nullptr).
std::string GetAdPath(const char* programFolder = nullptr);
