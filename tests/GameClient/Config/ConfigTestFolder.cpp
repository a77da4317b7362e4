// Temporary folder fixture for configuration tests.
#include "ConfigTestFolder.h"
#include "GameClient/Config/ConfigFile.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void ConfigTestFolder::SetUp()
{
    // mkdtemp fills in the XXXXXX in place, so the array must be writable, and afterwards it holds
    // the created folder's path. A null result stops the test before any state is saved, so
    // TearDown has nothing to undo.
    char pattern[] = "/tmp/quor-config-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    // The current directory is saved here, and whether XDG_CONFIG_HOME existed and its value, so
    // that TearDown can restore both exactly, including removing a variable that was not set
    // before.
    m_savedCwd = std::filesystem::current_path().string();
    const char* home = std::getenv("XDG_CONFIG_HOME");
    m_hadConfigHome = home != nullptr;
    m_savedConfigHome = home ? home : "";
    // Pointing the configuration home inside the folder keeps the store private to this test; it
    // is deleted together with the folder.
    setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
    SetConfigFilePath(Folder() + cConfigFileName);
    SetConfigUserName(nullptr);
}

void ConfigTestFolder::TearDown()
{
    std::filesystem::current_path(m_savedCwd);
    if (m_hadConfigHome)
        setenv("XDG_CONFIG_HOME", m_savedConfigHome.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // The error_code overload keeps a cleanup failure from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

void ConfigTestFolder::WriteFile(const std::string& relative, const std::string& content) const
{
    std::filesystem::path path = Folder() + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string ConfigTestFolder::ReadFile(const std::string& relative) const
{
    std::ifstream in(Folder() + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
