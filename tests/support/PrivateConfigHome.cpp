// A temporary configuration home for one test.
#include "PrivateConfigHome.h"
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

PrivateConfigHome::PrivateConfigHome()
{
    char pattern[] = "/tmp/quor-config-home-XXXXXX";
    const char* made = mkdtemp(pattern);
    // If the folder cannot be made, /tmp is used, and the destructor never removes /tmp.
    m_folder = made ? made : "/tmp";
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Keeps "unset" distinct from "set to empty", so the destructor restores exactly the earlier
    // state.
    m_hadOne = saved != nullptr;
    m_saved = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
}

PrivateConfigHome::~PrivateConfigHome()
{
    if (m_hadOne)
        setenv("XDG_CONFIG_HOME", m_saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // Removes the private folder with everything the test wrote into it.
    if (m_folder != "/tmp")
        std::filesystem::remove_all(m_folder);
}
