// srftool: packs SRF files from a manifest, lists their directories and extracts resources.
//   srftool pack <manifest> <output.srf>
//   srftool list <file.srf>
//   srftool extract <file.srf> <type> <id> <output>
//   srftool --help
// Listing and extraction read through the game's own SRF reader.
#include "SrfManifest.h"
#include "SrfWriter.h"
#include "ToolOptions.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char cUsage[] = "usage: srftool pack <manifest> <output.srf>\n"
                      "       srftool list <file.srf>\n"
                      "       srftool extract <file.srf> <type> <id> <output>\n"
                      "       srftool --help\n";

int Usage()
{
    std::fputs(cUsage, stderr);
    return 2;
}

// "art/m.txt" gives "art", and a bare "m.txt" gives an empty folder, which ParseSrfManifest takes
// as using source paths as written.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

int Pack(const std::string& manifestPath, const std::string& outPath)
{
    SrfWriter::Bytes manifest;
    if (!ReadWholeFile(manifestPath, manifest))
    {
        std::fprintf(stderr, "srftool: cannot read %s\n", manifestPath.c_str());
        return 1;
    }
    // The writer starts at version 1; a version line in the manifest replaces it.
    SrfWriter writer;
    std::string error;
    // Parse and write failures are both printed with the manifest's path in front of error.
    if (!ParseSrfManifest(std::string(manifest.begin(), manifest.end()), FolderOf(manifestPath), writer,
                          error) ||
        !writer.WriteFile(outPath, error))
    {
        std::fprintf(stderr, "srftool: %s: %s\n", manifestPath.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// Opens the file as an in-memory image under index 0; false after printing why.
bool Open(xSrf& srf, const std::string& path, SrfWriter::Bytes& image)
{
    if (!ReadWholeFile(path, image))
    {
        std::fprintf(stderr, "srftool: cannot read %s\n", path.c_str());
        return false;
    }
    // AddImage runs inside xProtected; a nonzero code means the reader rejected the image and is
    // printed below.
    int16_t code = xProtected([&] { srf.AddImage(0, image.data(), image.size(), path.c_str(), 0); });
    if (code)
        std::fprintf(stderr, "srftool: %s is not a valid SRF file (error %d)\n", path.c_str(), code);
    return code == 0;
}

int List(const std::string& path)
{
    xSrf srf("srftool");
    SrfWriter::Bytes image;
    if (!Open(srf, path, image))
        return 1;
    // Entries are counted and read by index within image 0, the index that Open used.
    uint16_t count = srf.CountEntries(0);
    std::printf("%s: version %d, %zu bytes, %u resources\n", path.c_str(), srf.GetVersion(0), image.size(),
                static_cast<unsigned>(count));
    std::printf("%-6s %11s %10s %10s %10s\n", "type", "id", "offset", "size", "on disk");
    for (uint16_t n = 0; n < count; ++n)
    {
        xSrfEntryInfo e{};
        // Listing stops at the first entry the reader cannot give.
        if (!srf.GetEntry(0, n, e))
            break;
        std::string type = "'" + SrfTypeToText(e.type) + "'";
        std::printf("%-6s %11ld %10lu %10lu %10lu\n", type.c_str(), static_cast<long>(e.id),
                    static_cast<unsigned long>(e.offset), static_cast<unsigned long>(e.size),
                    static_cast<unsigned long>(e.sizeOnDisk));
    }
    return 0;
}

int Extract(const std::string& path, const std::string& typeText, const std::string& idText,
            const std::string& outPath)
{
    uint32_t type = 0;
    char* stop = nullptr;
    // strtol parses the ID in base 10. An empty ID, or trailing characters such as "5x", is
    // refused below, as is a type that is not exactly four characters.
    long id = std::strtol(idText.c_str(), &stop, 10);
    if (!SrfTypeFromText(typeText, type) || idText.empty() || *stop)
    {
        std::fprintf(stderr, "srftool: give a four-character type and a numeric ID\n");
        return 2;
    }
    xSrf srf("srftool");
    SrfWriter::Bytes image;
    if (!Open(srf, path, image))
        return 1;
    // The size is taken before the load, and it is the number of bytes written from the loaded
    // block.
    uint32_t size = srf.GetResourceSize(type, static_cast<int32_t>(id));
    void* block = nullptr;
    int16_t code = xProtected(
        [&] { block = srf.GetResource(type, static_cast<int32_t>(id), cSrfAllFiles, __FILE__, __LINE__); });
    if (code)
    {
        std::fprintf(stderr, "srftool: cannot load '%s' %ld from %s (error %d)\n", typeText.c_str(), id,
                     path.c_str(), code);
        return 1;
    }
    FILE* out = std::fopen(outPath.c_str(), "wb");
    // Writing runs only when the file opened. fclose is attempted whenever the file opened, and
    // the block is released whether or not writing worked.
    bool ok = out && std::fwrite(block, 1, size, out) == size;
    ok = out && std::fclose(out) == 0 && ok;
    xSrfReleaseResource(block, __FILE__, __LINE__);
    if (!ok)
    {
        std::fprintf(stderr, "srftool: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (int answer = ToolAnswerStandardOption(argc, argv, "srftool", cUsage); answer >= 0)
        return answer;
    // With no command, the usage goes to stderr with exit code 2; so does every unknown command or
    // wrong number of arguments.
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    // Help is honoured only as the sole argument; "help" followed by more arguments falls through
    // to the usage error.
    if ((command == "--help" || command == "-h" || command == "help") && argc == 2)
    {
        std::fputs(cUsage, stdout);
        return 0;
    }
    if (command == "pack" && argc == 4)
        return Pack(argv[2], argv[3]);
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "extract" && argc == 6)
        return Extract(argv[2], argv[3], argv[4], argv[5]);
    return Usage();
}
