// The hold on quorlocal's state folder.
#include "FolderLock.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        close(m_fd);
}

// The lock file is owner-only. O_NOFOLLOW refuses a symbolic link in its place, and O_CLOEXEC
// keeps the descriptor from started programs. LOCK_NB makes a held lock fail at once with
// EWOULDBLOCK instead of waiting.
bool FolderLock::Take(const std::string& folder, std::string& error)
{
    std::string path = folder + "/" + cFileName;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return error = "cannot make " + path + ": " + std::strerror(errno), false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // errno is saved because close may change it.
        int saved = errno;
        close(fd);
        if (saved == EWOULDBLOCK)
            return error = "another quorlocal is running on " + folder, false;
        return error = "cannot lock " + path + ": " + std::strerror(saved), false;
    }
    // Any earlier lock this object held is released only after the new one is taken.
    if (m_fd >= 0)
        close(m_fd);
    m_fd = fd;
    return true;
}
