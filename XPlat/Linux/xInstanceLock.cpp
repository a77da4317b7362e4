// Instance lock: $XDG_RUNTIME_DIR (or /tmp)/quorumatic-<hash of the canonical path>.lock.
#include "XPlat/Linux/xInstanceLock.h"
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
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
} // namespace

bool xAcquireInstanceLock(const char* programPath)
{
    char canonical[PATH_MAX + 1];
    const char* path = realpath(programPath, canonical) ? canonical : programPath;
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir || access(dir, W_OK) != 0)
        dir = "/tmp";
    char lockPath[PATH_MAX + 64];
    std::snprintf(lockPath, sizeof lockPath, "%s/quorumatic-%016llx.lock", dir,
                  static_cast<unsigned long long>(Fnv1a(path)));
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

void xReleaseInstanceLock()
{
    if (sFd >= 0)
        close(sFd);
    sFd = -1;
}
