// Source and program names for reports; see the header.
#include "XPlat/X/xSourceName.h"
#include <cstring>

namespace
{
// The repository's folder as this file was compiled: its own path less its name in the repository.
constexpr const char* cThisFile = __FILE__;
constexpr const char* cThisName = "XPlat/X/xSourceName.cpp";
} // namespace

const char* xSourceName(const char* file)
{
    if (!file)
        return "unknown file";
    const size_t nameLength = std::strlen(cThisName);
    const size_t thisLength = std::strlen(cThisFile);
    if (thisLength < nameLength || std::strcmp(cThisFile + thisLength - nameLength, cThisName) != 0)
        return file;
    const size_t rootLength = thisLength - nameLength;
    return std::strncmp(file, cThisFile, rootLength) == 0 ? file + rootLength : file;
}

const char* xProgramName(const char* path)
{
    const char* name = path ? path : "";
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}
