// Internal to the SRF reader: one open file's record, the storage under it (a file-layer handle or an
// image in memory) and the walk over its directory.
#pragma once
#include "XPlat/X/xSrf.h"
#include <cstddef>
#include <cstdint>

// One open SRF file.
struct xSrfFileRecord
{
    int16_t fileIndex;
    int16_t kind;
    uint16_t hFile;
    uint16_t dirSize;
    int16_t version;
    uint32_t totalSize;
    uint32_t* directory;
    uint32_t baseOffset;
    char name[cSrfNameSize];
    // typeRAM: the image and the read position in it.
    const unsigned char* image;
    size_t imageSize;
    uint64_t position;

    uint32_t DirectoryWords() const { return dirSize / 4u; }
    uint32_t EntryWords() const { return version == 2 ? 4u : 3u; }
};

// Positions are from the start of the file (or image), not from the SRF base. A position the file layer
// cannot seek to fails the seek.
bool xSrfSeek(xSrfFileRecord& r, uint64_t position);
// Bytes read, or cEOF when nothing could be read at the end of the file.
uint32_t xSrfRead(xSrfFileRecord& r, void* buf, uint32_t count);
uint64_t xSrfSize(const xSrfFileRecord& r);
void xSrfClose(xSrfFileRecord& r);
// Every group header and all of its entries lie inside the directory.
bool xSrfDirectoryIsWhole(const xSrfFileRecord& r);

// Walks the groups of one file; visit(entry) returns true to stop. Returns whether it stopped.
template <class Visit>
bool xSrfWalkEntries(const xSrfFileRecord& r, xSrfType type, bool anyType, Visit&& visit)
{
    uint32_t words = r.DirectoryWords();
    uint32_t e = r.EntryWords();
    for (uint32_t g = 0; g + 2 <= words;)
    {
        uint32_t count = r.directory[g + 1] & 0xFFFF;
        if (anyType || r.directory[g] == type)
        {
            for (uint32_t i = 0; i < count && g + 2 + (i + 1) * e <= words; ++i)
            {
                const uint32_t* w = r.directory + g + 2 + i * e;
                xSrfEntryInfo info{r.directory[g], static_cast<int32_t>(w[0]), w[1], w[2],
                                   e == 4 ? w[3] : w[2]};
                if (visit(info))
                    return true;
            }
        }
        g += 2 + count * e;
    }
    return false;
}
