// Instance lock: $XDG_RUNTIME_DIR (or the user's state folder)/quorumatic-<hash of the canonical path>.lock.
#include "XPlat/Linux/xInstanceLock.h"
#include "XPlat/Linux/xProgramFolders.h"
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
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

void LockPath(const char* programPath, char* lockPath, size_t size, bool makeFolder = false)
{
    char canonical[PATH_MAX + 1];
    const char* path = realpath(programPath, canonical) ? canonical : programPath;
    std::string folder = xProgramFolders::LockFolder(xProgramFolders::Environment::FromProcess());
    if (folder.empty())
    {
        lockPath[0] = '\0';
        return;
    }
    // The state folder may not exist yet on a first start.
    for (size_t slash = makeFolder ? folder.find('/', 1) : std::string::npos; slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    std::snprintf(lockPath, size, "%squorumatic-%016llx.lock", folder.c_str(),
                  static_cast<unsigned long long>(Fnv1a(path)));
}
} // namespace

bool xAcquireInstanceLock(const char* programPath)
{
    char lockPath[PATH_MAX + 64];
    LockPath(programPath, lockPath, sizeof lockPath, true);
    if (!lockPath[0])
        return true; // no place for a lock: do not stop the player from running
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
    if (!lockPath[0] || stat(lockPath, &info) != 0)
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

std::string xInstanceLockPath(const char* programPath)
{
    char lockPath[PATH_MAX + 64];
    LockPath(programPath, lockPath, sizeof lockPath);
    return lockPath;
}

void xReleaseInstanceLock()
{
    if (sFd >= 0)
        close(sFd);
    sFd = -1;
}
