// A temporary folder for one test, used as the program folder and as the configuration home (so that
// the registry store is private to the test); the current directory is restored afterwards.
#pragma once
#include <gtest/gtest.h>
#include <string>

class ConfigTestFolder : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The folder with a trailing '/', like the program folder.
    std::string Folder() const { return m_folder + "/"; }
    void WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;

    std::string m_folder;

private:
    std::string m_savedCwd;
    std::string m_savedConfigHome;
    bool m_hadConfigHome = false;
};
