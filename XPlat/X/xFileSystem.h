// The platform half of the file layer: operating-system files behind plain descriptors. Paths are given as
// the program writes them ('\' and ':' may separate folders, case may differ from the disk's).
#pragma once
#include <cstddef>
#include <cstdint>

// Opens an existing regular file; returns a descriptor or -1.
int xFileSysOpenExisting(const char* path, bool read, bool write);
// Creates the file (emptying an existing one); returns a descriptor or -1.
int xFileSysCreate(const char* path, bool read, bool write);
void xFileSysClose(int fd);
// Return the byte count, or -1 on failure.
int64_t xFileSysRead(int fd, void* buffer, size_t count);
int64_t xFileSysWrite(int fd, const void* buffer, size_t count);
// whence: 0 start, 1 current, 2 end. Returns the new position or -1.
int64_t xFileSysSeek(int fd, int64_t offset, int whence);
int64_t xFileSysSize(int fd);
bool xFileSysTruncate(int fd, int64_t length);
bool xFileSysExists(const char* path);
bool xFileSysDelete(const char* path);
bool xFileSysRename(const char* from, const char* to);
// Gives to the permission bits of from; false when either cannot be reached.
bool xFileSysCopyMode(const char* from, const char* to);
bool xFileSysWriteAtomic(const char* path, const void* data, size_t size);
// True when path is a folder that can be entered; otherwise creates it (one level).
bool xFileSysMakeDirectory(const char* path);
// The program file's full path (following the program-folder option); false when unavailable.
bool xFileSysApplicationPath(char* buffer, size_t size);
// The last failure's system error number.
unsigned long xFileSysLastError();
