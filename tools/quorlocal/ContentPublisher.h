// The content files of the local run's update script: every file the resource service registers (the
// program files aside) that lies in the built content folder is published in the site under
// quorumatic/content/<version>/, as a "ZIP " container when that is smaller, and becomes an entry that the
// client downloads when its own copy is missing. The programs (Quorumatic and QuorUpd) are published only
// with a signing key (quorsign keygen), each with its signature beside it, under the program's version,
// for clients older than it; a client takes them only when it was built with that key's public half.
#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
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
    // A signed program, offered to a client older than version.
    bool program = false;
};

class ContentPublisher
{
public:
    static constexpr const char* cContentFolder = "quorumatic/content";
    static constexpr const char* cDefaultVersion = "1.1.0";
    // In the site's parent folder (quorlocal's state folder, owner only) unless signingKey names another.
    static constexpr const char* cSigningKeyName = "update-signing.key";
    static constexpr const char* cLogName = "quorlocal.log";

    // The secret key that signs the programs; empty: cSigningKeyName beside the site folder.
    std::string signingKey;

    // Publishes the files found below contentFolder in the site (again only those changed since) and
    // removes what an earlier run published and is no longer offered; false with error when a file
    // cannot be read or written.
    bool Publish(const std::string& contentFolder, const std::string& siteFolder, std::string& error);
    const std::vector<ContentEntry>& Entries() const { return m_entries; }
    // What Publish said about the programs; each line also goes to cLogName beside the site folder.
    const std::vector<std::string>& Notes() const { return m_notes; }

    // The container: "ZIP ", the size, a zero field, the Adler-32 of content (all big-endian) and content
    // as raw deflate data.
    static std::string Pack(const std::string& content);

private:
    // True (with the entry's size and form) when target was published from source after its last change.
    static bool Current(const std::filesystem::path& source, const std::filesystem::path& target,
                        ContentEntry& entry);
    static bool Write(const std::filesystem::path& source, const std::filesystem::path& target,
                      ContentEntry& entry, std::string& error);

    // Publishes the programs signed, or notes why they are not offered; false with error when a file
    // cannot be written.
    bool PublishPrograms(const std::filesystem::path& contentFolder, const std::filesystem::path& published,
                         const std::filesystem::path& stateFolder, std::set<std::filesystem::path>& offered,
                         std::string& error);
    void Note(const std::filesystem::path& stateFolder, const std::string& line);

    std::vector<ContentEntry> m_entries;
    std::vector<std::string> m_notes;
};
