// Temporary content folder on the file layer's search path.
#include "SrfTestFolder.h"
#include "XPlat/X/xFile.h"
#include <fstream>
#include <iterator>
#include <random>

SrfTestFolder::SrfTestFolder()
{
    std::random_device random;
    // create_directory returns false when the name already exists, so a new random name is tried,
    // up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        m_dir = std::filesystem::temp_directory_path() / ("quor_srf_" + std::to_string(random()));
        if (std::filesystem::create_directory(m_dir))
            break;
    }
    // The file layer is started, then its search path is replaced by this folder alone; the
    // trailing slash lets relative names join onto it.
    xFileStartup(100);
    xFileResetSearchPath();
    xFileAddToSearchPath(xFileSpec((m_dir.string() + "/").c_str()));
}

SrfTestFolder::~SrfTestFolder()
{
    // Reverse of the constructor: search path reset before the layer's cleanup; the error_code
    // keeps remove_all from throwing out of the destructor.
    xFileResetSearchPath();
    xFileCleanup();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void SrfTestFolder::Put(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    std::filesystem::path p = m_dir / relative;
    // Missing subfolders are made first, e.g. "Srf/Timer.srf" creates Srf.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SrfTestFolder::Put(const std::string& relative, const std::string& text) const
{
    // The text's bytes go out as they are, with no line-ending change.
    Put(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string SrfTestFolder::Get(const std::string& relative) const
{
    std::ifstream in(m_dir / relative, std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SrfTestFolder::Exists(const std::string& relative) const
{
    return std::filesystem::exists(m_dir / relative);
}
