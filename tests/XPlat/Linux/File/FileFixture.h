// A started file layer inside a fresh temporary folder that is also the current directory.
#pragma once
#include "XPlat/X/xFile.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class FileLayerTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes bytes to a file below the folder (creating its folders).
    void Put(const std::string& relative, const std::string& bytes);
    std::string Get(const std::string& relative) const;
    std::string Path(const std::string& relative) const { return (m_dir / relative).string(); }

    std::filesystem::path m_dir;
    std::filesystem::path m_oldCwd;
};
