// The files and resources the client registers at start-up, as data: the resource service registers them and
// the content builder writes exactly them, so the two cannot drift apart. Depends on nothing else, so a tool
// can compile the source on its own.
#pragma once
#include <cstdint>
#include <span>

class StandardResourceTable
{
public:
    struct SrfFile
    {
        const char* folder;  // below the program folder: "Srf", "Music", "Sfx", "Voice", "Filter"
        const char* name;    // case-exact file name, also the registered name
    };
    struct Child
    {
        const char* file;  // the registered name of the SRF file that holds it
        const char* type;  // four-character resource type
        int32_t id;
    };

    // In registration order; handles are positions, so the order matters.
    static std::span<const SrfFile> SrfFiles();
    static std::span<const Child> Children();
};
