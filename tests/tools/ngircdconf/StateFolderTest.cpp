// The state folder and its owner-only files: found from XDG_STATE_HOME or HOME and never in a shared
// folder, refused when another user owns it; files written without following a planted link.
#include "StateFolder.h"
#include "PrivateFile.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Sets or unsets an environment variable for one scope.
class ScopedVariable
{
public:
    // Saves any current value before changing it, for the destructor to restore; a null value
    // unsets the variable.
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Restores the saved value, or unsets the variable when it had none, so one case's environment
    // does not leak into the next; m_name must outlive the object, as the string literals used
    // here do.
    ~ScopedVariable() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    const char* m_name;
    // Empty when the variable was unset at construction, which is not the same as set to an empty
    // string.
    std::optional<std::string> m_old;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PrivateFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-state-XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    std::string m_folder;
};
} // namespace

TEST(StateFolder, FoundFromTheEnvironmentAndNeverInASharedFolder)
{
    // XDG_STATE_HOME is used only when it is absolute, so "/s" gives "/s/quorumatic/local"; if it
    // is unset, empty or relative, the folder falls under HOME/.local/state, and if HOME is also
    // unset, empty or relative, the lookup fails with an error naming HOME.
    struct Case
    {
        const char* state;
        const char* home;
        const char* folder; // nullptr: an error
    } cases[] = {
        {"/s", "/h", "/s/quorumatic/local"},
        {nullptr, "/h", "/h/.local/state/quorumatic/local"},
        {"", "/h", "/h/.local/state/quorumatic/local"},
        {"relative", "/h", "/h/.local/state/quorumatic/local"},
        {nullptr, nullptr, nullptr},
        {nullptr, "", nullptr},
        {nullptr, "relative", nullptr},
    };
    for (const Case& c : cases)
    {
        // Both variables are changed for this iteration only and restored as the pair leaves scope
        // at the end of the loop body.
        ScopedVariable state("XDG_STATE_HOME", c.state), home("HOME", c.home);
        std::string folder, error;
        bool found = StateFolder::Locate("local", folder, error);
        EXPECT_EQ(found, c.folder != nullptr) << (c.state ? c.state : "-") << " " << (c.home ? c.home : "-");
        if (c.folder)
            EXPECT_EQ(folder, c.folder);
        else
            EXPECT_NE(error.find("HOME"), std::string::npos) << error;
    }
}

TEST_F(PrivateFiles, StateFolderIsMadeOwnerOnlyAndRefusedWhenAnotherUserOwnsIt)
{
    // Two missing levels, a and b, must be made, and the final folder gets 0700.
    std::string folder = m_folder + "/a/b", error;
    ASSERT_TRUE(StateFolder::Prepare(folder, error)) << error;
    struct stat st
    {
    };
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Someone else's folder: as root one given away, otherwise root's own.
    std::string foreign = getuid() == 0 ? m_folder + "/foreign" : "/";
    if (getuid() == 0)
    {
        ASSERT_TRUE(fs::create_directory(foreign));
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    }
    EXPECT_FALSE(StateFolder::Prepare(foreign, error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
    std::ofstream(m_folder + "/file") << "x";
    // A regular file in place of the folder is refused as well.
    EXPECT_FALSE(StateFolder::Prepare(m_folder + "/file", error));
}

TEST_F(PrivateFiles, APlantedLinkIsNeverFollowed)
{
    std::string target = m_folder + "/victim", path = m_folder + "/saved.txt", error;
    std::ofstream(target) << "untouched";
    // A second link at path + ".new" also points at the victim; it must stay, and no other entry
    // starting with saved.txt may be left, hence the count of 2 below.
    fs::create_symlink(target, path + ".new");
    fs::create_symlink(target, path);
    // Read refuses the link; Write replaces the link itself.
    std::string text;
    // Reading through the link is reported as eRefused, not as eMissing or eRead.
    EXPECT_EQ(PrivateFile::Read(path, text, error), PrivateFile::eRefused);
    ASSERT_TRUE(PrivateFile::Write(path, "fresh", 0600, error)) << error;
    EXPECT_EQ(ReadAll(target), "untouched");
    struct stat st
    {
    };
    // lstat looks at the entry itself, not at a target, so this shows that a regular owner-only
    // file replaced the link.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(PrivateFile::Read(path, text, error), PrivateFile::eRead) << error;
    EXPECT_EQ(text, "fresh");
    // Nothing is left beside it but the planted link.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(m_folder))
        entries += entry.path().filename().string().rfind("saved.txt", 0) == 0;
    EXPECT_EQ(entries, 2u);
    // A path that does not exist gives eMissing, which is distinct from a refusal.
    EXPECT_EQ(PrivateFile::Read(m_folder + "/missing", text, error), PrivateFile::eMissing);
}

TEST_F(PrivateFiles, AWriteThatCannotFinishLeavesTheOldFile)
{
    std::string path = m_folder + "/saved.txt", error;
    ASSERT_TRUE(PrivateFile::Write(path, "old", 0600, error)) << error;
    // A folder in the way of the rename.
    std::string blocked = m_folder + "/blocked";
    // A non-empty folder at the target name cannot be replaced by a rename, so the write cannot
    // finish.
    fs::create_directories(blocked + "/inside");
    EXPECT_FALSE(PrivateFile::Write(blocked, "new", 0600, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // A path whose parent folders are missing fails too.
    EXPECT_FALSE(PrivateFile::Write(m_folder + "/no/such/folder/file", "new", 0600, error));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder))
        ++entries;
    // The count shows that neither failed write left a temporary file behind.
    EXPECT_EQ(entries, 2u); // saved.txt and blocked
    EXPECT_EQ(ReadAll(path), "old");
}
