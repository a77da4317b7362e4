// Reading the version record of a program file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Sets major, minor and release to 0, then reads them and the build from the file's version record, and
// the description, comments and special-build texts (any buffer may be nullptr; each is cut to its size
// and ends with NUL; a missing text is empty). Returns true when the record's fixed part was found.
bool GetFileVersion(const char* path, int32_t* major, int32_t* minor, int32_t* release, int32_t* build,
                    char* description, size_t descriptionSize, char* comments, size_t commentsSize,
                    char* specialBuild, size_t specialBuildSize);

// Finds the version record in a file; false when there is none.
struct VersionRecord;
bool ReadVersionRecord(const char* path, VersionRecord* record);

// The file whose version record describes the running program: the program file, or the running
// executable when the program file in the program folder (another folder, as with --program-dir) has none.
std::string ProgramVersionFile();
