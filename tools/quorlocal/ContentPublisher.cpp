// Publishing the built content in the local run's site.
#include "ContentPublisher.h"
#include "GameClient/Config/FileVersion.h"
#include "GameClient/Config/VersionNumber.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Update/UpdatePaths.h"
#include "LocalSite.h"
#include "SigningKey.h"
#include "XPlat/X/xFile.h"
#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <zlib.h>

namespace
{
namespace fs = std::filesystem;

// Returns true when the stream ended with no failure other than reaching the end, which includes
// the case of a file that cannot be opened being reported as false.
bool ReadWhole(const fs::path& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    content = s.str();
    return static_cast<bool>(in) || in.eof();
}

// Only srf files carry a version. Others, and srf files whose version cannot be read, is invalid,
// is none or is 0.0.0, go to cDefaultVersion. A formatted text such as "2.0.1.*" becomes "2.0.1".
std::string VersionOf(const fs::path& file, bool srf)
{
    // A file without a version reads as 0.0.0 with no build, as the client's own check gives it.
    const VersionNumber without(0, 0, 0, VersionNumber::cNone);
    VersionNumber version;
    if (!srf || !ResourceService::GetSrfVersion(file.c_str(), version) || !version.IsValid() ||
        version.IsNone() || version == without)
        return ContentPublisher::cDefaultVersion;
    std::string text = version.Format();
    // A wildcard build names no one version: the folder takes the three parts.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".*") == 0)
        text.resize(text.size() - 2);
    return text;
}
} // namespace

// The header is 16 bytes: the tag and then three big-endian 32-bit fields. For a 1000-byte
// content, the size field is 00 00 03 E8.
std::string ContentPublisher::Pack(const std::string& content)
{
    std::string out = "ZIP ";
    // adler32 with a null buffer returns the checksum's starting value.
    uLong adler = adler32(0L, Z_NULL, 0);
    adler = adler32(adler, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    for (uint32_t field : {static_cast<uint32_t>(content.size()), 0u, static_cast<uint32_t>(adler)})
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((field >> shift) & 0xFF);
    z_stream z{};
    // A negative window size of 15 bits gives raw deflate data with no zlib header or trailer,
    // matching the container's own header.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is an upper bound on the output, so the single deflate call with Z_FINISH
    // completes in this buffer. packed is then cut to total_out.
    std::string packed(deflateBound(&z, static_cast<uLong>(content.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return out + packed;
}

// The entries and notes are cleared at the start, so Entries and Notes describe this call alone.
bool ContentPublisher::Publish(const std::string& contentFolder, const std::string& siteFolder,
                               std::string& error)
{
    m_entries.clear();
    m_notes.clear();
    // The versions are read through the file layer, started for this call (its starts are counted).
    xFileStartup(16);
    // The destructor pairs xFileCleanup with the start on every return path, including the early
    // false returns.
    struct FileLayer
    {
        ~FileLayer() { xFileCleanup(); }
    } fileLayer;
    fs::path published = fs::path(siteFolder) / cContentFolder;
    std::error_code code;
    std::set<fs::path> offered;
    // The registry itself, so the script offers exactly the files the client looks for.
    std::unique_ptr<ResourceService> own;
    if (!ResourceService::Get())
        own = std::make_unique<ResourceService>(nullptr);
    const ResourceService& resources = *ResourceService::Get();
    for (ResourceHandle handle = 0; handle < resources.GetCount(); ++handle)
    {
        std::string type = resources.GetType(handle);
        bool srf = type == cResTypeSrfFile;
        if (!srf && type != cResTypeFile)
            continue;
        // Names mapping to a program file are left to PublishPrograms, which signs them instead of
        // packing them.
        if (!ProgramFileOf(resources.GetName(handle) + ".exe").empty())
            continue;
        ContentEntry entry;
        entry.clientPath = resources.GetPath(handle);
        std::string relative = entry.clientPath;
        // Client paths use backslashes. "Srf\ChatBox.srf" is read from
        // contentFolder/Srf/ChatBox.srf and, without a version, is published to
        // quorumatic/content/1.1.0/Srf/ChatBox.srf.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        fs::path source = fs::path(contentFolder) / relative;
        // A registered file missing from the content folder is skipped, not treated as an error.
        if (!fs::is_regular_file(source, code))
            continue;
        entry.version = VersionOf(source, srf);
        fs::path target = published / entry.version / relative;
        // The target is recorded before any writing, so the stale sweep below keeps it even when
        // it is already current.
        offered.insert(target);
        // Only a target older than its source, or one that cannot be checked, is written again.
        // One failed write ends the whole publication.
        if (!Current(source, target, entry) && !Write(source, target, entry, error))
            return false;
        m_entries.push_back(entry);
    }
    fs::path site = fs::path(siteFolder).lexically_normal();
    if (!site.has_filename())
        site = site.parent_path();
    if (!PublishPrograms(contentFolder, published, site.parent_path(), offered, error))
        return false;
    // What an earlier run published and this one does not offer goes.
    std::vector<fs::path> stale, folders;
    // The iterator's paths are built on published, as the offered ones are, so the set lookup
    // compares like with like. An iteration error simply ends the sweep.
    for (auto it = fs::recursive_directory_iterator(published, code); !code && it != fs::end(it);
         it.increment(code))
        if (it->is_directory(code))
            folders.push_back(it->path());
        else if (!offered.count(it->path()))
            stale.push_back(it->path());
    for (const fs::path& file : stale)
        fs::remove(file, code);
    // Deepest first; a folder that still holds something stays.
    std::sort(folders.rbegin(), folders.rend());
    for (const fs::path& folder : folders)
        if (fs::is_empty(folder, code))
            fs::remove(folder, code);
    return true;
}

bool ContentPublisher::Current(const fs::path& source, const fs::path& target, ContentEntry& entry)
{
    // Packing all the content again at every start would hold up the run: a publication newer than its
    // source stands.
    std::error_code code;
    fs::file_time_type published = fs::last_write_time(target, code);
    // The trailing check catches an error from reading the source's time. Any error makes the
    // target count as out of date.
    if (code || published < fs::last_write_time(source, code) || code)
        return false;
    uintmax_t size = fs::file_size(target, code);
    if (code)
        return false;
    char magic[4] = {};
    // A target shorter than four bytes leaves magic zeroed, so it reads as not packed.
    std::ifstream(target, std::ios::binary).read(magic, sizeof magic);
    entry.servedBytes = size;
    entry.packed = std::memcmp(magic, "ZIP ", 4) == 0;
    return true;
}

bool ContentPublisher::Write(const fs::path& source, const fs::path& target, ContentEntry& entry,
                             std::string& error)
{
    std::string content;
    if (!ReadWhole(source, content))
    {
        error = "cannot read " + source.string();
        return false;
    }
    // The container stores the size in 32 bits.
    if (content.size() > UINT32_MAX)
    {
        error = source.string() + " is too large to serve";
        return false;
    }
    std::string container = Pack(content);
    // A file is packed only when the container, header included, is strictly smaller. Small or
    // already compressed files are served as they are.
    entry.packed = container.size() < content.size();
    const std::string& served = entry.packed ? container : content;
    entry.servedBytes = served.size();
    return LocalSite::WriteFile(target.string(), served, error);
}

bool ContentPublisher::PublishPrograms(const fs::path& contentFolder, const fs::path& published,
                                       const fs::path& stateFolder, std::set<fs::path>& offered,
                                       std::string& error)
{
    // When no signing key is available, the program version cannot be read, or the key will not
    // load, only a note is made and true is returned, so the content publication still succeeds.
    fs::path keyFile = signingKey.empty() ? stateFolder / cSigningKeyName : fs::path(signingKey);
    std::error_code code;
    if (!fs::exists(keyFile, code))
    {
        Note(stateFolder, "program files are not offered: there is no signing key " + keyFile.string() +
                              " (make one with quorsign keygen)");
        return true;
    }
    SigningKey key;
    std::string why;
    if (!key.Load(keyFile.string(), why))
    {
        Note(stateFolder, "program files are not offered: " + why);
        return true;
    }
    fs::path program = contentFolder / "Quorumatic";
    int32_t major = 0, minor = 0, release = 0, build = 0;
    if (!GetFileVersion(program.c_str(), &major, &minor, &release, &build, nullptr, 0, nullptr, 0, nullptr,
                        0))
    {
        Note(stateFolder,
             "program files are not offered: " + program.string() + " is missing or has no version record");
        return true;
    }
    // Quorumatic's version names the folder for both programs.
    std::string version = VersionNumber(major, minor, release, build).Format();
    for (const char* name : {"Quorumatic", "QuorUpd"})
    {
        fs::path source = contentFolder / name;
        if (!fs::is_regular_file(source, code))
            continue;
        ContentEntry entry;
        entry.clientPath = name;
        entry.version = version;
        entry.program = true;
        fs::path target = published / version / name;
        fs::path signature = target;
        signature += ".sig";
        offered.insert(target);
        // The signature is offered as well, so the sweep does not remove it.
        offered.insert(signature);
        // A signature stands while it verifies under this key.
        bool current = Current(source, target, entry) && key.Signed(target.string());
        if (!current)
        {
            std::string content;
            if (!ReadWhole(source, content))
            {
                error = "cannot read " + source.string();
                return false;
            }
            if (!LocalSite::WriteFile(target.string(), content, error) ||
                !key.SignFile(target.string(), error))
                return false;
            // When the file is current, Current has already set servedBytes from the published
            // file.
            entry.servedBytes = content.size();
        }
        // Served as it is: the signature covers the bytes the client keeps.
        entry.packed = false;
        m_entries.push_back(entry);
    }
    // This note is made once the key and version are found, even when neither program file is
    // present.
    Note(stateFolder, "program files are offered signed; clients take them only when built with "
                      "-DQUOR_UPDATE_PUBLIC_KEY=" +
                          key.PublicKeyHex());
    return true;
}

// The log is opened in append mode for each line. A log that cannot be opened loses the line
// there, while m_notes still keeps it.
void ContentPublisher::Note(const fs::path& stateFolder, const std::string& line)
{
    m_notes.push_back(line);
    std::ofstream log(stateFolder / cLogName, std::ios::app);
    char stamp[32] = {};
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    log << stamp << " " << line << "\n";
}
