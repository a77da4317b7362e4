// The folder choice: portable where the content is beside the executable or a folder is given, installed
// where the content is only in ../share/quorumatic; the installed program's writable files go to the user's
// XDG folders (or their defaults below HOME), and its first start copies the packaged defaults.
#include "XPlat/Linux/xProgramFolders.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Reads the whole file as raw bytes, so the "\n" line ends are compared exactly as written. A
// missing file gives an empty string, which makes the comparison fail instead of throwing.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a private tree per test. "portable" has content (a Fonts folder) beside the executable.
// "prefix/bin" has content only in ../share/quorumatic. "given" is an empty folder to pass in.
class ProgramFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run side by side apart. remove_all clears
        // anything left by an earlier run with the same id.
        m_root = fs::temp_directory_path() / ("quor_folders_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "portable");
        fs::create_directories(m_root / "portable/Fonts");
        fs::create_directories(m_root / "prefix/bin");
        fs::create_directories(m_root / "prefix/share/quorumatic/Srf");
        fs::create_directories(m_root / "given");
        // The expected strings are built from the resolved path, with any symbolic link in the
        // temporary folder followed. This must come after the folders are made, because canonical
        // fails on a path that does not exist.
        m_root = fs::canonical(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }
    // Every expected folder ends with "/", so Dir appends one, e.g. Dir("given") gives
    // "<root>/given/".
    std::string Dir(const char* relative) const { return (m_root / relative).string() + "/"; }
    fs::path m_root;
};

// The home is fixed and fake. With xdg set, all four XDG folders are absolute paths. programDir is
// the environment variable way of giving a folder.
xProgramFolders::Environment Env(bool xdg, const std::string& programDir = "")
{
    xProgramFolders::Environment env;
    env.home = "/home/ann";
    if (xdg)
    {
        env.dataHome = "/x/data";
        env.stateHome = "/x/state";
        env.configHome = "/x/config";
        env.runtimeDir = "/run/user/7";
    }
    env.programDir = programDir;
    return env;
}
} // namespace

TEST_F(ProgramFolders, LayoutFollowsWhereTheContentIsWithAndWithoutXdgVariables)
{
    struct Case
    {
        const char* exeFolder;
        const char* option;
        const char* variable;
        bool xdg;
        xProgramFolders::Layout layout;
        std::string program;
        std::string content;
        std::string log;
    };
    const std::string packaged = Dir("prefix/share/quorumatic");
    const Case cases[] = {
        {"portable", "", "", false, xProgramFolders::ePortable, Dir("portable"), "", Dir("portable")},
        {"portable", "", "", true, xProgramFolders::ePortable, Dir("portable"), "", Dir("portable")},
        {"prefix/bin", "", "", false, xProgramFolders::eInstalled, "/home/ann/.local/share/quorumatic/",
         packaged, "/home/ann/.local/state/quorumatic/"},
        {"prefix/bin", "", "", true, xProgramFolders::eInstalled, "/x/data/quorumatic/", packaged,
         "/x/state/quorumatic/"},
        // A given folder is always portable, whichever way it is given.
        {"prefix/bin", "given", "", false, xProgramFolders::ePortable, Dir("given"), "", Dir("given")},
        {"prefix/bin", "", "given", true, xProgramFolders::ePortable, Dir("given"), "", Dir("given")},
        {"portable", "", "given", false, xProgramFolders::ePortable, Dir("given"), "", Dir("given")},
        // No content anywhere (a fresh build folder): the executable's folder, as before.
        {"given", "", "", true, xProgramFolders::ePortable, Dir("given"), "", Dir("given")},
    };
    for (const Case& c : cases)
    {
        // An empty string in the table means "not given". The option gets a trailing slash but the
        // variable does not, yet both must come back as Dir("given").
        std::string option = *c.option ? Dir(c.option) : "";
        std::string variable = *c.variable ? (m_root / c.variable).string() : "";
        // Example: the third case, "prefix/bin" without XDG, gives a program folder of
        // /home/ann/.local/share/quorumatic/, the packaged share folder as content, and a log
        // folder of /home/ann/.local/state/quorumatic/.
        xProgramFolders f = xProgramFolders::Choose(Dir(c.exeFolder), option, Env(c.xdg, variable));
        SCOPED_TRACE(std::string(c.exeFolder) + " option=" + c.option + " variable=" + c.variable +
                     (c.xdg ? " with XDG" : " without XDG"));
        EXPECT_EQ(f.m_layout, c.layout);
        EXPECT_EQ(f.m_programFolder, c.program);
        EXPECT_EQ(f.m_contentFolder, c.content);
        EXPECT_EQ(f.m_logFolder, c.log);
    }
}

TEST_F(ProgramFolders, RelativeXdgVariablesAreIgnoredAndTheLockAvoidsTmp)
{
    xProgramFolders::Environment env = Env(true);
    env.dataHome = "relative/data";
    env.stateHome = "relative/state";
    // Relative XDG values are treated as unset, so the folders fall back to the defaults below
    // HOME, as in the case without XDG.
    xProgramFolders f = xProgramFolders::Choose(Dir("prefix/bin"), "", env);
    EXPECT_EQ(f.m_programFolder, "/home/ann/.local/share/quorumatic/");
    EXPECT_EQ(f.m_logFolder, "/home/ann/.local/state/quorumatic/");

    // The runtime folder comes first; without it, the state default below HOME. With neither HOME
    // nor XDG set, the answer is empty.
    EXPECT_EQ(xProgramFolders::LockFolder(Env(true)), "/run/user/7/");
    EXPECT_EQ(xProgramFolders::LockFolder(Env(false)), "/home/ann/.local/state/quorumatic/");
    xProgramFolders::Environment homeless;
    EXPECT_EQ(xProgramFolders::LockFolder(homeless), "") << "no place is better than litter in /tmp";
}

TEST_F(ProgramFolders, FirstStartMakesTheUserFoldersAndCopiesOnlyMissingDefaults)
{
    // The packaged defaults must exist before Prepare, which copies them into the user's data
    // folder.
    std::ofstream(m_root / "prefix/share/quorumatic/Quor.ini") << "[Client]\nInvokeBrowser=1\n";
    std::ofstream(m_root / "prefix/share/quorumatic/WinLog.ini") << "; trace settings\n";
    xProgramFolders::Environment env;
    // HOME lies inside the test tree and no XDG variable is set, so Prepare writes only under
    // m_root/home/.local.
    env.home = (m_root / "home").string();
    xProgramFolders f = xProgramFolders::Choose(Dir("prefix/bin"), "", env);
    ASSERT_EQ(f.m_layout, xProgramFolders::eInstalled);
    ASSERT_TRUE(f.Prepare());
    EXPECT_TRUE(fs::is_directory(m_root / "home/.local/state/quorumatic"));
    EXPECT_EQ(ReadText(m_root / "home/.local/share/quorumatic/Quor.ini"), "[Client]\nInvokeBrowser=1\n");
    EXPECT_EQ(ReadText(m_root / "home/.local/share/quorumatic/WinLog.ini"), "; trace settings\n");

    // The user's own settings are never overwritten by a later start.
    std::ofstream(m_root / "home/.local/share/quorumatic/Quor.ini") << "[Client]\nInvokeBrowser=0\n";
    ASSERT_TRUE(f.Prepare());
    EXPECT_EQ(ReadText(m_root / "home/.local/share/quorumatic/Quor.ini"), "[Client]\nInvokeBrowser=0\n");
    // Besides keeping the user's text, no side file named Quor.ini.new is left next to it.
    EXPECT_FALSE(fs::exists(m_root / "home/.local/share/quorumatic/Quor.ini.new"));

    // A program folder that cannot be made is reported.
    std::ofstream(m_root / "blocker") << "a file";
    env.home = (m_root / "blocker").string();
    EXPECT_FALSE(xProgramFolders::Choose(Dir("prefix/bin"), "", env).Prepare());
}
