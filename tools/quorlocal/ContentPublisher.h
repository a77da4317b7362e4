// The content files of the local run's update script: every file the resource service registers (the
// program files aside) that lies in the built content folder is published in the site under
// quorumatic/content/<version>/, as a "ZIP " container when that is smaller, and becomes an entry that the
// client downloads when its own copy is missing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ContentEntry
{
    // As the client names it, such as "Srf\ChatBox.srf".
    std::string clientPath;
    // The file's 'Ver ' text, 1.1.0 when it has none.
    std::string version;
    // The size quorweb serves: the container's when the file is packed.
    uint64_t servedBytes = 0;
    bool packed = false;
};

class ContentPublisher
{
public:
    static constexpr const char* cContentFolder = "quorumatic/content";
    static constexpr const char* cDefaultVersion = "1.1.0";

    // Publishes the files found below contentFolder in the site (again only those changed since) and
    // removes what an earlier run published and is no longer offered; false with error when a file
    // cannot be read or written.
    bool Publish(const std::string& contentFolder, const std::string& siteFolder, std::string& error);
    const std::vector<ContentEntry>& Entries() const { return m_entries; }

    // The container: "ZIP ", the size, a zero field, the Adler-32 of content (all big-endian) and content
    // as raw deflate data.
    static std::string Pack(const std::string& content);

private:
    // True (with the entry's size and form) when target was published from source after its last change.
    static bool Current(const std::filesystem::path& source, const std::filesystem::path& target,
                        ContentEntry& entry);
    static bool Write(const std::filesystem::path& source, const std::filesystem::path& target,
                      ContentEntry& entry, std::string& error);

    std::vector<ContentEntry> m_entries;
};
