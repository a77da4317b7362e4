// Temporary configuration folder for registry tests.
#include "RegistryFixture.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Saves whether XDG_CONFIG_HOME was set and its value, then points it at a new private folder so
// the registry store lives there.
void RegistryFixture::SetUp()
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_hadConfigHome = old != nullptr;
    // The value is copied because the pointer getenv returns may not stay valid once setenv
    // changes the variable.
    m_savedConfigHome = old ? old : "";
    char pattern[] = "/tmp/quor-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
}

void RegistryFixture::TearDown()
{
    // An originally unset variable is unset again rather than restored as empty.
    if (m_hadConfigHome)
        setenv("XDG_CONFIG_HOME", m_savedConfigHome.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

std::string RegistryFixture::ReadStore() const
{
    std::ifstream in(StoreFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void RegistryFixture::WriteStore(const std::string& content) const
{
    // ofstream does not create folders, so the quorumatic folder is made first; an existing store
    // is truncated.
    std::filesystem::create_directories(m_folder + "/quorumatic");
    std::ofstream(StoreFile(), std::ios::binary) << content;
}
