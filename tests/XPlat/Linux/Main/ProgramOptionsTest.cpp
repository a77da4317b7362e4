// The program's command line as a user meets it: --help, --version and an unknown option, run on the
// built program itself.
#include "ProgramRun.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
// Runs the built program with the given argument string and optional environment text; the tests
// check only the outcome's status, out and err.
ProgramOutcome RunQuorumatic(const std::string& args, const std::string& environment = "")
{
    return RunProgram(QUORUMATIC_PATH, args, environment);
}

// Reads the whole file in binary mode, so line ends come back unchanged.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The options as the usage text must show them at the start of a line, with any value placeholder
// included.
const char* const cOptions[] = {"--program-dir DIR", "--simulate-failure N", "--repeat-failure",
                                "--print-folders",   "--forget-pins",        "--help",
                                "--version"};
} // namespace

TEST(ProgramOptions, HelpListsEveryOptionOnItsOwnLineAndSucceeds)
{
    // The long and the short spelling must behave the same.
    for (const char* help : {"--help", "-h"})
    {
        ProgramOutcome o = RunQuorumatic(help);
        EXPECT_EQ(o.status, 0) << help;
        EXPECT_EQ(o.err, "") << help;
        // rfind starting at position 0 can only match at offset 0, so this checks that stdout
        // begins with the usage line, not just that it contains it.
        EXPECT_EQ(o.out.rfind("usage: Quorumatic", 0), 0u) << o.out;
        for (const char* option : cOptions)
            EXPECT_TRUE(HasLineStarting(o.out, option)) << option << "\n" << o.out;
    }
}

TEST(ProgramOptions, VersionPrintsTheNameAndTheVersionRecordAndSucceeds)
{
    ProgramOutcome o = RunQuorumatic("--version");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    // The output must begin with the name and version on a line of their own; the two finds after
    // it may match anywhere later in the output.
    EXPECT_EQ(o.out.rfind("Quorumatic 1.1.0.106\n", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("Quorumatic Vidcast Game Client"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Build 106"), std::string::npos) << o.out;
}

TEST(ProgramOptions, UnknownOptionOrMissingValuePrintsTheUsageToStderrAndExitsWithTwo)
{
    // The cases are an unknown long option, an unknown short option, two options that need a value
    // and get none, and a value with trailing non-digits.
    for (const char* args :
         {"--bogus", "-x", "--program-dir", "--simulate-failure", "--simulate-failure 12x"})
    {
        ProgramOutcome o = RunQuorumatic(args);
        EXPECT_EQ(o.status, 2) << args;
        // A usage error prints nothing on stdout; the usage text goes to stderr.
        EXPECT_EQ(o.out, "") << args;
        EXPECT_NE(o.err.find("usage: Quorumatic"), std::string::npos) << args << "\n" << o.err;
        // The whole option list is printed, not just the usage line.
        EXPECT_TRUE(HasLineStarting(o.err, "--program-dir DIR")) << o.err;
    }
}

TEST(ProgramOptions, PrintFoldersNamesAGivenPortableFolderAndWritesNothingThere)
{
    // The process id keeps this folder apart from test runs going on at the same time.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quor_print_folders_" + std::to_string(getpid()));
    // Removing first clears anything left by an earlier run with the same pid, so the is_empty
    // check below sees only what this run wrote.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The program is expected to print the resolved path with a trailing '/'. This can differ from
    // folder when part of the temporary path is a symlink.
    std::string canonical = std::filesystem::canonical(folder).string() + "/";
    ProgramOutcome o = RunQuorumatic("--print-folders --program-dir " + folder.string());
    EXPECT_EQ(o.status, 0) << o.err;
    for (const std::string& line : {std::string("layout: portable\n"), "program folder: " + canonical + "\n",
                                    "search path: " + canonical + "\n", "log: " + canonical + "WinLog.log\n"})
        EXPECT_NE(o.out.find(line), std::string::npos) << line << o.out;
    // Searching again from one past the first match must find nothing, so there is exactly one
    // search path line.
    EXPECT_EQ(o.out.find("search path: ", o.out.find("search path: ") + 1), std::string::npos)
        << "a portable folder is the whole search path";
    // Printing the folders must not create the log or any other file in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

TEST(ProgramOptions, ForgetPinsDropsTheRecordedServerKeysAndKeepsTheRest)
{
    std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("quor_forget_pins_" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "quorumatic");
    std::filesystem::create_directories(home / "program");
    {
        std::ofstream out(home / "quorumatic" / "registry.txt");
        // Two sections: Show, which must survive, and Pins with one pinned server key, which must
        // go.
        out << "[HKEY_CURRENT_USER\\Software\\Quillwave\\Jovium\\Quorumatic\\Show]\n\"FullScreen\"=dword:"
               "00000001\n"
               "[HKEY_CURRENT_USER\\Software\\Quillwave\\Jovium\\Quorumatic\\Pins]\n"
               "\"game.example:16697\"=sz:sha256/QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE%3D\n";
    }
    // XDG_CONFIG_HOME points the child at home, so the registry.txt written above is the store it
    // edits. The program folder is separate and empty.
    ProgramOutcome o = RunQuorumatic("--forget-pins --program-dir " + (home / "program").string(),
                                     "XDG_CONFIG_HOME=" + home.string());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("forgotten"), std::string::npos) << o.out;
    std::string registry = ReadText(home / "quorumatic" / "registry.txt");
    // Checking both the section name and the host shows that the header and its value line were
    // both removed.
    EXPECT_EQ(registry.find("Pins"), std::string::npos) << registry;
    EXPECT_EQ(registry.find("game.example"), std::string::npos) << registry;
    EXPECT_NE(registry.find("FullScreen"), std::string::npos) << registry;
    std::filesystem::remove_all(home);
}
