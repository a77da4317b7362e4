// A log file kept to two files of a limited size.
#include "RotatingLogFile.h"
#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

RotatingLogFile::~RotatingLogFile()
{
    if (m_file && m_file != stderr)
        std::fclose(m_file);
}

// Holding the lock, this closes the previous file, so a second Open switches files. Standard error
// is never closed.
bool RotatingLogFile::Open(const std::string& path, long rotateBytes)
{
    std::lock_guard<std::mutex> one(m_lock);
    if (m_file && m_file != stderr)
        std::fclose(m_file);
    m_file = nullptr;
    m_path = path;
    m_rotateBytes = rotateBytes;
    if (path.empty())
    {
        m_file = stderr;
        return true;
    }
    return OpenFile(false);
}

bool RotatingLogFile::OpenFile(bool truncate)
{
    // O_APPEND keeps every write at the end. fstat gives the current length, so reopening an
    // existing log keeps counting from its size.
    int fd = open(m_path.c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (truncate ? O_TRUNC : 0), 0600);
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        m_file = fdopen(fd, "a");
    else
        m_file = nullptr;
    if (!m_file)
    {
        if (fd >= 0)
            close(fd);
        return false;
    }
    m_size = static_cast<long>(info.st_size);
    return true;
}

// Rotate is called only from Line, with m_lock held.
void RotatingLogFile::Rotate()
{
    std::fclose(m_file);
    m_file = nullptr;
    // When the old file cannot be moved aside it is emptied instead: the log stays bounded either way.
    bool moved = std::rename(m_path.c_str(), (m_path + ".1").c_str()) == 0;
    // If this open fails, m_file stays null and Line writes to standard error from then on.
    OpenFile(!moved);
}

void RotatingLogFile::Line(const std::string& text)
{
    std::lock_guard<std::mutex> one(m_lock);
    long length = static_cast<long>(text.size()) + 1;
    // m_size > 0 lets a line longer than the limit go into an empty file instead of rotating again
    // and again. With a limit of 100, a size of 95 and a 10-character line, length 11 gives 106 >
    // 100, so the file rotates first.
    if (m_file && m_file != stderr && m_size > 0 && m_size + length > m_rotateBytes)
        Rotate();
    FILE* out = m_file ? m_file : stderr;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
    m_size += length;
}

void RotatingLogFile::Printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    // This first call only measures the text and uses up arguments, which is why the copy again is
    // kept for the second call.
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // A negative length, an encoding error, leaves a one-byte buffer holding an empty line.
    std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    Line(text.data());
}
