// The SRF reader: header and directory checks, lookups over the in-memory directory, chunked loading of
// resource data, and the directory listing.
#include "XPlat/X/xSrf.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint32_t cPieceSize = 0x8000;
// Macintosh creator and file type passed to the file layer.
constexpr uint32_t cCreator = xSrfMakeType("????");
constexpr uint32_t cFileType = xSrfMakeType("TEXT");
constexpr uint32_t cMagicVersion1 = xSrfMakeType("srf1");
constexpr uint32_t cMagicVersion2 = xSrfMakeType("srf2");
constexpr xSrfType cStringType = xSrfMakeType("STR ");
constexpr size_t cPreviewMax = 100;
constexpr size_t cPreviewSameLine = 26;
constexpr size_t cPreviewCut = 76;

xSrfCheckpointHook sCheckpointHook = nullptr;

void Checkpoint(uint32_t ms)
{
    if (sCheckpointHook)
        sCheckpointHook(ms);
}

uint32_t BigEndian32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void CopyCut(char* to, size_t toSize, const char* from) { std::snprintf(to, toSize, "%s", from ? from : ""); }

// "%c%c%c%c %ld": how a resource is named in messages.
void DescribeResource(char* text, size_t size, xSrfType type, int32_t id)
{
    char typeText[5];
    std::snprintf(text, size, "%s %ld", xSrfTypeToText(type, typeText), static_cast<long>(id));
}
} // namespace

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
struct xSrf::FileRecord : xSrfFileRecord
{
};

struct xSrf::Entry
{
    xSrfType type;
    int32_t id;
    uint32_t offset;
    uint32_t size;
    uint32_t sizeOnDisk;
};

namespace
{
// The storage behind a record: positions are from the start of the file (or image), not the SRF base.
// Positions beyond what the file layer can seek to fail the seek.
bool SourceSeek(xSrfFileRecord& r, uint64_t position)
{
    r.position = position;
    if (r.kind == typeRAM)
        return true;
    if (position > INT32_MAX)
        return false;
    return xFileSeek(r.hFile, static_cast<int32_t>(position), eSeekStart) == position;
}

// Bytes read, or cEOF when nothing could be read at the end of the file.
uint32_t SourceRead(xSrfFileRecord& r, void* buf, uint32_t count)
{
    if (r.kind != typeRAM)
        return xFileRead(r.hFile, buf, count);
    if (r.position >= r.imageSize)
        return count ? cEOF : 0;
    uint64_t available = r.imageSize - r.position;
    uint32_t n = available < count ? static_cast<uint32_t>(available) : count;
    std::memcpy(buf, r.image + r.position, n);
    r.position += n;
    return n;
}

uint64_t SourceSize(const xSrfFileRecord& r)
{
    if (r.kind == typeRAM)
        return r.imageSize;
    int32_t size = xFileGetSize(r.hFile);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

void SourceClose(xSrfFileRecord& r)
{
    if (r.hFile != cFileClosed)
        xFileClose(r.hFile);
    r.hFile = cFileClosed;
    r.image = nullptr;
    r.imageSize = 0;
}

// Every group header and all of its entries must lie inside the directory.
bool DirectoryIsWhole(const xSrfFileRecord& r)
{
    uint32_t words = r.DirectoryWords();
    uint32_t g = 0;
    while (g < words)
    {
        if (words - g < 2)
            return false;
        uint32_t count = r.directory[g + 1] & 0xFFFF;
        if ((words - g - 2) / r.EntryWords() < count)
            return false;
        g += 2 + count * r.EntryWords();
    }
    return true;
}

// Walks the groups of one file; visit(entry) returns true to stop. Returns whether it stopped.
template <class Visit> bool WalkEntries(const xSrfFileRecord& r, xSrfType type, bool anyType, Visit&& visit)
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
} // namespace

char* xSrfTypeToText(xSrfType type, char text[5])
{
    text[0] = static_cast<char>(type >> 24);
    text[1] = static_cast<char>(type >> 16);
    text[2] = static_cast<char>(type >> 8);
    text[3] = static_cast<char>(type);
    text[4] = '\0';
    return text;
}

void xSrfSetCheckpointHook(xSrfCheckpointHook hook) { sCheckpointHook = hook; }

xSrf::xSrf(const char* name)
{
    m_files = static_cast<FileRecord*>(
        xMemAlloc(sizeof(FileRecord) * cSrfMaxFiles, eAllocObject, __FILE__, __LINE__));
    if (m_files)
        std::memset(static_cast<void*>(m_files), 0, sizeof(FileRecord) * cSrfMaxFiles);
    std::strcpy(m_name, "<?>");
    if (name)
        SetName(name);
}

xSrf::~xSrf()
{
    RemoveFile(cSrfAllFiles);
    xMemFree(m_files, eAllocObject, __FILE__, __LINE__);
}

void xSrf::SetName(const char* name) { CopyCut(m_name, sizeof m_name, name); }

int16_t xSrf::HasFile(int16_t fileIndex) const
{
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
    return 0;
}

xSrf::FileRecord* xSrf::StartRecord(int16_t fileIndex, const char* name, uint32_t baseOffset)
{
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
    if (!xVerify(s))
    {
        xThrow(3);
        return;
    }
    FileRecord* r = StartRecord(fileIndex, s, baseOffset);
    if (!r)
        return;
    int16_t code = xProtected([&] {
        Checkpoint(400);
        open(*r);
        if (baseOffset != 0 && !SourceSeek(*r, baseOffset))
            xThrow(3);
        ReadHeaderAndDirectory(*r);
    });
    if (code)
    {
        // The new record is the last one: remove it, not an older file under the same index.
        RemoveRecord(static_cast<int16_t>(r - m_files));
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
        r.imageSize = image ? imageSize : 0;
        if (!image)
            xThrow(3);
    });
}

void xSrf::ReadHeaderAndDirectory(FileRecord& r)
{
    unsigned char header[cSrfHeaderSize];
    if (SourceRead(r, header, sizeof header) != sizeof header)
        xThrow(3);
    uint32_t magic = BigEndian32(header);
    uint32_t totalSize = BigEndian32(header + 4);
    uint32_t dirSize = BigEndian32(header + 8);
    if (magic == cMagicVersion1)
        r.version = 1;
    else if (magic == cMagicVersion2)
        r.version = 2;
    else
        xThrow(3);
    if (dirSize >= cSrfMaxDirectorySize)
        xThrow(3);
    r.totalSize = totalSize;
    r.dirSize = static_cast<uint16_t>(dirSize);

    Checkpoint(300);
    r.directory = static_cast<uint32_t*>(xMemAlloc(dirSize ? dirSize : 4, eAllocObject, __FILE__, __LINE__));
    if (!r.directory)
        xThrow(1);
    Checkpoint(300);
    uint32_t got = dirSize ? SourceRead(r, r.directory, dirSize) : 0;

    // A stand-alone file is exactly its image; an embedded image must fit inside the file.
    uint64_t fileSize = SourceSize(r);
    if (r.baseOffset == 0 ? fileSize != totalSize : fileSize < uint64_t(r.baseOffset) + totalSize)
        xThrow(3);
    if (got != dirSize)
        xThrow(3);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(r.directory);
    for (uint32_t i = 0; i < r.DirectoryWords(); ++i)
        r.directory[i] = BigEndian32(bytes + 4 * i);
    if (!DirectoryIsWhole(r))
    {
        xTrace("ERROR: xSrf: the directory of %s is damaged.", r.name);
        xThrow(3);
    }
}

void xSrf::RemoveFile(int16_t fileIndex)
{
    if (fileIndex == cSrfAllFiles)
    {
        while (m_numFiles > 0)
            RemoveRecord(0);
        return;
    }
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
    SourceClose(r);
    xMemFree(r.directory, eAllocObject, __FILE__, __LINE__);
    r.directory = nullptr;
    --m_numFiles;
    if (position != m_numFiles)
        r = m_files[m_numFiles];
}

bool xSrf::FindEntry(xSrfType type, int32_t id, int16_t fileIndex, FileRecord** file, Entry& entry) const
{
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        FileRecord& r = m_files[i];
        if (fileIndex != cSrfAllFiles && r.fileIndex != fileIndex)
            continue;
        bool found = WalkEntries(r, type, false, [&](const xSrfEntryInfo& info) {
            if (info.id != id)
                return false;
            entry = Entry{info.type, info.id, info.offset, info.size, info.sizeOnDisk};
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
        for (uint32_t g = 0; g + 2 <= words; g += 2 + (r.directory[g + 1] & 0xFFFF) * r.EntryWords())
            if (r.directory[g] == type)
                count += r.directory[g + 1] & 0xFFFF;
    }
    xAssert(count < 0x10000L);
    return static_cast<uint16_t>(count);
}

int32_t xSrf::GetIndexedResourceID(xSrfType type, uint16_t n, int16_t fileIndex) const
{
    uint32_t seen = 0;
    int32_t id = 0;
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        const FileRecord& r = m_files[i];
        if (fileIndex != cSrfAllFiles && r.fileIndex != fileIndex)
            continue;
        bool found = WalkEntries(r, type, false, [&](const xSrfEntryInfo& info) {
            if (seen++ != n)
                return false;
            id = info.id;
            return true;
        });
        if (found)
            return id;
    }
    xReportHere("There aren't that many resources of that type.");
    xThrow(6);
    return 0;
}

uint16_t xSrf::CountEntries(int16_t fileIndex) const
{
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        if (m_files[i].fileIndex != fileIndex)
            continue;
        uint32_t count = 0;
        WalkEntries(m_files[i], 0, true, [&](const xSrfEntryInfo&) {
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
        return WalkEntries(m_files[i], 0, true, [&](const xSrfEntryInfo& e) {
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
        uint32_t actual = SourceRead(r, buf + done, piece);
        Checkpoint(500);
        if (!xVerify(actual != cEOF))
            break;
        total += actual;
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
    if (!FindEntry(type, id, fileIndex, &f, e))
    {
        xTrace("Resource not found error: %s", text);
        xSetExceptionDetail(text);
        xThrow(6);
        return nullptr;
    }

    bool version2 = f->version == 2;
    uint32_t byteCount = version2 ? e.sizeOnDisk : e.size;
    // Entries come from the file: their data must lie inside the image before anything is allocated.
    if (uint64_t(e.offset) + byteCount > f->totalSize)
    {
        xTrace("ERROR: xSrf: resource %s lies outside %s.", text, f->name);
        xThrow(4);
        return nullptr;
    }
    if (version2 && e.sizeOnDisk != e.size)
    {
        // A stored (compressed) form; there is no decompressor, so it is refused before allocating.
        if (e.sizeOnDisk > e.size)
            xReportHere("Compressed data should be smaller than uncompressed data.");
        if (e.sizeOnDisk < 2)
            xReportHere("We need at least 1 byte of comrpessed data.");
        unsigned char method = 0;
        if (e.sizeOnDisk >= 1 && SourceSeek(*f, uint64_t(f->baseOffset) + e.offset) &&
            SourceRead(*f, &method, 1) == 1 && method != 1)
            xReportHere("Only 1 compression format defined.");
        xReportHere("No comrpesion fomrats");
        xThrow(4);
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
        xMemRegister(block, eResourceObject, label, line, e.size);
        SourceSeek(*f, uint64_t(f->baseOffset) + e.offset);
        uint32_t got = ReadChunked(*f, block, byteCount, e.offset);
        if (got != byteCount)
        {
            xTrace("ERROR: xSrf: short read of resource %s in %s.", text, f->name);
            xThrow(4);
        }
    });
    if (code)
    {
        xSrfReleaseResource(block, __FILE__, __LINE__);
        xThrow(code);
        return nullptr;
    }
    return block;
}

char* xSrf::GetString(xSrfType type, int32_t id, int16_t fileIndex, const char* file, uint16_t line)
{
    char* text = static_cast<char*>(GetResource(type, id, fileIndex, file, line));
    if (!text)
        return nullptr;
    uint32_t size = 0;
    FileRecord* f = nullptr;
    Entry e{};
    if (FindEntry(type, id, fileIndex, &f, e))
        size = e.size;
    if (!std::memchr(text, 0, size))
        xReportHere("String resource not null terminated!!");
    xSrfMacRomanToWindows(text, size);
    return text;
}

void xSrf::PrintEntry(const FileRecord& r, const Entry& e) const
{
    FileRecord& file = const_cast<FileRecord&>(r);
    unsigned method = 0;
    bool inside = uint64_t(e.offset) < r.totalSize;
    if (r.version == 2 && e.sizeOnDisk != e.size && inside)
    {
        unsigned char byte = 0;
        SourceSeek(file, uint64_t(r.baseOffset) + e.offset);
        if (SourceRead(file, &byte, 1) == 1)
            method = byte;
    }
    char preview[cPreviewMax + 1] = "";
    if (e.type == cStringType && inside)
    {
        uint64_t room = r.totalSize - uint64_t(e.offset);
        uint32_t want = e.size < cPreviewMax ? e.size : static_cast<uint32_t>(cPreviewMax);
        if (want > room)
            want = static_cast<uint32_t>(room);
        SourceSeek(file, uint64_t(r.baseOffset) + e.offset);
        uint32_t got = want ? SourceRead(file, preview, want) : 0;
        preview[got != cEOF && got <= want ? got : 0] = '\0';
    }
    char typeText[5];
    xSrfTypeToText(e.type, typeText);
    unsigned long id = static_cast<uint32_t>(e.id);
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
    static const char* const cKindNames[] = {"typeCD", "typeHD", "typeRAM"};
    xTrace("Directory of xSrf: %s", m_name);
    for (int16_t i = 0; i < m_numFiles; ++i)
    {
        const FileRecord& r = m_files[i];
        xTrace("File #%x: Name = %s  FileIndex = %x  Version = %x", static_cast<unsigned>(i), r.name,
               static_cast<unsigned>(static_cast<uint16_t>(r.fileIndex)), static_cast<unsigned>(r.version));
        xTrace("  Type = %s", r.kind >= 0 && r.kind <= typeRAM ? cKindNames[r.kind] : "?");
        xTrace("  ContentsSize = %lx, Size = %lx", static_cast<unsigned long>(r.DirectoryWords()),
               static_cast<unsigned long>(r.totalSize));
        xTrace("  ResType       ResID   SizeOnDisk  CompMethod");
        WalkEntries(r, 0, true, [&](const xSrfEntryInfo& info) {
            PrintEntry(r, Entry{info.type, info.id, info.offset, info.size, info.sizeOnDisk});
            return false;
        });
    }
}

void xSrfReleaseResourceAt(void** block, const char* file, uint16_t line)
{
    if (!block || !*block)
        return;
    xMemUnregister(*block, eResourceObject, file, line);
    std::free(*block);
    *block = nullptr;
}

void xSrfResizeResourceAt(void** block, uint32_t newSize)
{
    if (!xVerify(block && *block))
        return;
    void* old = *block;
    uintptr_t oldAddress = reinterpret_cast<uintptr_t>(old);
    void* moved = std::realloc(old, size_t(newSize) + 1);
    if (!moved)
    {
        xTrace("Allocation failed: Resource: Size %lu.", static_cast<unsigned long>(newSize));
        xThrow(1);
        return;
    }
    static_cast<unsigned char*>(moved)[newSize] = 0;
    if (reinterpret_cast<uintptr_t>(moved) != oldAddress)
        xMemRename(reinterpret_cast<void*>(oldAddress), eResourceObject, moved);
    *block = moved;
}
