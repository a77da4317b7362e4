// The version record compiled into the program file: a marker, a 52-byte fixed part (file and product
// versions as two 32-bit halves each) and a table of texts keyed "StringFileInfo\040904b0\<Name>".
#pragma once
#include <cstddef>
#include <cstdint>

struct VersionFixedPart
{
    uint32_t signature;
    uint32_t structVersion;
    uint32_t fileVersionMS; // major << 16 | minor
    uint32_t fileVersionLS; // release << 16 | build
    uint32_t productVersionMS;
    uint32_t productVersionLS;
    uint32_t flagsMask;
    uint32_t flags;
    uint32_t os;
    uint32_t type;
    uint32_t subtype;
    uint32_t dateMS;
    uint32_t dateLS;
};
static_assert(sizeof(VersionFixedPart) == 52);

constexpr uint32_t cVersionFixedSignature = 0xFEEF04BD;
constexpr size_t cVersionMarkerSize = 16;
constexpr size_t cVersionStringsSize = 464;

struct VersionRecord
{
    char marker[cVersionMarkerSize];
    uint32_t fixedSize; // bytes of the fixed part; 0 when the record has none
    VersionFixedPart fixed;
    char strings[cVersionStringsSize]; // "key\0value\0" pairs, ended by an empty key
};

// This program's own record.
const VersionRecord& ProgramVersionRecord();

// Finds a value in a record read from a file: "\" gives the fixed part, "\StringFileInfo\040904b0\Name"
// a text (without its NUL). Returns false when the value is missing or the record is damaged.
bool VersionRecordQuery(const VersionRecord& record, const char* path, const void** value, size_t* length);
