// This program's version record and the lookup of values in a version record.
#include "GameClient/Config/VersionRecord.h"
#include <cstring>

namespace
{
// Kept in the program file even though nothing but GetFileVersion reads it, and only from the file.
[[gnu::used]] const VersionRecord sProgramRecord = {
    "QuorVersionRec1",
    sizeof(VersionFixedPart),
    {cVersionFixedSignature, 0x00010000, 0x00010001, 0x0000006A, 0x00010001, 0x0000006A, 0x3F, 0, 0x40004, 1,
     0, 0, 0},
    "StringFileInfo\\040904b0\\Comments\0Build 106\0"
    "StringFileInfo\\040904b0\\FileDescription\0Quorumatic Vidcast Game Client\0"
    "StringFileInfo\\040904b0\\FileVersion\0"
    "1.1.0.106\0"
    "StringFileInfo\\040904b0\\InternalName\0QuorClient\0"
    "StringFileInfo\\040904b0\\OriginalFilename\0Quorumatic.exe\0"
    "StringFileInfo\\040904b0\\ProductName\0Quorumatic Vidcast Game Client\0"
    "StringFileInfo\\040904b0\\ProductVersion\0"
    "1.1.0.106\0"
    "VarFileInfo\\Translation\0"
    "040904b0\0",
};
} // namespace

const VersionRecord& ProgramVersionRecord() { return sProgramRecord; }

bool VersionRecordQuery(const VersionRecord& record, const char* path, const void** value, size_t* length)
{
    if (!path || !value || !length)
        return false;
    if (std::strcmp(path, "\\") == 0)
    {
        if (record.fixedSize == 0 || record.fixedSize > sizeof(VersionFixedPart))
            return false;
        *value = &record.fixed;
        *length = record.fixedSize;
        return true;
    }
    if (path[0] == '\\')
        ++path;
    // Walk the pairs without ever reading past the table, whatever the file held.
    const char* p = record.strings;
    const char* end = record.strings + sizeof record.strings;
    while (p < end && *p)
    {
        const char* key = p;
        const char* keyEnd = static_cast<const char*>(std::memchr(key, '\0', static_cast<size_t>(end - key)));
        if (!keyEnd || keyEnd + 1 >= end)
            return false;
        const char* text = keyEnd + 1;
        const char* textEnd =
            static_cast<const char*>(std::memchr(text, '\0', static_cast<size_t>(end - text)));
        if (!textEnd)
            return false;
        if (std::strcmp(key, path) == 0)
        {
            *value = text;
            *length = static_cast<size_t>(textEnd - text);
            return true;
        }
        p = textEnd + 1;
    }
    return false;
}
