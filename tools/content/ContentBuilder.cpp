// The content build; see the header.
#include "ContentBuilder.h"
#include "ArtLooks.h"
#include "ContentArt.h"
#include "FilterEncoder.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include "GlyphWriter.h"
#include "SrfWriter.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sodium.h>
#include <sstream>
#include "EspeakProcess.h"
#include "SoundContent.h"

namespace fs = std::filesystem;

namespace
{
// The folders the build writes (besides the manifest); the manifest lists what is in them.
const char* const cContentFolders[] = {"Srf", "Music", "Sfx", "Voice", "Filter", "Fonts", "local-ads"};
// Until a jingle is built, an ad lasts this long.
constexpr int cSilentAdMs = 12000;

// Each field is trimmed of leading spaces and tabs and of trailing spaces, tabs and CR. A field
// that is all blanks becomes "". getline yields no empty field after a trailing separator, so
// "a,b," gives two fields and an empty line gives none.
std::vector<std::string> Split(const std::string& line, char by)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, by))
    {
        const size_t a = field.find_first_not_of(" \t"), b = field.find_last_not_of(" \t\r");
        out.push_back(a == std::string::npos ? "" : field.substr(a, b - a + 1));
    }
    return out;
}

// Rows are appended to out. The read stops at the first line that does not have exactly six
// fields, and rows already read stay in out. atoi turns a field that is not numeric into 0 without
// an error.
bool ReadCategories(const std::string& path, std::vector<CategoryLook>& out, std::string& error)
{
    std::vector<std::string> lines;
    if (!ContentBuilder::ReadLines(path, lines))
    {
        error = "cannot read " + path;
        return false;
    }
    for (const std::string& line : lines)
    {
        const std::vector<std::string> f = Split(line, ',');
        if (f.size() != 6)
        {
            error = path + ": expected art,name,r,g,b,motif in '" + line + "'";
            return false;
        }
        out.push_back({std::atoi(f[0].c_str()), f[1], std::atoi(f[2].c_str()), std::atoi(f[3].c_str()),
                       std::atoi(f[4].c_str()), std::atoi(f[5].c_str())});
    }
    return true;
}

// A failure to create the folder is not reported here. Only WriteFile's result and message reach
// the caller.
bool WriteSrf(const std::string& path, SrfWriter& writer, std::string& error)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return writer.WriteFile(path, error);
}

// Every file in the table's Srf folder gets one writer that carries the version text and each of
// that file's children. Any child type other than off4 stops the build. The first failure returns
// at once, and files already written stay on disk.
bool BuildArt(const ContentOptions& o, const std::string& version, std::string& error)
{
    ArtLooks looks;
    if (!looks.Load(o.sourcesFolder + "/looks.txt", error))
        return false;
    std::vector<CategoryLook> categories;
    if (!ReadCategories(o.sourcesFolder + "/categories.txt", categories, error))
        return false;
    GlyphWriter glyphs;
    if (!glyphs.Open(o.programFolder + "/Fonts/Quorsb__.ttf", error))
        return false;
    ContentArt art(looks, &glyphs);
    for (const StandardResourceTable::SrfFile& file : StandardResourceTable::SrfFiles())
    {
        if (std::string(file.folder) != "Srf")
            continue;
        SrfWriter writer(2);
        writer.AddVersionText(version);
        for (const StandardResourceTable::Child& child : StandardResourceTable::Children())
        {
            if (std::string(child.file) != file.name)
                continue;
            if (std::string(child.type) != "off4")
            {
                error = std::string(file.name) + ": no builder for type '" + child.type + "'";
                return false;
            }
            std::vector<uint8_t> strip = art.ContractStrip(child.id, 800);
            auto category = std::find_if(categories.begin(), categories.end(),
                                         [&](const CategoryLook& c) { return c.art == child.id; });
            // When the contract names no scenes, the tile art id comes before a category with the
            // same id, and the plain backdrop catches every other id.
            if (strip.empty() && child.id == ContentArt::cTileArt)
                strip = art.TileStrip();
            else if (strip.empty() && category != categories.end())
                strip = art.CategoryStrip(*category);
            else if (strip.empty())
                strip = art.PlainStrip();
            writer.Add(xSrfMakeType("off4"), child.id, std::move(strip));
        }
        if (!WriteSrf(o.programFolder + "/Srf/" + file.name, writer, error))
            return false;
    }
    return true;
}

bool BuildFilter(const ContentOptions& o, const std::string& version, std::string& error)
{
    std::vector<std::string> patterns;
    if (!ContentBuilder::ReadLines(o.sourcesFolder + "/filter.txt", patterns))
    {
        error = "cannot read " + o.sourcesFolder + "/filter.txt";
        return false;
    }
    // The encoder reports through error. An empty resource counts as failure even when no message
    // was set.
    const std::vector<uint8_t> resource = FilterEncoder::EncodePatterns(patterns, &error);
    if (resource.empty())
        return false;
    // Both filter files hold the same resource; the second is read by nothing yet.
    for (const char* name : {"Filter.srf", "RegFilter.srf"})
    {
        SrfWriter writer(2);
        writer.AddVersionText(version);
        writer.Add(xSrfMakeType("Text"), 1000, resource);
        if (!WriteSrf(o.programFolder + "/Filter/" + name, writer, error))
            return false;
    }
    return true;
}

bool BuildAds(const ContentOptions& o, const std::string& version, std::string& error)
{
    std::vector<std::string> lines;
    if (!ContentBuilder::ReadLines(o.sourcesFolder + "/ads.txt", lines))
    {
        error = "cannot read " + o.sourcesFolder + "/ads.txt";
        return false;
    }
    // The looks are never loaded here, since AdStrip does not use them.
    ArtLooks looks;
    GlyphWriter glyphs;
    if (!glyphs.Open(o.programFolder + "/Fonts/Quorsb__.ttf", error))
        return false;
    ContentArt art(looks, &glyphs);
    std::string list;
    int seed = 0;
    for (const std::string& line : lines)
    {
        // file, name, wordmark, r, g, b, motif
        const std::vector<std::string> f = Split(line, ',');
        if (f.size() != 7)
        {
            error = "ads.txt: expected file,name,wordmark,r,g,b,motif in '" + line + "'";
            return false;
        }
        SrfWriter writer(2);
        writer.AddVersionText(version);
        writer.Add(xSrfMakeType("off4"), 30000,
                   art.AdStrip(f[2], std::atoi(f[6].c_str()), std::atoi(f[3].c_str()),
                               std::atoi(f[4].c_str()), std::atoi(f[5].c_str())));
        int durationMs = cSilentAdMs;
        // The seed is the ad's position in ads.txt counted from 1, so each line's jingle depends
        // on its order.
        ++seed;
        if (o.sound)
        {
            // sound: the ad's jingle.
            std::vector<uint8_t> jingle = SoundContent::AdJingle(seed);
            // The bytes after a 44-byte header are read as two-byte samples at 22050 per second.
            // Example: 441044 bytes give 441000 / 2 * 1000 / 22050 = 10000 ms. A jingle of 44
            // bytes or fewer keeps the 12000 ms default.
            if (jingle.size() > 44)
                durationMs = static_cast<int>((jingle.size() - 44) / 2 * 1000 / 22050);
            writer.Add(xSrfMakeType("snd "), 1, std::move(jingle));
        }
        if (!WriteSrf(o.programFolder + "/local-ads/" + f[0], writer, error))
            return false;
        // The list is written only after every ad file has been written. Each of its lines is
        // file,name,milliseconds.
        list += f[0] + "," + f[1] + "," + std::to_string(durationMs) + "\n";
    }
    const std::vector<uint8_t> bytes(list.begin(), list.end());
    return ContentBuilder::WriteBytes(o.programFolder + "/local-ads/ads.txt", bytes, error);
}

std::string Sha256(const std::vector<uint8_t>& bytes)
{
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, bytes.data(), bytes.size());
    static const char cHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : hash)
    {
        // Each byte gives two lowercase hex digits, high nibble first, for 64 characters in all.
        out += cHex[c >> 4];
        out += cHex[c & 15];
    }
    return out;
}
} // namespace

bool ContentBuilder::ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
    {
        // The CR is removed before the blank and comment tests, so a line holding only CR counts
        // as blank. Lines are appended without first clearing the vector. Only a # in the first
        // column marks a comment, and a line of spaces is kept.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return true;
}

bool ContentBuilder::ReadVersion(const std::string& sourcesFolder, std::string& version, std::string& error)
{
    std::vector<std::string> lines;
    if (!ReadLines(sourcesFolder + "/VERSION", lines) || lines.empty())
    {
        error = "cannot read the version text in " + sourcesFolder + "/VERSION";
        return false;
    }
    // The version is the first line that is neither blank nor a comment.
    version = lines.front();
    return true;
}

bool ContentBuilder::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                                std::string& error)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that cannot be opened also leaves the stream failed, so that case is reported here
    // too.
    if (!out)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string ContentBuilder::Manifest(const std::string& programFolder)
{
    std::vector<std::string> paths;
    // Folders that are missing are skipped. The manifest itself sits in the program folder's root,
    // outside these folders, so it never lists itself.
    for (const char* folder : cContentFolders)
    {
        std::error_code ec;
        const fs::path root = fs::path(programFolder) / folder;
        if (!fs::is_directory(root, ec))
            continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root, ec))
            if (e.is_regular_file())
                paths.push_back(fs::relative(e.path(), programFolder).generic_string());
    }
    // Paths are generic (forward slashes) and sorted, so the text does not depend on the order the
    // file system lists entries in.
    std::sort(paths.begin(), paths.end());
    // The speech program's version decides the voice bytes, so it is part of the record.
    std::string text = "# espeak-ng " + EspeakProcess::Version() + "\n# path size sha256\n";
    for (const std::string& p : paths)
    {
        // If a file cannot be read, its bytes are empty and its size is recorded as 0.
        std::ifstream in(fs::path(programFolder) / p, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        text += p + " " + std::to_string(bytes.size()) + " " + Sha256(bytes) + "\n";
    }
    return text;
}

bool ContentBuilder::Build(const ContentOptions& o, std::string& error)
{
    // libsodium has to be started before Sha256 runs in Manifest.
    if (sodium_init() < 0)
    {
        error = "the hash library cannot start";
        return false;
    }
    std::string version;
    // The version is read first because every file carries it. The steps stop at the first failure
    // and leave earlier output in place.
    if (!ReadVersion(o.sourcesFolder, version, error) || !BuildArt(o, version, error) ||
        !BuildFilter(o, version, error) || !BuildAds(o, version, error))
        return false;
    std::error_code ec;
    fs::copy_file(o.fontLicence, fs::path(o.programFolder) / "Fonts" / "LICENSE-DejaVu.txt",
                  fs::copy_options::overwrite_existing, ec);
    if (ec)
    {
        error = "cannot copy the fonts' licence " + o.fontLicence + ": " + ec.message();
        return false;
    }
    // sound: music, effects and voice files.
    if (o.sound && !SoundContent::Build(o.programFolder, version, error))
        return false;
    // The manifest is written last, so it covers everything written before it, the sound files
    // included.
    const std::string manifest = Manifest(o.programFolder);
    return WriteBytes(o.programFolder + "/content-manifest.txt",
                      std::vector<uint8_t>(manifest.begin(), manifest.end()), error);
}
