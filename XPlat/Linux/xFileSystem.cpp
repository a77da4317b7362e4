// Operating-system files for the file layer on Linux: POSIX descriptors over resolved paths.
#include "XPlat/X/xFileSystem.h"
#include "XPlat/Linux/xFileNames.h"
#include "XPlat/X/xModule.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// errno of the most recent failure, kept across later successful calls until the next failure.
unsigned long sLastError = 0;

int Fail()
{
    sLastError = static_cast<unsigned long>(errno);
    return -1;
}

// Records errno; for boolean results.
bool Failed()
{
    sLastError = static_cast<unsigned long>(errno);
    return false;
}

int AccessFlags(bool read, bool write)
{
    // Read-only whenever write is false, even if read is false too.
    if (write)
        return read ? O_RDWR : O_WRONLY;
    return O_RDONLY;
}
} // namespace

int xFileSysOpenExisting(const char* path, bool read, bool write)
{
    std::string native = xFileNativePath(path);
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    int fd = open(native.c_str(), AccessFlags(read, write) | O_CLOEXEC);
    if (fd < 0)
        return Fail();
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        // A folder or a device is not a file the layer can read.
        close(fd);
        // Every file that is not regular, devices included, is reported as EISDIR.
        errno = EISDIR;
        return Fail();
    }
    return fd;
}

int xFileSysCreate(const char* path, bool read, bool write)
{
    std::string native = xFileNativePath(path);
    // An existing file is truncated to zero; the mode 0644, further narrowed by the umask, applies
    // only when the file is created.
    int fd = open(native.c_str(), AccessFlags(read, write) | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd < 0 ? Fail() : fd;
}

void xFileSysClose(int fd)
{
    if (fd >= 0)
        close(fd);
}

int64_t xFileSysRead(int fd, void* buffer, size_t count)
{
    // Loops until count bytes are read or end of file is reached, so a short result means end of
    // file; EINTR is retried, and an error gives -1 even after some bytes were read.
    size_t total = 0;
    while (total < count)
    {
        ssize_t n = read(fd, static_cast<char*>(buffer) + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail();
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(total);
}

int64_t xFileSysWrite(int fd, const void* buffer, size_t count)
{
    size_t total = 0;
    while (total < count)
    {
        ssize_t n = write(fd, static_cast<const char*>(buffer) + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes stops the loop with the count written so far.
        if (n <= 0)
            return n < 0 ? Fail() : static_cast<int64_t>(total);
        total += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(total);
}

int64_t xFileSysSeek(int fd, int64_t offset, int whence)
{
    // 0 means SEEK_SET, 1 means SEEK_CUR, and any other value means SEEK_END.
    int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    off_t pos = lseek(fd, static_cast<off_t>(offset), how);
    return pos < 0 ? Fail() : static_cast<int64_t>(pos);
}

int64_t xFileSysSize(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return Fail();
    return static_cast<int64_t>(st.st_size);
}

bool xFileSysTruncate(int fd, int64_t length)
{
    if (ftruncate(fd, static_cast<off_t>(length)) != 0)
        return Failed();
    return true;
}

bool xFileSysExists(const char* path)
{
    struct stat st;
    return stat(xFileNativePath(path).c_str(), &st) == 0;
}

bool xFileSysDelete(const char* path)
{
    if (unlink(xFileNativePath(path).c_str()) != 0)
        return Failed();
    return true;
}

bool xFileSysCopyMode(const char* from, const char* to)
{
    struct stat info
    {
    };
    if (stat(xFileNativePath(from).c_str(), &info) != 0)
        return Failed();
    // Only the permission bits (07777, including set-id and sticky bits) are copied.
    if (chmod(xFileNativePath(to).c_str(), info.st_mode & 07777) != 0)
        return Failed();
    return true;
}

bool xFileSysRename(const char* from, const char* to)
{
    if (rename(xFileNativePath(from).c_str(), xFileNativePath(to).c_str()) != 0)
        return Failed();
    return true;
}

bool xFileSysWriteAtomic(const char* path, const void* data, size_t size)
{
    std::string native = xFileNativePath(path);
    // The data goes to a sibling file named after the target, then a rename replaces the target,
    // so readers see either the whole old file or the whole new one; mkostemp fills in the six
    // X's.
    std::string temp = native + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed();
    // Keep the old file's permissions when there is one.
    struct stat st;
    // The result of fchmod is not checked.
    fchmod(fd, stat(native.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    bool ok = xFileSysWrite(fd, data, size) == static_cast<int64_t>(size);
    // fsync puts the data on disk before the rename makes it visible under the real name.
    if (ok && fsync(fd) != 0)
        ok = Failed();
    if (close(fd) != 0 && ok)
        ok = Failed();
    if (ok && rename(temp.c_str(), native.c_str()) != 0)
        ok = Failed();
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

bool xFileSysMakeDirectory(const char* path)
{
    std::string native = xFileNativePath(path);
    // Trailing slashes are stripped, but "/" alone is kept.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    struct stat st;
    // A folder that already exists and can be entered counts as success; any other existing entry
    // falls through to mkdir, which fails.
    if (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(native.c_str(), X_OK) == 0)
        return true;
    if (mkdir(native.c_str(), 0755) != 0)
        return Failed();
    return true;
}

bool xFileSysApplicationPath(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    char exe[PATH_MAX + 1];
    if (readlink("/proc/self/exe", exe, PATH_MAX) <= 0)
        return Failed();
    // The program-folder option moves the program's path with it (see xGetModulePath).
    const char* path = xGetModulePath();
    // The copied path needs len + 1 bytes, so a 10-character path needs a size of at least 11.
    size_t len = std::strlen(path);
    if (len >= size)
    {
        errno = ENAMETOOLONG;
        return Failed();
    }
    std::memcpy(buffer, path, len + 1);
    return true;
}

unsigned long xFileSysLastError() { return sLastError; }
