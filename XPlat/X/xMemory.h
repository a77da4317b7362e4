// The memory tracker: every allocation of the program's own objects goes through it; it guards blocks,
// counts peaks, simulates allocation failures and reports undeleted objects at the end of the run.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int
{
    eNewObject = 0,
    eAllocObject = 1,
    eGDIObject = 2,
    eResourceObject = 3,
    eNumObjectTypes = 4,
};
// With xMemDump: dump every kind.
constexpr int cMemDumpAll = 0x8000;

void xMemStartTracking(long maxObjects, long failureTarget);
bool xMemIsTracking();
// Counts one allocation for the failure simulation; true when this one is to fail. Platform objects that
// are not memory blocks (pens, brushes, fonts, palettes) count through it before xMemRegister.
bool xMemFailureDue();
void* xMemAlloc(size_t size, int kind, const char* file, unsigned line);
void xMemFree(void* block, int kind, const char* file, unsigned line);
void xMemRegister(void* block, int kind, const char* name, unsigned line, uint32_t size, int code = 0);
void xMemUnregister(void* block, int kind, const char* file, unsigned line);
void xMemRename(void* oldBlock, int kind, void* newBlock);
// The same by the old block's address value (for blocks that realloc has already moved).
void xMemRenameAddress(uintptr_t oldAddress, int kind, void* newBlock);
size_t xMemSizeOf(void* block, int kind, const char* file, unsigned line);
void xMemDump(int kind);
// The end report: returns the number of undeleted objects and turns tracking off.
long xMemPeak();
// Objects tracked now, and the bytes they hold together.
long xMemObjectCount();
long xMemByteCount();
// The allocation count at which an allocation fails (0: none); restarts the count.
void xMemSetFailureTarget(long target);

// Zero-filled memory straight from the system heap (the start-up reserve).
void* xMemAllocDirect(size_t bytes);
void xMemFreeDirect(void* block);

// Base of the program's own classes: their new and delete go through the tracker (kind 0).
// Write `xNew Foo(...)` to record the allocating source line.
class xObject
{
public:
    static void* operator new(size_t size);
    static void* operator new(size_t size, const char* file, int line);
    static void* operator new[](size_t size);
    static void* operator new[](size_t size, const char* file, int line);
    static void operator delete(void* block);
    static void operator delete(void* block, const char* file, int line);
    static void operator delete[](void* block);
    static void operator delete[](void* block, const char* file, int line);
};
#define xNew new (__FILE__, __LINE__)
