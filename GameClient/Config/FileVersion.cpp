// The version record is found in a program file by its marker, read in chunks so that large files cost
// little memory.
#include "GameClient/Config/FileVersion.h"
#include "GameClient/Config/VersionRecord.h"
#include "XPlat/X/xModule.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

namespace
{
// A record without a fixed part passes. One with a fixed part must fit VersionFixedPart and carry
// the signature, which rejects stray bytes that merely match the marker.
bool Plausible(const VersionRecord& r)
{
    return r.fixedSize == 0 ||
           (r.fixedSize <= sizeof(VersionFixedPart) && r.fixed.signature == cVersionFixedSignature);
}

// When the buffer is usable it is emptied first, so a missing key leaves "" rather than old text.
// The copy is cut to size - 1 bytes: length 10 into size 8 copies 7 bytes, then NUL.
void CopyText(const VersionRecord& record, const char* key, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    const void* value = nullptr;
    size_t length = 0;
    if (!VersionRecordQuery(record, key, &value, &length))
        return;
    size_t n = std::min(length, size - 1);
    std::memcpy(buffer, value, n);
    buffer[n] = '\0';
}
} // namespace

bool ReadVersionRecord(const char* path, VersionRecord* record)
{
    if (!path || !*path || !record)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The marker is taken from our own record at run time, so the file holds its bytes only there.
    const char* marker = ProgramVersionRecord().marker;
    // The searcher is built once and reused for every chunk.
    std::boyer_moore_horspool_searcher searcher(marker, marker + cVersionMarkerSize);
    std::vector<char> chunk(1 << 16);
    size_t kept = 0;
    std::streamoff chunkStart = 0; // file offset of chunk[0]
    while (true)
    {
        in.read(chunk.data() + kept, static_cast<std::streamsize>(chunk.size() - kept));
        // have counts the tail kept from the previous chunk plus the bytes just read.
        size_t have = kept + static_cast<size_t>(in.gcount());
        // Fewer bytes than one marker means the file ended without a hit; an empty file ends here
        // too.
        if (have < cVersionMarkerSize)
            return false;
        auto begin = chunk.begin();
        auto end = chunk.begin() + static_cast<long>(have);
        // Every match in the chunk is tried in turn. When a candidate fails, the search resumes
        // one byte after it.
        for (auto hit = std::search(begin, end, searcher); hit != end;
             hit = std::search(hit + 1, end, searcher))
        {
            // at is the absolute file offset of the match. A second stream reads the record from
            // there, so the main stream's position and chunk stay untouched, and a record that
            // runs past the chunk's end is still read whole.
            std::streamoff at = chunkStart + (hit - begin);
            std::ifstream again(path, std::ios::binary);
            again.seekg(at);
            VersionRecord candidate;
            again.read(reinterpret_cast<char*>(&candidate), sizeof candidate);
            // A short read near the end of the file rejects the candidate.
            if (again.gcount() == static_cast<std::streamsize>(sizeof candidate) && Plausible(candidate))
            {
                // Forcing a NUL at the end of strings keeps later text lookups inside the record.
                candidate.strings[sizeof candidate.strings - 1] = '\0';
                *record = candidate;
                return true;
            }
        }
        // The main stream fails after a short read, so this chunk was the file's last one.
        if (!in)
            return false;
        // Keep the tail so that a marker across two chunks is found.
        kept = cVersionMarkerSize - 1;
        std::memmove(chunk.data(), chunk.data() + have - kept, kept);
        // chunkStart moves on by the bytes dropped, so chunk[0] still maps to its file offset:
        // after a first full chunk of 65536 bytes with k bytes kept, it is 65536 - k.
        chunkStart += static_cast<std::streamoff>(have - kept);
    }
}

bool GetFileVersion(const char* path, int32_t* major, int32_t* minor, int32_t* release, int32_t* build,
                    char* description, size_t descriptionSize, char* comments, size_t commentsSize,
                    char* specialBuild, size_t specialBuildSize)
{
    // These stay zero when there is no record or no fixed part, so every number output is then 0.
    int32_t parts[4] = {0, 0, 0, 0};
    VersionRecord record{};
    bool found = false;
    if (ReadVersionRecord(path, &record))
    {
        const void* value = nullptr;
        size_t length = 0;
        // "\\" queries the fixed part, and the answer must be at least as long as
        // VersionFixedPart.
        if (VersionRecordQuery(record, "\\", &value, &length) && length >= sizeof(VersionFixedPart))
        {
            const VersionFixedPart* fixed = static_cast<const VersionFixedPart*>(value);
            // Each 32-bit word packs two 16-bit numbers: MS 0x00020005 gives major 2 and minor 5,
            // and LS 0x00010007 gives release 1 and build 7.
            parts[0] = static_cast<int32_t>(fixed->fileVersionMS >> 16);
            parts[1] = static_cast<int32_t>(fixed->fileVersionMS & 0xffff);
            parts[2] = static_cast<int32_t>(fixed->fileVersionLS >> 16);
            parts[3] = static_cast<int32_t>(fixed->fileVersionLS & 0xffff);
            found = true;
        }
    }
    // The texts come from this one string table only; each buffer is left empty when its key is
    // missing.
    CopyText(record, "\\StringFileInfo\\040904b0\\FileDescription", description, descriptionSize);
    CopyText(record, "\\StringFileInfo\\040904b0\\Comments", comments, commentsSize);
    CopyText(record, "\\StringFileInfo\\040904b0\\SpecialBuild", specialBuild, specialBuildSize);
    if (major)
        *major = parts[0];
    if (minor)
        *minor = parts[1];
    if (release)
        *release = parts[2];
    if (build)
        *build = parts[3];
    return found;
}

std::string ProgramVersionFile()
{
    // This only tests whether the module file has a record; what is read into probe is not used.
    VersionRecord probe{};
    if (ReadVersionRecord(xGetModulePath(), &probe))
        return xGetModulePath();
    return xGetExecutablePath();
}
