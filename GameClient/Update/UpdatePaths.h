// The paths an update script gives ("Client Path", "Old Path", "New Path") and the ad names a host program
// announces: both become files, so both must stay inside their folder.
#pragma once
#include <string>

// A script path: relative, at most 255 characters, no control characters or '"', and none of its
// segments ('\', '/' and ':' all separate) empty, "." or "..". On success resolved is the program folder
// (ending with '/') joined with the segments by '/'.
bool ResolveScriptPath(const std::string& value, const std::string& programFolder, std::string& resolved);

// An ad name: a plain file name of at most 63 characters, without '"'.
bool IsAcceptableAdName(const std::string& name);

// The program files the script may name: "Quorumatic.exe" and "QuorUpd.exe" mean the programs
// "Quorumatic" and "QuorUpd" in the program folder. Returns the program's name, or "".
std::string ProgramFileOf(const std::string& value);
