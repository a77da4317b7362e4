// Memory tracker. Every block carries a small header before the caller's block that says whether it has
// the guard bytes, so each block is freed from its true start whatever the table held when it was made.
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xSourceName.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Indexed by kind, in the order of the kind enum, and used as the prefix of every trace line about
// a block.
const char* const cKindLabels[eNumObjectTypes] = {"New:", "xAlloc:", "GDI:", "Resource:"};
// Fill byte for both guards of a tracked block; xMemFree checks that every guard byte still holds
// it.
constexpr unsigned char cGuard = 0xFD;
// xMemFree accepts a block only when its header holds one of these two values, and it checks the
// back guard only for the guarded one.
constexpr uint32_t cMagicPlain = 0x58504C4E; // no guards
constexpr uint32_t cMagicGuarded = 0x58475244;
// Header keeps the caller's block 16-byte aligned; its last 4 bytes are the front guard.
struct Header
{
    // The caller's requested size. It is also the offset from the caller's block to its back
    // guard, and the value xMemSizeOf returns.
    uint64_t size;
    uint32_t magic;
    // Zeroed for every block, and overwritten with the guard byte when the block is guarded, so
    // the front guard sits right against the caller's block.
    uint32_t frontGuard;
};
// HeaderOf steps back exactly this many bytes, and the front guard is expected at block - 4, so
// both depend on this size.
static_assert(sizeof(Header) == 16);
// The front guard lives inside the header, so only the back guard adds to the allocation: a
// guarded 10-byte request mallocs 16 + 10 + 4 = 30 bytes.
constexpr size_t cFrontGuard = 4;
constexpr size_t cBackGuard = 4;

// One entry per tracked block or registered platform object. Entries are packed at the front of
// sTable with sCount in use, and their order is not kept once one is removed.
struct Record
{
    // The caller's block address (after the header); FindRecord and xMemRename match it together
    // with kind.
    void* address;
    const char* file;
    char* ownName; // kind 3 keeps its own copy of the name
    uint16_t line;
    uint16_t kind;
    uint32_t size;
    uint32_t tick;
};

// Decides whether new allocations are guarded and registered. It is set only after the table
// exists and is cleared by xMemPeak before the table is freed.
bool sTracking = false;
// Capacity of sTable; a registration beyond it is traced and left untracked.
long sMaxObjects = 0;
Record* sTable = nullptr;
long sCount = 0;
// Bytes of all current records. sPeakBytes and sPeakObjects keep the highest values reached since
// tracking started.
unsigned long sBytes = 0;
unsigned long sPeakBytes = 0;
long sPeakObjects = 0;
// 0 turns failure simulation off; otherwise the counted allocation whose number equals this target
// is made to fail.
long sFailureTarget = 0;
long sAllocCounter = 0;

const char* Label(int kind) { return kind >= 0 && kind < eNumObjectTypes ? cKindLabels[kind] : "?"; }
const char* FileOr(const char* file) { return file ? file : "<unknown-file>"; }
// A resource record's own copy of its name wins over the caller's pointer.
const char* RecordFile(const Record& r) { return r.ownName ? r.ownName : FileOr(r.file); }

// Valid only for blocks returned by xMemAlloc, whose header sits immediately before the caller's
// pointer.
Header* HeaderOf(void* block)
{
    return reinterpret_cast<Header*>(static_cast<unsigned char*>(block) - sizeof(Header));
}

// Scans from the newest record down, so when address and kind repeat, the latest registration is
// found; returns -1 when nothing matches.
long FindRecord(void* block, int kind)
{
    for (long i = sCount - 1; i >= 0; --i)
        if (sTable[i].address == block && sTable[i].kind == kind)
            return i;
    return -1;
}

// Traces count bytes as rows of 16: the address, the hex in groups of four, then the bytes as
// text. For example, 20 bytes give one full row and one row of 4.
void HexDump(const unsigned char* bytes, size_t count)
{
    for (size_t off = 0; off < count; off += 16)
    {
        char line[128];
        int n =
            std::snprintf(line, sizeof line, "        %lx = ", reinterpret_cast<unsigned long>(bytes + off));
        // The last row may be shorter: with count 20 at off 16, rowLen is 4.
        size_t rowLen = count - off < 16 ? count - off : 16;
        for (size_t i = 0; i < rowLen; ++i)
        {
            n += std::snprintf(line + n, sizeof line - n, "%02X", bytes[off + i]);
            // A space follows each group of four bytes except after the row's last byte.
            if (i % 4 == 3 && i + 1 < rowLen)
                n += std::snprintf(line + n, sizeof line - n, " ");
        }
        // Pads the hex column so that the text column starts at the same place on a short row.
        while (n < 54)
            line[n++] = ' ';
        line[n++] = ' ';
        line[n++] = ' ';
        for (size_t i = 0; i < rowLen; ++i)
        {
            unsigned char c = bytes[off + i];
            // Bytes below 32 and byte 127 are shown as '.'; every other byte, including those from
            // 128 up, is copied as it is.
            line[n++] = (c < 32 || c == 127) ? '.' : static_cast<char>(c);
        }
        line[n] = '\0';
        xTrace("%s", line);
    }
}
} // namespace

// Refuses a second start and a capacity of zero or less; otherwise resets every counter and arms
// the failure simulation.
void xMemStartTracking(long maxObjects, long failureTarget)
{
    if (sTracking)
    {
        xReportHere("Object Tracking is already on.");
        return;
    }
    if (maxObjects <= 0)
    {
        xReportHere("Max Objects to Track must be > 0.");
        return;
    }
    sCount = 0;
    sBytes = 0;
    sPeakBytes = 0;
    sPeakObjects = 0;
    sAllocCounter = 0;
    sFailureTarget = failureTarget;
    sMaxObjects = maxObjects;
    // The table is allocated while sTracking is still false, so it gets no guards and no record of
    // its own and never shows in the leak report.
    sTable = static_cast<Record*>(
        xMemAlloc(sizeof(Record) * static_cast<size_t>(maxObjects), eAllocObject, __FILE__, __LINE__));
    sTracking = true;
}

bool xMemIsTracking() { return sTracking; }

// The counter moves only while a target is set and matches it only once: with target 3, the third
// counted allocation fails and later ones pass as the counter runs past 3.
bool xMemFailureDue() { return sFailureTarget > 0 && ++sAllocCounter == sFailureTarget; }

void* xMemAlloc(size_t size, int kind, const char* file, unsigned line)
{
    file = FileOr(file);
    bool fail = xMemFailureDue();
    // A block made while tracking is off stays unguarded for life; its magic tells xMemFree not to
    // look for a back guard.
    bool guarded = sTracking;
    size_t extra = sizeof(Header) + (guarded ? cBackGuard : 0);
    unsigned char* raw = nullptr;
    // Refuses a size whose total with the overhead would wrap size_t. For example, SIZE_MAX - 10
    // with 20 bytes of overhead takes the failure path.
    if (!fail && size <= SIZE_MAX - extra)
        raw = static_cast<unsigned char*>(std::malloc(size + extra));
    // A simulated failure and a real malloc failure both end here: traced, asserted, then thrown
    // with code 1.
    if (!raw)
    {
        xTrace("Allocation failed! %s Size %lu, %s line %u.", Label(kind), static_cast<unsigned long>(size),
               file, line);
        xAssertFailed("pointer is NOT TRUE", __FILE__, __LINE__);
        xThrow(1);
        return nullptr;
    }
    Header* header = reinterpret_cast<Header*>(raw);
    header->magic = guarded ? cMagicGuarded : cMagicPlain;
    header->frontGuard = 0;
    header->size = size;
    unsigned char* block = raw + sizeof(Header);
    if (guarded)
    {
        // The front guard lands in header->frontGuard, the last 4 header bytes; the back guard
        // follows the caller's size bytes.
        std::memset(block - cFrontGuard, cGuard, cFrontGuard);
        std::memset(block + size, cGuard, cBackGuard);
        // Registered under the caller's file and line, not this file's.
        xMemRegister(block, kind, file, line, static_cast<uint32_t>(size));
    }
    return block;
}

// Ignores null. A header without a known magic is reported and left alone. Otherwise any matching
// record is checked and removed, and the block is freed from its header.
void xMemFree(void* block, int kind, const char* file, unsigned line)
{
    if (!block)
        return;
    file = FileOr(file);
    Header* header = HeaderOf(block);
    bool guarded = header->magic == cMagicGuarded;
    if (header->magic != cMagicGuarded && header->magic != cMagicPlain)
    {
        xReportHere("Freeing a block the tracker did not allocate at %s line %u.", xSourceName(file), line);
        return;
    }
    // Records are searched only while tracking; any other block is freed without guard checks.
    long index = sTracking ? FindRecord(block, kind) : -1;
    if (index >= 0)
    {
        Record& r = sTable[index];
        unsigned char* bytes = static_cast<unsigned char*>(block);
        bool frontOk = true, backOk = true;
        // bytes[-1] to bytes[-4] are the front guard inside the header.
        for (size_t i = 0; i < cFrontGuard; ++i)
            frontOk = frontOk && bytes[-1 - static_cast<long>(i)] == cGuard;
        // Only guarded blocks have a back guard; for a plain block, backOk stays true.
        for (size_t i = 0; i < cBackGuard && guarded; ++i)
            backOk = backOk && bytes[header->size + i] == cGuard;
        if (!frontOk)
        {
            xTrace("Stray overwrite before object detected at %s line %u.", file, line);
            xTrace("%s %lx, Created %s line %u", Label(r.kind), reinterpret_cast<unsigned long>(block),
                   RecordFile(r), r.line);
        }
        if (!backOk)
        {
            xTrace("Stray overwrite after object detected at %s line %u.", file, line);
            xTrace("%s %lx, Created %s line %u", Label(r.kind), reinterpret_cast<unsigned long>(block),
                   RecordFile(r), r.line);
        }
        // Removing the record lowers the byte total, releases the name copy and moves the last
        // record into this slot. The removed record's own slot is the last when it was the newest,
        // and then it is copied onto itself.
        sBytes -= r.size;
        std::free(r.ownName);
        r = sTable[--sCount];
    }
    else if (sTracking)
    {
        // While tracking, a valid block with no record of this kind is traced but still freed.
        // This covers a block freed as another kind, one allocated before tracking started, or one
        // the full table left out.
        xTrace("Object not registered at %s line %u.", file, line);
        xTrace("%s %lx, Type %u", Label(kind), reinterpret_cast<unsigned long>(block),
               static_cast<unsigned>(kind));
    }
    // Clears the magic before the header goes back to malloc, so the header no longer carries a
    // valid magic.
    header->magic = 0;
    std::free(header);
}

// Records a block or platform object that need not come from xMemAlloc. A null block, even with
// tracking off, is traced as a failed allocation and thrown with code when code is non-zero.
void xMemRegister(void* block, int kind, const char* name, unsigned line, uint32_t size, int code)
{
    name = FileOr(name);
    if (!block)
    {
        xTrace("Allocation failed: %s Size %lu, %s line %u.", Label(kind), static_cast<unsigned long>(size),
               name, line);
        if (code)
            xThrow(code);
        return;
    }
    if (!sTracking)
        return;
    if (kind < 0 || kind >= eNumObjectTypes)
    {
        xReportHere("type < eNumObjectTypes is NOT TRUE");
        return;
    }
    // When the table is full the record is dropped, so a later free of this block is traced as not
    // registered.
    if (sCount >= sMaxObjects)
    {
        xTrace("Too many objects registered: %s line %u.", name, line);
        return;
    }
    Record& r = sTable[sCount++];
    r.address = block;
    r.kind = static_cast<uint16_t>(kind);
    r.line = static_cast<uint16_t>(line);
    r.size = size;
    r.tick = xTickCount();
    r.file = name;
    r.ownName = nullptr;
    // Resource names are copied so the record does not depend on the caller's string; if the copy
    // fails, the record keeps the caller's pointer.
    if (kind == eResourceObject)
    {
        size_t len = std::strlen(name);
        r.ownName = static_cast<char*>(std::malloc(len + 1));
        if (r.ownName)
            std::memcpy(r.ownName, name, len + 1);
    }
    sBytes += size;
    if (sBytes > sPeakBytes)
        sPeakBytes = sBytes;
    if (sCount > sPeakObjects)
        sPeakObjects = sCount;
}

// Removes the record without freeing anything, for objects the caller releases itself. Does
// nothing when the block is null or tracking is off.
void xMemUnregister(void* block, int kind, const char* file, unsigned line)
{
    if (!block || !sTracking)
        return;
    long index = FindRecord(block, kind);
    if (index < 0)
    {
        xTrace("Object not registered at %s line %u.", FileOr(file), line);
        xTrace("%s %lx, Type %u", Label(kind), reinterpret_cast<unsigned long>(block),
               static_cast<unsigned>(kind));
        return;
    }
    sBytes -= sTable[index].size;
    std::free(sTable[index].ownName);
    sTable[index] = sTable[--sCount];
}

void xMemRename(void* oldBlock, int kind, void* newBlock)
{
    xMemRenameAddress(reinterpret_cast<uintptr_t>(oldBlock), kind, newBlock);
}

// Only the newest record of that kind at oldAddress is moved; nothing happens when none matches or
// tracking is off.
void xMemRenameAddress(uintptr_t oldAddress, int kind, void* newBlock)
{
    if (!sTracking)
        return;
    for (long i = sCount - 1; i >= 0; --i)
        if (reinterpret_cast<uintptr_t>(sTable[i].address) == oldAddress && sTable[i].kind == kind)
        {
            sTable[i].address = newBlock;
            return;
        }
}

// Kind, file and line are ignored. The size comes from the header, so the block must come from
// xMemAlloc; null gives 0.
size_t xMemSizeOf(void* block, int, const char*, unsigned)
{
    if (!block)
        return 0;
    return static_cast<size_t>(HeaderOf(block)->size);
}

// cMemDumpAll in kind lists every record; without it, only records of exactly that kind are
// listed.
void xMemDump(int kind)
{
    xTrace("Memory peak: %ld", static_cast<long>(sBytes));
    for (long i = 0; i < sCount; ++i)
    {
        const Record& r = sTable[i];
        if ((kind & cMemDumpAll) || r.kind == kind)
            xTrace("  %s Size %lu, %s line %u.", Label(r.kind), static_cast<unsigned long>(r.size),
                   RecordFile(r), r.line);
    }
}

// Without tracking, traces and returns 0. Otherwise it asks how to report the remaining records,
// then turns tracking off and releases the table.
long xMemPeak()
{
    if (!sTracking)
    {
        xTrace("Object Tracking not initialized.");
        return 0;
    }
    long undeleted = sCount;
    if (undeleted > 0)
    {
        char text[MESSAGE_STRING_SIZE];
        char what[64];
        if (undeleted == 1)
            std::snprintf(what, sizeof what, "was one undeleted object");
        else
            std::snprintf(what, sizeof what, "were %ld undeleted objects", undeleted);
        std::snprintf(text, sizeof text,
                      "There %s!\nDo you want to dump summary information about %s in the log file?\n\nYES = "
                      "Summary Dump\nNO = Full Dump\nCANCEL = No Dump.",
                      what, undeleted == 1 ? "it" : "them");
        xTrace("%s", text);
        // YES dumps up to 16 bytes of each block, CANCEL skips the list, and NO or any other
        // answer dumps every byte.
        int answer = xQuestionBox("Undeleted Objects", "%s", text);
        if (answer == xIDCANCEL)
            xTrace("CANCEL was selected -- NO object dump.\n");
        else if (answer == xIDYES)
            xTrace("YES was selected -- SUMMARY object dump...\n");
        else
            xTrace("NO was selected -- FULL object dump...\n");
        if (answer != xIDCANCEL)
        {
            for (long i = 0; i < sCount; ++i)
            {
                const Record& r = sTable[i];
                xTrace("Undeleted %s %lx, Size %lu, %s line %u.", Label(r.kind),
                       reinterpret_cast<unsigned long>(r.address), static_cast<unsigned long>(r.size),
                       RecordFile(r), r.line);
                // Only blocks the tracker allocated itself are known to be readable for their whole size.
                size_t dumpLen = answer == xIDYES ? (r.size < 16 ? r.size : 16) : r.size;
                // GDI and resource records are listed without their bytes.
                if (r.kind == eNewObject || r.kind == eAllocObject)
                    HexDump(static_cast<const unsigned char*>(r.address), dumpLen);
            }
        }
    }
    // Name copies are released here because the records vanish with the table.
    for (long i = 0; i < sCount; ++i)
        std::free(sTable[i].ownName);
    // Tracking goes off and the table pointer is cleared before the free, so xMemFree does not
    // search the table it is releasing.
    sTracking = false;
    Record* table = sTable;
    sTable = nullptr;
    sCount = 0;
    xMemFree(table, eAllocObject, __FILE__, __LINE__);
    // Peak figures stay as they are until the next xMemStartTracking resets them.
    xTrace("Peak: %ld objects totalling %lu bytes (%luk)", sPeakObjects, sPeakBytes, sPeakBytes / 1024);
    sFailureTarget = 0;
    return undeleted;
}

long xMemObjectCount() { return sCount; }
long xMemByteCount() { return static_cast<long>(sBytes); }
void xMemSetFailureTarget(long target)
{
    sFailureTarget = target;
    sAllocCounter = 0;
}

// Plain new goes through the located form with no file, so its record shows "<unknown-file>".
void* xObject::operator new(size_t size) { return xObject::operator new(size, nullptr, 0); }
void* xObject::operator new(size_t size, const char* file, int line)
{
    // A zero size is reported but still allocated, so the block still gets its header.
    if (size == 0)
        xReportHere("Attempt to new an object of size 0.");
    return xMemAlloc(size, eNewObject, file, static_cast<unsigned>(line));
}
void* xObject::operator new[](size_t size) { return xObject::operator new(size, nullptr, 0); }
void* xObject::operator new[](size_t size, const char* file, int line)
{
    return xObject::operator new(size, file, line);
}
// Every delete form frees as kind 0 with no source location, so its traces name "<unknown-file>".
void xObject::operator delete(void* block) { xMemFree(block, eNewObject, nullptr, 0); }
void xObject::operator delete(void* block, const char*, int) { xMemFree(block, eNewObject, nullptr, 0); }
void xObject::operator delete[](void* block) { xMemFree(block, eNewObject, nullptr, 0); }
void xObject::operator delete[](void* block, const char*, int) { xMemFree(block, eNewObject, nullptr, 0); }

void* xMemAllocDirect(size_t bytes)
{
    // A 0-byte request asks calloc for 1 byte. These blocks have no header and go to
    // xMemFreeDirect, never xMemFree.
    void* block = std::calloc(1, bytes ? bytes : 1);
    if (!block)
        xTrace("GlobalAlloc failed in xMemAllocDirect: %s", std::strerror(errno));
    return block;
}

void xMemFreeDirect(void* block) { std::free(block); }
