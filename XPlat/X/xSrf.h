// The SRF resource file reader: up to 100 open SRF files under caller-chosen indexes, resources loaded by
// four-character type and 32-bit ID into blocks the caller owns.
#pragma once
#include "XPlat/X/xMemory.h"
#include <cstddef>
#include <cstdint>
#include <functional>

class xFileSpec;
struct xSrfFileRecord;

// Four-character resource type: the first character is the most significant byte.
using xSrfType = uint32_t;
constexpr xSrfType xSrfMakeType(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}
// Writes the type's four characters and a NUL into text; returns text.
char* xSrfTypeToText(xSrfType type, char text[5]);

// In lookups any file; in RemoveFile every file.
constexpr int16_t cSrfAllFiles = static_cast<int16_t>(0x8001);
constexpr int cSrfMaxFiles = 100;
constexpr uint32_t cSrfMaxDirectorySize = 0xFFFC;
constexpr size_t cSrfHeaderSize = 12;
constexpr size_t cSrfNameSize = 64;
constexpr size_t cSrfReaderNameSize = 34;

// Where a file record's bytes come from.
enum : int16_t
{
    typeCD = 0, // an open file, read through its handle
    typeHD = 1,
    typeRAM = 2, // an SRF image in memory
};

// What one directory entry says (for listings and tools).
struct xSrfEntryInfo
{
    xSrfType type;
    int32_t id;
    uint32_t offset;     // from the SRF base
    uint32_t size;       // size when loaded
    uint32_t sizeOnDisk; // equals size in version 1
};

// The reader announces how long its next blocking step may take so the sound mixer can queue enough audio.
// Nothing listens until the sound code connects a hook; nullptr disconnects it.
using xSrfCheckpointHook = void (*)(uint32_t ms);
void xSrfSetCheckpointHook(xSrfCheckpointHook hook);

class xSrf : public xObject
{
public:
    explicit xSrf(const char* name);
    ~xSrf();
    xSrf(const xSrf&) = delete;
    xSrf& operator=(const xSrf&) = delete;

    void SetName(const char* name);
    const char* GetName() const { return m_name; }

    // Opens an SRF file found along the file layer's search path; the image starts at baseOffset.
    // Raises 3 for an invalid or damaged file, the file layer's code for one that cannot be opened; the
    // record is removed again.
    void AddFile(int16_t fileIndex, const char* path, uint32_t baseOffset);
    // The same with a full path.
    void AddFile(int16_t fileIndex, const xFileSpec& spec, uint32_t baseOffset);
    // The same over an SRF image in memory (storage kind typeRAM); the image stands for the whole file
    // and must outlive the record. name is shown in listings and error details.
    void AddImage(int16_t fileIndex, const void* image, size_t imageSize, const char* name,
                  uint32_t baseOffset);
    void RemoveFile(int16_t fileIndex);
    int16_t HasFile(int16_t fileIndex) const;
    int16_t GetNumFiles() const { return m_numFiles; }

    // Loads a resource into a fresh block (one NUL byte beyond its size); raises 6 when it does not exist,
    // 4 when it cannot be read, 1 when memory is refused. Free the block with xSrfReleaseResource.
    void* GetResource(xSrfType type, int32_t id, int16_t fileIndex, const char* file, uint16_t line);
    // As GetResource for NUL-terminated Mac OS Roman text, converted to the Windows-1252 character set.
    char* GetString(xSrfType type, int32_t id, int16_t fileIndex, const char* file, uint16_t line);
    uint32_t GetResourceSize(xSrfType type, int32_t id) const;
    uint16_t CountResources(xSrfType type, int16_t fileIndex) const;
    int32_t GetIndexedResourceID(xSrfType type, uint16_t n, int16_t fileIndex) const;

    // Every entry of one file, in directory order.
    uint16_t CountEntries(int16_t fileIndex) const;
    bool GetEntry(int16_t fileIndex, uint16_t n, xSrfEntryInfo& info) const;
    // Version (1 or 2) of the file under fileIndex, 0 when there is none.
    int16_t GetVersion(int16_t fileIndex) const;

    void PrintDirectory() const;

private:
    using FileRecord = xSrfFileRecord;
    using Entry = xSrfEntryInfo;

    FileRecord* StartRecord(int16_t fileIndex, const char* name, uint32_t baseOffset);
    void OpenRecord(int16_t fileIndex, const char* name, uint32_t baseOffset,
                    const std::function<void(FileRecord&)>& open);
    void RemoveRecord(int16_t position);
    void ReadHeaderAndDirectory(FileRecord& r);
    bool FindEntry(xSrfType type, int32_t id, int16_t fileIndex, FileRecord** file, Entry& entry) const;
    uint32_t ReadChunked(FileRecord& r, unsigned char* buf, uint32_t count, uint32_t dataOffset);
    void PrintEntry(const FileRecord& r, const Entry& e) const;

    FileRecord* m_files;
    int16_t m_numFiles = 0;
    char m_name[cSrfReaderNameSize];
};

// Frees a loaded block and sets the pointer to null; a null pointer is left alone.
void xSrfReleaseResourceAt(void** block, const char* file, uint16_t line);
template <class T> void xSrfReleaseResource(T*& block, const char* file, uint16_t line)
{
    void* p = const_cast<void*>(static_cast<const void*>(block));
    xSrfReleaseResourceAt(&p, file, line);
    block = static_cast<T*>(p);
}
// Gives a loaded block a new size (keeping the NUL beyond it); raises 1 when memory is refused.
void xSrfResizeResourceAt(void** block, uint32_t newSize);
template <class T> void xSrfResizeResource(T*& block, uint32_t newSize)
{
    void* p = const_cast<void*>(static_cast<const void*>(block));
    xSrfResizeResourceAt(&p, newSize);
    block = static_cast<T*>(p);
}

// Converts Mac OS Roman bytes 0x80-0xD9 in place to their Windows-1252 counterparts (or a close ASCII
// letter where Windows-1252 has none); other bytes are left as they are.
void xSrfMacRomanToWindows(char* text, size_t length);
