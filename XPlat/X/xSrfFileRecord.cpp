// Storage under an SRF file record: reads through the file layer or from an image in memory.
#include "XPlat/X/xSrfFileRecord.h"
#include "XPlat/X/xFile.h"
#include <cstring>

// Stores the position before any check, so for an image it is the only seek state and later reads
// start there; for a file it is stored even when the seek fails.
bool xSrfSeek(xSrfFileRecord& r, uint64_t position)
{
    r.position = position;
    if (r.kind == typeRAM)
        return true;
    // The file layer takes a signed 32-bit offset, so positions beyond INT32_MAX fail without
    // calling it.
    if (position > INT32_MAX)
        return false;
    // Success means the file layer reports landing exactly on the requested position.
    return xFileSeek(r.hFile, static_cast<int32_t>(position), eSeekStart) == position;
}

uint32_t xSrfRead(xSrfFileRecord& r, void* buf, uint32_t count)
{
    if (r.kind != typeRAM)
        return xFileRead(r.hFile, buf, count);
    // At or past the end, a nonzero request gives cEOF, while a zero-byte request gives 0.
    if (r.position >= r.imageSize)
        return count ? cEOF : 0;
    uint64_t available = r.imageSize - r.position;
    // Copies the smaller of the request and what remains: asking 100 at position 960 of a
    // 1000-byte image copies 40 and leaves the position at 1000.
    uint32_t n = available < count ? static_cast<uint32_t>(available) : count;
    std::memcpy(buf, r.image + r.position, n);
    r.position += n;
    return n;
}

uint64_t xSrfSize(const xSrfFileRecord& r)
{
    if (r.kind == typeRAM)
        return r.imageSize;
    int32_t size = xFileGetSize(r.hFile);
    // A zero or negative size from the file layer is reported as 0.
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

void xSrfClose(xSrfFileRecord& r)
{
    if (r.hFile != cFileClosed)
        xFileClose(r.hFile);
    // Both kinds are reset, so a second close does nothing and no image pointer is left behind.
    r.hFile = cFileClosed;
    r.image = nullptr;
    r.imageSize = 0;
}

bool xSrfDirectoryIsWhole(const xSrfFileRecord& r)
{
    uint32_t words = r.DirectoryWords();
    uint32_t g = 0;
    while (g < words)
    {
        if (words - g < 2)
            return false;
        // Each group opens with a type word and a word whose low 16 bits count its entries.
        uint32_t count = r.directory[g + 1] & 0xFFFF;
        // Dividing avoids overflow in count * EntryWords: with 10 words after the header and
        // 3-word entries, at most 3 entries fit, so a count of 4 fails.
        if ((words - g - 2) / r.EntryWords() < count)
            return false;
        // Steps to the next group header; true comes back only when the groups fill the directory
        // exactly.
        g += 2 + count * r.EntryWords();
    }
    return true;
}
