// Files kept for their owner only: read after a check of owner, type and mode, and written through a new
// file made beside the old one (mkstemp) that then replaces it, so a link planted at either name is never
// followed.
#pragma once
#include <string>
#include <sys/types.h>

class PrivateFile
{
public:
    static constexpr size_t cMaxRead = 64 * 1024;

    enum ReadResult
    {
        eRead,
        eMissing,
        eRefused, // a link, not a regular file, another user's, open to others, too long or unreadable
    };

    // Reads at most maxBytes of path into text; error says why when the result is not eRead.
    static ReadResult Read(const std::string& path, std::string& text, std::string& error,
                           size_t maxBytes = cMaxRead);
    // Writes text to path with mode; false with error when any step fails (nothing half written is left).
    // Without durable the new file is not flushed to the disk first (for files rewritten every few seconds,
    // where a wait for the disk would hold up the writer).
    static bool Write(const std::string& path, const std::string& text, mode_t mode, std::string& error,
                      bool durable = true);
};
