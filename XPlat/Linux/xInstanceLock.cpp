// Instance lock: $XDG_RUNTIME_DIR (or /tmp)/quorumatic-<hash of the canonical path>.lock.
#include "XPlat/Linux/xInstanceLock.h"
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
int sFd = -1;

uint64_t Fnv1a(const char* s)
{
    uint64_t h = 1469598103934665603ull;
    for (; *s; ++s)
        h = (h ^ static_cast<unsigned char>(*s)) * 1099511628211ull;
    return h;
}

void LockPath(const char* programPath, char* lockPath, size_t size)
{
    char canonical[PATH_MAX + 1];
    const char* path = realpath(programPath, canonical) ? canonical : programPath;
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir || access(dir, W_OK) != 0)
        dir = "/tmp";
    std::snprintf(lockPath, size, "%s/quorumatic-%016llx.lock", dir,
                  static_cast<unsigned long long>(Fnv1a(path)));
}
} // namespace

bool xAcquireInstanceLock(const char* programPath)
{
    char lockPath[PATH_MAX + 64];
    LockPath(programPath, lockPath, sizeof lockPath);
    int fd = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no place for a lock: do not stop the player from running
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return errno != EWOULDBLOCK;
    }
    xReleaseInstanceLock();
    sFd = fd;
    return true;
}

bool xInstanceLockHeld(const char* programPath)
{
    char lockPath[PATH_MAX + 64];
    LockPath(programPath, lockPath, sizeof lockPath);
    struct stat info;
    if (stat(lockPath, &info) != 0)
        return false;
    // Taking the lock to test it would turn away a copy starting at that moment: read the kernel's list.
    FILE* locks = std::fopen("/proc/locks", "r");
    if (!locks)
        return false;
    bool held = false;
    char line[512];
    while (!held && std::fgets(line, sizeof line, locks))
    {
        char kind[32];
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
        if (std::sscanf(line, "%*[^:]: %31s %*s %*s %*d %x:%x:%llu", kind, &major, &minor, &inode) == 4)
            held = std::strcmp(kind, "FLOCK") == 0 && inode == info.st_ino && major == major(info.st_dev) &&
                   minor == minor(info.st_dev);
    }
    std::fclose(locks);
    return held;
}

void xReleaseInstanceLock()
{
    if (sFd >= 0)
        close(sFd);
    sFd = -1;
}
