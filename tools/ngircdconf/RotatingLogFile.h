// A log file that starts afresh past a size: the full file becomes path + ".1", replacing the older one, so
// two files are kept and the log takes at most twice the limit. Without a path lines go to standard error,
// unrotated. Each line is written whole and flushed; threads may share one log.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

class RotatingLogFile
{
public:
    static constexpr long cRotateBytes = 10L * 1024 * 1024;

    RotatingLogFile() = default;
    ~RotatingLogFile();
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    // Appends to path (created for its owner only, never through a link); an empty path writes to standard
    // error. False when the file cannot be opened.
    bool Open(const std::string& path, long rotateBytes = cRotateBytes);
    // Writes text and a newline; a line that would take the file past the limit starts a new file first.
    void Line(const std::string& text);
    // The same with a formatted text; arguments from outside go through "%s".
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    // Opens m_path, emptied when truncate; false when it cannot.
    bool OpenFile(bool truncate);
    void Rotate();

    std::mutex m_lock;
    FILE* m_file = nullptr;
    std::string m_path;
    long m_rotateBytes = cRotateBytes;
    long m_size = 0;
};
