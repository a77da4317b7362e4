// The installer that set up the program, as it left its mark in the registry.
#pragma once
#include <string>

constexpr size_t cInstallerOriginSize = 260; // at most 259 characters

// "Installer Origin ID" of Software\Quillwave\Jovium\Quorumatic, or "error" (reported) when missing.
std::string GetInstallerOriginID();
