// Owner-only files, read and written safely.
#include "PrivateFile.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Opens with O_NOFOLLOW, so a link at path fails the open itself and gives eRefused. O_NONBLOCK
// keeps a FIFO from holding up the open, and the S_ISREG check below then refuses it. All later
// checks use the open descriptor, so the file checked is the file read.
PrivateFile::ReadResult PrivateFile::Read(const std::string& path, std::string& text, std::string& error,
                                          size_t maxBytes)
{
    text.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT)
        return error = "cannot read " + path + ": " + std::strerror(errno), eMissing;
    if (fd < 0)
        return error = "cannot read " + path + ": " + std::strerror(errno), eRefused;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return error = "cannot read " + path + ": not a regular file", eRefused;
    }
    if (st.st_uid != ::getuid())
    {
        ::close(fd);
        return error = path + " belongs to another user: refused", eRefused;
    }
    // 077 covers the group and other bits: mode 0640 has 040 set and is refused, while 0600
    // passes.
    if (st.st_mode & 077)
    {
        ::close(fd);
        return error = path + " may be read by others: it must be its owner's only (chmod 600)", eRefused;
    }
    char buffer[4096];
    bool ok = true;
    // A read of 0 bytes (end of file) ends the loop. EINTR retries the read, and a read error or a
    // total past maxBytes stops it.
    for (ssize_t n; ok && (n = ::read(fd, buffer, sizeof buffer)) != 0;)
    {
        if (n < 0 && errno == EINTR)
            continue;
        // A file of exactly maxBytes is accepted. With 65536 and a 70000-byte file, sixteen reads
        // of 4096 reach 65536, and the next would pass the limit, so the file is refused.
        ok = n > 0 && text.size() + static_cast<size_t>(n) <= maxBytes;
        if (ok)
            text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok)
    {
        text.clear();
        return error = "cannot read " + path + " (unreadable or longer than " + std::to_string(maxBytes) +
                       " bytes)",
               eRefused;
    }
    return eRead;
}

bool PrivateFile::Write(const std::string& path, const std::string& text, mode_t mode, std::string& error,
                        bool durable)
{
    // The temporary name sits in the same folder as path, so rename moves it within one file
    // system. mkostemp replaces the six X with a unique suffix and creates the file exclusively.
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return error = "cannot write " + path + ": " + std::strerror(errno), false;
    // The mode is set on the descriptor before any byte is written, so the text never sits in a
    // file with wider rights.
    bool ok = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < text.size();)
    {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ok && (!durable || ::fsync(fd) == 0);
    // errno is saved before close, which may change it.
    int saved = ok ? 0 : errno;
    if (::close(fd) != 0 && ok)
    {
        saved = errno;
        ok = false;
    }
    // rename replaces a link at path itself, never what it points to.
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        saved = errno;
        ok = false;
    }
    if (!ok)
    {
        ::unlink(temporary.c_str());
        // EIO is reported when saved holds no error number, for example when write returned 0.
        return error = "cannot write " + path + ": " + std::strerror(saved ? saved : EIO), false;
    }
    return true;
}
