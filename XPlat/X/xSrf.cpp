// The SRF reader: header and directory checks, lookups over the in-memory directory and chunked loading
// of resource data.
#include "XPlat/X/xSrf.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xSrfFileRecord.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Reads longer than this go in pieces, with a checkpoint call after each one.
constexpr uint32_t cPieceSize = 0x8000;
// Macintosh creator and file type passed to the file layer.
constexpr uint32_t cCreator = xSrfMakeType("????");
constexpr uint32_t cFileType = xSrfMakeType("TEXT");
constexpr uint32_t cMagicVersion1 = xSrfMakeType("srf1");
constexpr uint32_t cMagicVersion2 = xSrfMakeType("srf2");

// One process-wide hook, called with a milliseconds figure at each checkpoint; while it is null,
// checkpoints do nothing.
xSrfCheckpointHook sCheckpointHook = nullptr;

void Checkpoint(uint32_t ms)
{
    if (sCheckpointHook)
        sCheckpointHook(ms);
}

// Header and directory words are stored most significant byte first, whatever the host's byte
// order.
uint32_t BigEndian32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// snprintf cuts the text to toSize - 1 characters and always terminates it when toSize is nonzero;
// a null source gives an empty string.
void CopyCut(char* to, size_t toSize, const char* from) { std::snprintf(to, toSize, "%s", from ? from : ""); }

// Code 4 for a damaged resource, naming its file in the detail text (not a name left from an earlier
// failure).
void RaiseDamaged(const char* fileName)
{
    // The detail is set before the throw so that it names this file, as the comment above
    // requires.
    xSetExceptionDetail(fileName);
    xThrow(4);
}

// "%c%c%c%c %ld": how a resource is named in messages.
void DescribeResource(char* text, size_t size, xSrfType type, int32_t id)
{
    // Example: the type "TEXT" with id 128 gives "TEXT 128", cut to size if needed.
    char typeText[5];
    std::snprintf(text, size, "%s %ld", xSrfTypeToText(type, typeText), static_cast<long>(id));
}
} // namespace

char* xSrfTypeToText(xSrfType type, char text[5])
{
    // Highest byte first: a value whose top byte is 'T', followed by 'E', 'X' and 'T', prints as
    // "TEXT".
    text[0] = static_cast<char>(type >> 24);
    text[1] = static_cast<char>(type >> 16);
    text[2] = static_cast<char>(type >> 8);
    text[3] = static_cast<char>(type);
    text[4] = '\0';
    return text;
}

// Replaces any earlier hook; passing null stops the checkpoint calls.
void xSrfSetCheckpointHook(xSrfCheckpointHook hook) { sCheckpointHook = hook; }

xSrf::xSrf(const char* name)
{
    // A fixed, zeroed table of cSrfMaxFiles records. If the allocation fails, m_files stays null
    // and StartRecord refuses every add with code 3.
    m_files = static_cast<FileRecord*>(
        xMemAlloc(sizeof(FileRecord) * cSrfMaxFiles, eAllocObject, __FILE__, __LINE__));
    if (m_files)
        std::memset(static_cast<void*>(m_files), 0, sizeof(FileRecord) * cSrfMaxFiles);
    // A placeholder name, kept when the name passed in is null.
    std::strcpy(m_name, "<?>");
    if (name)
        SetName(name);
}

xSrf::~xSrf()
{
    // Every record is closed and its directory freed before the table itself is released.
    RemoveFile(cSrfAllFiles);
    xMemFree(m_files, eAllocObject, __FILE__, __LINE__);
}

void xSrf::SetName(const char* name) { CopyCut(m_name, sizeof m_name, name); }

int16_t xSrf::HasFile(int16_t fileIndex) const
{
    // Scans only the used part of the table.
    for (int16_t i = 0; i < m_numFiles; ++i)
        if (m_files[i].fileIndex == fileIndex)
            return 1;
    return 0;
}

int16_t xSrf::GetVersion(int16_t fileIndex) const
{
    for (int16_t i = 0; i < m_numFiles; ++i)
        if (m_files[i].fileIndex == fileIndex)
            return m_files[i].version;
    // Gives 0 when no file has that index; a loaded record holds 1 or 2, as set by
    // ReadHeaderAndDirectory.
    return 0;
}

xSrf::FileRecord* xSrf::StartRecord(int16_t fileIndex, const char* name, uint32_t baseOffset)
{
    // A duplicate index is only reported and is still added; later lookups by that index find
    // whichever record comes first in the table.
    if (HasFile(fileIndex))
        xReportHere("You added more than 1 file to the same index.");
    if (m_numFiles >= cSrfMaxFiles || !m_files)
    {
        // Refused rather than written past the table; callers treat 3 as a file they cannot use.
        xReportHere("You have more than 100 files open.");
        xSetExceptionDetail(name);
        xThrow(3);
        return nullptr;
    }
    // The record is zeroed before it is filled, so fields the open step does not set, such as
    // image and the sizes, start empty.
    FileRecord& r = m_files[m_numFiles++];
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.fileIndex = fileIndex;
    r.hFile = cFileClosed;
    r.directory = nullptr;
    r.baseOffset = baseOffset;
    CopyCut(r.name, sizeof r.name, name);
    return &r;
}

void xSrf::OpenRecord(int16_t fileIndex, const char* name, uint32_t baseOffset,
                      const std::function<void(FileRecord&)>& open)
{
    const char* s = name;
    // A null name is refused with code 3 before any record is taken.
    if (!xVerify(s))
    {
        xThrow(3);
        return;
    }
    FileRecord* r = StartRecord(fileIndex, s, baseOffset);
    if (!r)
        return;
    // Every step inside may raise. xProtected hands back the code, so the half-made record can be
    // removed before the code is raised again.
    int16_t code = xProtected([&] {
        Checkpoint(400);
        open(*r);
        // For an image embedded at baseOffset, the read position moves to its start so that the
        // header is read from there.
        if (baseOffset != 0 && !xSrfSeek(*r, baseOffset))
            xThrow(3);
        ReadHeaderAndDirectory(*r);
    });
    if (code)
    {
        // The new record is the last one: remove it, not an older file under the same index.
        RemoveRecord(static_cast<int16_t>(r - m_files));
        // Only code 3 gets the name as its detail; other codes, such as 1 or an open failure, keep
        // the detail they set.
        if (code == 3)
            xSetExceptionDetail(s);
        xThrow(code);
    }
}

void xSrf::AddFile(int16_t fileIndex, const char* path, uint32_t baseOffset)
{
    OpenRecord(fileIndex, path, baseOffset, [&](FileRecord& r) {
        r.kind = typeCD;
        r.hFile = xFileOpen(path, eFileModeRead, cCreator, cFileType);
        if (r.hFile == cFileClosed)
            xThrow(cFileErrOpen);
    });
}

void xSrf::AddFile(int16_t fileIndex, const xFileSpec& spec, uint32_t baseOffset)
{
    OpenRecord(fileIndex, spec.c_str(), baseOffset, [&](FileRecord& r) {
        r.kind = typeCD;
        r.hFile = xFileOpen(spec, eFileModeRead, cCreator, cFileType);
        if (r.hFile == cFileClosed)
            xThrow(cFileErrOpen);
    });
}

void xSrf::AddImage(int16_t fileIndex, const void* image, size_t imageSize, const char* name,
                    uint32_t baseOffset)
{
    OpenRecord(fileIndex, name, baseOffset, [&](FileRecord& r) {
        r.kind = typeRAM;
        r.image = static_cast<const unsigned char*>(image);
        // A null image is recorded with size 0 and then refused with code 3, which removes the
        // record.
        r.imageSize = image ? imageSize : 0;
        if (!image)
            xThrow(3);
    });
}

void xSrf::ReadHeaderAndDirectory(FileRecord& r)
{
    unsigned char header[cSrfHeaderSize];
    // A source shorter than the header fails here with code 3.
    if (xSrfRead(r, header, sizeof header) != sizeof header)
        xThrow(3);
    uint32_t magic = BigEndian32(header);
    uint32_t totalSize = BigEndian32(header + 4);
    uint32_t dirSize = BigEndian32(header + 8);
    // Only the two magic words are accepted; the version later decides whether entries are read
    // with their on-disk size.
    if (magic == cMagicVersion1)
        r.version = 1;
    else if (magic == cMagicVersion2)
        r.version = 2;
    else
        xThrow(3);
    // The directory size is checked before it is narrowed below and used to allocate.
    if (dirSize >= cSrfMaxDirectorySize)
        xThrow(3);
    r.totalSize = totalSize;
    r.dirSize = static_cast<uint16_t>(dirSize);

    Checkpoint(300);
    // An empty directory still gets a 4-byte block, so directory is never null once this step
    // passes.
    r.directory = static_cast<uint32_t*>(xMemAlloc(dirSize ? dirSize : 4, eAllocObject, __FILE__, __LINE__));
    if (!r.directory)
        xThrow(1);
    Checkpoint(300);
    uint32_t got = dirSize ? xSrfRead(r, r.directory, dirSize) : 0;

    // A stand-alone file is exactly its image; an embedded image must fit inside the file.
    uint64_t fileSize = xSrfSize(r);
    // Example: an image at baseOffset 1000 with totalSize 5000 needs a file of at least 6000
    // bytes, while a stand-alone file must be exactly 5000.
    if (r.baseOffset == 0 ? fileSize != totalSize : fileSize < uint64_t(r.baseOffset) + totalSize)
        xThrow(3);
    if (got != dirSize)
        xThrow(3);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(r.directory);
    // Swaps each word in place to host order, so the walks and CountResources read the directory
    // as plain numbers.
    for (uint32_t i = 0; i < r.DirectoryWords(); ++i)
        r.directory[i] = BigEndian32(bytes + 4 * i);
    // Any fault here raises 3, and OpenRecord then removes the record and frees the directory.
    if (!xSrfDirectoryIsWhole(r))
    {
        xTrace("ERROR: xSrf: the directory of %s is damaged.", r.name);
        xThrow(3);
    }
}

void xSrf::RemoveFile(int16_t fileIndex)
{
    if (fileIndex == cSrfAllFiles)
    {
        // Each removal moves the last record into position 0, so this loop empties the table from
        // the front.
        while (m_numFiles > 0)
            RemoveRecord(0);
        return;
    }
    // Only the first record with that index is removed; an index that is not loaded is ignored.
    for (int16_t i = 0; i < m_numFiles; ++i)
        if (m_files[i].fileIndex == fileIndex)
        {
            RemoveRecord(i);
            return;
        }
}

void xSrf::RemoveRecord(int16_t position)
{
    if (!xVerify(position >= 0 && position < m_numFiles))
        return;
    FileRecord& r = m_files[position];
    // The file is closed and the directory freed, then the last record is copied into the hole.
    // Table order is not kept, and the positions of other records may change.
    xSrfClose(r);
    xMemFree(r.directory, eAllocObject, __FILE__, __LINE__);
    r.directory = nullptr;
    --m_numFiles;
    if (position != m_numFiles)
        r = m_files[m_numFiles];
}

// Files are searched in table order and the first match wins. entry receives a copy, while *file
// points into the table and stays valid only until a record is removed.
bool xSrf::FindEntry(xSrfType type, int32_t id, int16_t fileIndex, FileRecord** file, Entry& entry) const
{
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        FileRecord& r = m_files[i];
        if (fileIndex != cSrfAllFiles && r.fileIndex != fileIndex)
            continue;
        bool found = xSrfWalkEntries(r, type, false, [&](const xSrfEntryInfo& info) {
            if (info.id != id)
                return false;
            entry = info;
            return true;
        });
        if (found)
        {
            *file = &r;
            return true;
        }
    }
    return false;
}

uint32_t xSrf::GetResourceSize(xSrfType type, int32_t id) const
{
    FileRecord* file = nullptr;
    Entry entry{};
    // Gives 0 both for a missing resource and for one stored with size 0.
    return FindEntry(type, id, cSrfAllFiles, &file, entry) ? entry.size : 0;
}

uint16_t xSrf::CountResources(xSrfType type, int16_t fileIndex) const
{
    uint32_t count = 0;
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        const FileRecord& r = m_files[i];
        if (fileIndex != cSrfAllFiles && r.fileIndex != fileIndex)
            continue;
        uint32_t words = r.DirectoryWords();
        // Each group holds a type word, then a word whose low 16 bits count its entries, then
        // those entries. For example, with 2 entries and EntryWords() of 3, the next group begins
        // 8 words on.
        for (uint32_t g = 0; g + 2 <= words; g += 2 + (r.directory[g + 1] & 0xFFFF) * r.EntryWords())
            if (r.directory[g] == type)
                count += r.directory[g + 1] & 0xFFFF;
    }
    // The sum is kept in 32 bits, so a total above 65535 is caught here instead of wrapping
    // silently in the narrowing.
    xAssert(count < 0x10000L);
    return static_cast<uint16_t>(count);
}

int32_t xSrf::GetIndexedResourceID(xSrfType type, uint16_t n, int16_t fileIndex) const
{
    // n is zero-based and counts across files in table order, because seen is not reset per file.
    // With 3 matching entries in the first file, n = 4 picks the second entry of the next file.
    uint32_t seen = 0;
    int32_t id = 0;
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        const FileRecord& r = m_files[i];
        if (fileIndex != cSrfAllFiles && r.fileIndex != fileIndex)
            continue;
        bool found = xSrfWalkEntries(r, type, false, [&](const xSrfEntryInfo& info) {
            if (seen++ != n)
                return false;
            id = info.id;
            return true;
        });
        if (found)
            return id;
    }
    // An n at or past the number of matching entries raises 6.
    xReportHere("There aren't that many resources of that type.");
    xThrow(6);
    return 0;
}

uint16_t xSrf::CountEntries(int16_t fileIndex) const
{
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        // The index is matched literally here, as it is in GetEntry.
        if (m_files[i].fileIndex != fileIndex)
            continue;
        uint32_t count = 0;
        // The callback never stops the walk, so every entry the walk yields is counted.
        xSrfWalkEntries(m_files[i], 0, true, [&](const xSrfEntryInfo&) {
            ++count;
            return false;
        });
        return static_cast<uint16_t>(count);
    }
    return 0;
}

bool xSrf::GetEntry(int16_t fileIndex, uint16_t n, xSrfEntryInfo& info) const
{
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        if (m_files[i].fileIndex != fileIndex)
            continue;
        uint32_t seen = 0;
        // n is zero-based within this one file; the result is false when n lies past its last
        // entry.
        return xSrfWalkEntries(m_files[i], 0, true, [&](const xSrfEntryInfo& e) {
            if (seen++ != n)
                return false;
            info = e;
            return true;
        });
    }
    return false;
}

uint32_t xSrf::ReadChunked(FileRecord& r, unsigned char* buf, uint32_t count, uint32_t dataOffset)
{
    uint16_t hFile = r.hFile;
    // RAM images have no handle, so an open handle is required only for file records.
    if (r.kind != typeRAM && !xVerify(hFile != cFileClosed))
        return 0;
    if (!xVerify(buf))
        return 0;
    if (count == 0)
        return 0;
    Checkpoint(1600);
    // Later pieces start on 32 KB boundaries of the data offset.
    uint32_t piece = cPieceSize - dataOffset % cPieceSize;
    uint32_t total = 0;
    for (uint32_t done = 0; done < count; done += piece, piece = cPieceSize)
    {
        if (piece > count - done)
            piece = count - done;
        uint32_t actual = xSrfRead(r, buf + done, piece);
        Checkpoint(500);
        // A file cut after it was opened meets its end here: a short read, which the caller reports as a
        // damaged file.
        if (actual == cEOF)
            break;
        total += actual;
        // A short piece ends the loop; total then holds the bytes that did arrive.
        if (actual != piece)
            break;
    }
    return total;
}

void* xSrf::GetResource(xSrfType type, int32_t id, int16_t fileIndex, const char* file, uint16_t line)
{
    Checkpoint(350);
    char text[48];
    DescribeResource(text, sizeof text, type, id);
    FileRecord* f = nullptr;
    Entry e{};
    // A missing resource raises 6, with the "TYPE id" text as its detail.
    if (!FindEntry(type, id, fileIndex, &f, e))
    {
        xTrace("Resource not found error: %s", text);
        xSetExceptionDetail(text);
        xThrow(6);
        return nullptr;
    }

    // Everything checked below comes from the file: a fault is a trace line and code 4 with the file's
    // name as the detail, never a box (a box would stop the show's delivery pass).
    bool version2 = f->version == 2;
    // Version 2 entries occupy sizeOnDisk bytes in the file; version 1 uses size for both the
    // stored and the delivered length.
    uint32_t byteCount = version2 ? e.sizeOnDisk : e.size;
    // The data must lie inside the image before anything is allocated.
    if (uint64_t(e.offset) + byteCount > f->totalSize)
    {
        xTrace("ERROR: xSrf: resource %s lies outside %s.", text, f->name);
        RaiseDamaged(f->name);
        return nullptr;
    }
    if (version2 && e.sizeOnDisk != e.size)
    {
        // A stored (compressed) form; there is no decompressor, so it is refused before allocating.
        if (e.sizeOnDisk > e.size)
            xTrace("ERROR: Compressed data should be smaller than uncompressed data. (%s in %s)", text,
                   f->name);
        if (e.sizeOnDisk < 2)
            xTrace("ERROR: We need at least 1 byte of comrpessed data. (%s in %s)", text, f->name);
        unsigned char method = 0;
        // The first stored byte is read only to name the method in a trace; whatever it holds, the
        // resource is refused below.
        if (e.sizeOnDisk >= 1 && xSrfSeek(*f, uint64_t(f->baseOffset) + e.offset) &&
            xSrfRead(*f, &method, 1) == 1 && method != 1)
            xTrace("ERROR: Only 1 compression format defined. (%s in %s has method %u)", text, f->name,
                   static_cast<unsigned>(method));
        xTrace("ERROR: No comrpesion fomrats (%s in %s)", text, f->name);
        RaiseDamaged(f->name);
        return nullptr;
    }

    unsigned char* block = nullptr;
    int16_t code = xProtected([&] {
        Checkpoint(300);
        // One byte more than the resource, left zero, so text resources always end in a NUL.
        block = static_cast<unsigned char*>(std::calloc(size_t(e.size) + 1, 1));
        if (!block)
        {
            xTrace("Allocation failed: Resource: Size %lu, %s line %u.", static_cast<unsigned long>(e.size),
                   file ? file : "", static_cast<unsigned>(line));
            xThrow(1);
        }
        Checkpoint(300);
        char label[MESSAGE_STRING_SIZE];
        std::snprintf(label, sizeof label, "(%s) %s ", text, file ? file : "");
        // The block is registered before any read, so a failure below releases a block the
        // registry knows.
        xMemRegister(block, eResourceObject, label, line, e.size);
        if (!xSrfSeek(*f, uint64_t(f->baseOffset) + e.offset))
        {
            xTrace("ERROR: xSrf: cannot reach resource %s in %s.", text, f->name);
            RaiseDamaged(f->name);
        }
        // Piece boundaries follow the resource's offset inside the image, not inside the file, so
        // baseOffset plays no part in them.
        uint32_t got = ReadChunked(*f, block, byteCount, e.offset);
        if (got != byteCount)
        {
            xTrace("ERROR: xSrf: short read of resource %s in %s.", text, f->name);
            RaiseDamaged(f->name);
        }
    });
    if (code)
    {
        // Frees a partly filled block, or nothing when calloc failed, before the code is raised to
        // the caller.
        xSrfReleaseResource(block, __FILE__, __LINE__);
        xThrow(code);
        return nullptr;
    }
    return block;
}

char* xSrf::GetString(xSrfType type, int32_t id, int16_t fileIndex, const char* file, uint16_t line)
{
    // GetResource raises when the resource is missing, so the lookup below finds the same entry
    // and its size.
    char* text = static_cast<char*>(GetResource(type, id, fileIndex, file, line));
    if (!text)
        return nullptr;
    uint32_t size = 0;
    FileRecord* f = nullptr;
    Entry e{};
    if (FindEntry(type, id, fileIndex, &f, e))
        size = e.size;
    // The block's own NUL pad keeps such a text safe to read; it is the file's fault, not the program's.
    if (!std::memchr(text, 0, size))
        xTrace("Attention: String resource not null terminated!! (%s)", f ? f->name : "");
    // Only size bytes are converted; the zero pad past them stays as it is.
    xSrfMacRomanToWindows(text, size);
    return text;
}

void xSrfReleaseResourceAt(void** block, const char* file, uint16_t line)
{
    // A null holder or block does nothing, so releasing an empty result is harmless.
    if (!block || !*block)
        return;
    xMemUnregister(*block, eResourceObject, file, line);
    // Clearing the caller's pointer makes a second release of the same holder do nothing.
    std::free(*block);
    *block = nullptr;
}

void xSrfResizeResourceAt(void** block, uint32_t newSize)
{
    if (!xVerify(block && *block))
        return;
    void* old = *block;
    uintptr_t oldAddress = reinterpret_cast<uintptr_t>(old);
    // Allocates one byte past the new size for the zero pad, as GetResource does.
    void* moved = std::realloc(old, size_t(newSize) + 1);
    // realloc leaves the old block in place when it fails, so *block still holds the old data when
    // code 1 is raised.
    if (!moved)
    {
        xTrace("Allocation failed: Resource: Size %lu.", static_cast<unsigned long>(newSize));
        xThrow(1);
        return;
    }
    static_cast<unsigned char*>(moved)[newSize] = 0;
    // Only a moved block needs its registered address changed; a block resized in place keeps its
    // entry.
    if (reinterpret_cast<uintptr_t>(moved) != oldAddress)
        xMemRenameAddress(oldAddress, eResourceObject, moved);
    *block = moved;
}
