// Builds the program's content set into a program folder from our text sources: every art file of the
// resource table, the language filter files, the local ads with ads.txt, the fonts' licence and
// content-manifest.txt (path, size and SHA-256 of every file). Output depends only on the sources, the
// art contract and the font files: two builds are byte-identical.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ContentOptions
{
    std::string programFolder; // where Quorumatic runs from; Fonts/ must already hold its two fonts
    std::string sourcesFolder; // tools/content/sources
    std::string fontLicence = "/usr/share/doc/fonts-dejavu-core/copyright";
    // False: the sound files are left out (built by the sound step alone).
    bool sound = true;
};

class ContentBuilder
{
public:
    static bool Build(const ContentOptions& options, std::string& error);

    // The lines of a source file without comments (#) and blank lines; false when it cannot be read.
    static bool ReadLines(const std::string& path, std::vector<std::string>& lines);
    // The version text every file carries as 'Ver ' 1.
    static bool ReadVersion(const std::string& sourcesFolder, std::string& version, std::string& error);
    static bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
    // The manifest of the content below a folder (the content folders only, sorted by path).
    static std::string Manifest(const std::string& programFolder);
};
