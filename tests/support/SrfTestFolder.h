// A fresh temporary folder on the file layer's search path (the layer started for the fixture's life),
// for tests that read SRF and other content files by their relative paths ("Srf\ChatBox.srf").
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class SrfTestFolder
{
public:
    SrfTestFolder();
    ~SrfTestFolder();
    SrfTestFolder(const SrfTestFolder&) = delete;
    SrfTestFolder& operator=(const SrfTestFolder&) = delete;

    // Writes bytes to a file below the folder, creating its folders; relative uses '/'.
    void Put(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    void Put(const std::string& relative, const std::string& text) const;
    std::string Get(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    std::string Path(const std::string& relative) const { return (m_dir / relative).string(); }
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};
