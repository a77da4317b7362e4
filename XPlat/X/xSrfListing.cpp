// The SRF reader's directory listing in the trace log, with previews of 'STR ' texts.
#include "XPlat/X/xSrf.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xSrfFileRecord.h"
#include "XPlat/X/xTrace.h"
#include <cstring>

namespace
{
constexpr xSrfType cStringType = xSrfMakeType("STR ");
// Bytes read for an 'STR ' preview at most.
constexpr size_t cPreviewMax = 100;
// Previews shorter than this stay on the entry's line.
constexpr size_t cPreviewSameLine = 26;
// Longer previews go on the next line, cut to this many characters.
constexpr size_t cPreviewCut = 76;
} // namespace

void xSrf::PrintEntry(const FileRecord& r, const Entry& e) const
{
    // Seeking and reading move the record's position, so the listing needs a writable record.
    FileRecord& file = const_cast<FileRecord&>(r);
    unsigned method = 0;
    // Entries whose offset is at or past totalSize are never read, so they show method 0 and no
    // preview.
    bool inside = uint64_t(e.offset) < r.totalSize;
    // In version 2, an entry whose stored size differs from its loaded size shows its first stored
    // byte as the compression method.
    if (r.version == 2 && e.sizeOnDisk != e.size && inside)
    {
        unsigned char byte = 0;
        xSrfSeek(file, uint64_t(r.baseOffset) + e.offset);
        if (xSrfRead(file, &byte, 1) == 1)
            method = byte;
    }
    // Stays empty unless the entry is a readable 'STR ' text.
    char preview[cPreviewMax + 1] = "";
    if (e.type == cStringType && inside)
    {
        // Keeps the read inside the file: size 300 at offset 950 of 1000 asks 100 bytes, then is
        // cut to 50.
        uint64_t room = r.totalSize - uint64_t(e.offset);
        uint32_t want = e.size < cPreviewMax ? e.size : static_cast<uint32_t>(cPreviewMax);
        if (want > room)
            want = static_cast<uint32_t>(room);
        xSrfSeek(file, uint64_t(r.baseOffset) + e.offset);
        uint32_t got = want ? xSrfRead(file, preview, want) : 0;
        // Terminates after the bytes read; cEOF or a count above want leaves the preview empty.
        preview[got != cEOF && got <= want ? got : 0] = '\0';
    }
    char typeText[5];
    xSrfTypeToText(e.type, typeText);
    // The ID is printed as its unsigned 32-bit pattern, so a negative ID shows in hex like any
    // other.
    unsigned long id = static_cast<uint32_t>(e.id);
    // strlen stops at the first NUL, so a text with an embedded NUL is previewed only up to it.
    size_t length = std::strlen(preview);
    if (length < cPreviewSameLine)
        xTrace("  %4s       %8lx     %8lx    %8x \"%s\"", typeText, id,
               static_cast<unsigned long>(e.sizeOnDisk), method, preview);
    else
        xTrace("  %4s       %8lx     %8lx    %8x\n  \"%.*s\"", typeText, id,
               static_cast<unsigned long>(e.sizeOnDisk), method, static_cast<int>(cPreviewCut), preview);
}

void xSrf::PrintDirectory() const
{
    // Indexed by the record's kind; a kind outside 0 to typeRAM prints "?".
    static const char* const cKindNames[] = {"typeCD", "typeHD", "typeRAM"};
    xTrace("Directory of xSrf: %s", m_name);
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        const FileRecord& r = m_files[i];
        xTrace("File #%x: Name = %s  FileIndex = %x  Version = %x", static_cast<unsigned>(i), r.name,
               static_cast<unsigned>(static_cast<uint16_t>(r.fileIndex)), static_cast<unsigned>(r.version));
        xTrace("  Type = %s", r.kind >= 0 && r.kind <= typeRAM ? cKindNames[r.kind] : "?");
        // ContentsSize is the directory's length in 32-bit words, not bytes.
        xTrace("  ContentsSize = %lx, Size = %lx", static_cast<unsigned long>(r.DirectoryWords()),
               static_cast<unsigned long>(r.totalSize));
        xTrace("  ResType       ResID   SizeOnDisk  CompMethod");
        // Every type is walked, and the visitor returns false so no entry stops the listing.
        xSrfWalkEntries(r, 0, true, [&](const xSrfEntryInfo& info) {
            PrintEntry(r, info);
            return false;
        });
    }
}
