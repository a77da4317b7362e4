// The installed program: `cmake --install` into a temporary prefix, started with a fresh HOME, keeps what it
// writes in the user's folders and nothing under the prefix; the desktop entry and man page pass their
// checkers; the Debian packages hold the install tree and unpack into a runnable program.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Result of one Shell call: status is the exit code when the shell ended normally and -1
// otherwise, and out and err are the captured streams.
struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode with stream-buffer iterators keeps every byte, so file comparisons see the exact
// contents; a missing file reads as "".
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The quoting does not escape single quotes, so commands passed to Shell must not contain any.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs a shell command with a time limit, its output captured in the scratch folder.
Outcome Shell(const fs::path& scratch, const std::string& command)
{
    fs::path out = scratch / "run.out", err = scratch / "run.err";
    // timeout limits each command to 240 seconds. Standard input comes from /dev/null so that a
    // program waiting for input ends instead of blocking. Output goes to files because std::system
    // does not capture it, and each call overwrites the files from the previous call.
    std::string line =
        "timeout 240 sh -c " + Quoted(command) + " >" + out.string() + " 2>" + err.string() + " </dev/null";
    Outcome o;
    int raw = std::system(line.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadText(out);
    o.err = ReadText(err);
    return o;
}

// Every file below root with its size and modification time.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        // Size and write time together show both changed and merely touched files; for folders
        // only the time is recorded.
        std::string what = entry.is_regular_file() ? std::to_string(entry.file_size()) : "folder";
        what += "@" + std::to_string(entry.last_write_time().time_since_epoch().count());
        // Keys are paths relative to root, so two snapshots of the same prefix compare directly
        // with ==.
        files[fs::relative(entry.path(), root).string()] = what;
    }
    return files;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no defined order, so sorting is needed for comparisons with fixed
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

class InstalledProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrent test processes apart, and removing the
        // folder first clears anything left from an earlier run with the same id.
        m_scratch = fs::temp_directory_path() / ("quor_install_" + std::to_string(getpid()));
        fs::remove_all(m_scratch);
        fs::create_directories(m_scratch);
    }
    void TearDown() override { fs::remove_all(m_scratch); }
    fs::path m_scratch;
};
} // namespace

TEST_F(InstalledProgram, AFreshUserGetsOwnFoldersAndThePrefixStaysUntouched)
{
    fs::path prefix = m_scratch / "prefix";
    Outcome install = Shell(m_scratch, std::string(CMAKE_COMMAND) + " --install " + QUOR_BUILD_DIR +
                                           " --prefix " + prefix.string() + " --component client");
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    // Only the player's programs; no test, benchmark, fuzz or build-time tool.
    EXPECT_EQ(Names(prefix / "bin"), (std::vector<std::string>{"QuorUpd", "Quorumatic", "srftool"}));
    fs::path content = prefix / "share/quorumatic";
    EXPECT_TRUE(fs::is_regular_file(content / "Fonts/Quor____.ttf"));
    EXPECT_TRUE(fs::is_regular_file(content / "Fonts/Quorsb__.ttf"));
    for (const char* size : {"48x48", "128x128", "256x256"})
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor" / size / "apps/quorumatic.png"))
            << size;

    // The packaged defaults: dispatch on a closed loopback port, so the run ends at once.
    {
        // Overwrites the installed Quor.ini so that dispatch points at a closed loopback port. The
        // full run then fails to connect and ends on its own within the time limit.
        std::ofstream ini(content / "Quor.ini");
        ini << "[DispatchServer]\nHTTPServerName=127.0.0.1\nHTTPServerPort=1\n[Client]\nInvokeBrowser=0\n";
    }
    fs::create_directories(m_scratch / "home");
    fs::create_directories(m_scratch / "run");
    // env -i starts from an empty environment, so only these variables reach the program. The
    // dummy SDL drivers let it run without a display or an audio device, and turning off leak
    // detection keeps leak reports from changing exit statuses in sanitizer builds.
    std::string env = "env -i PATH=/usr/bin:/bin HOME=" + (m_scratch / "home").string() +
                      " XDG_RUNTIME_DIR=" + (m_scratch / "run").string() +
                      " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy CI=true ASAN_OPTIONS=detect_leaks=0 ";
    std::string program = (prefix / "bin/Quorumatic").string();
    // The snapshot is taken after Quor.ini was written, so only writes by the program itself show
    // up as differences.
    std::map<std::string, std::string> before = Snapshot(prefix);

    Outcome folders = Shell(m_scratch, env + program + " --print-folders");
    ASSERT_EQ(folders.status, 0) << folders.err;
    // canonical resolves links in the temporary path, so the expected paths match the resolved
    // ones the program prints.
    fs::path home = fs::canonical(m_scratch / "home");
    std::string user = home.string() + "/.local/share/quorumatic/";
    std::string state = home.string() + "/.local/state/quorumatic/";
    EXPECT_NE(folders.out.find("layout: installed\n"), std::string::npos) << folders.out;
    EXPECT_NE(folders.out.find("program folder: " + user + "\n"), std::string::npos) << folders.out;
    // Both search paths must appear, in this order: the user folder first, then the installed
    // content.
    EXPECT_NE(folders.out.find("search path: " + user + "\nsearch path: " + fs::canonical(content).string() +
                               "/\n"),
              std::string::npos)
        << folders.out;
    EXPECT_NE(folders.out.find("log: " + state + "WinLog.log\n"), std::string::npos) << folders.out;
    EXPECT_NE(folders.out.find("lock: " + (m_scratch / "run").string() + "/quorumatic-"), std::string::npos)
        << folders.out;
    EXPECT_NE(folders.out.find("registry: " + home.string() + "/.config/quorumatic/registry.txt\n"),
              std::string::npos)
        << folders.out;
    // --print-folders only reports; the user folder must still not exist afterwards.
    EXPECT_FALSE(fs::exists(user)) << "printing the folders makes none";

    Outcome run = Shell(m_scratch, env + program);
    // Any exit code passes, including a failure caused by the unreachable server; only an abnormal
    // end, shown as status -1, fails.
    EXPECT_NE(run.status, -1) << "the program ends by itself when the dispatch server is not there";
    // The full run copies Quor.ini and WinLog.ini unchanged from the installed content into the
    // user folder.
    EXPECT_EQ(ReadText(user + "Quor.ini"), ReadText(content / "Quor.ini")) << "copied from the package";
    EXPECT_EQ(ReadText(user + "WinLog.ini"), ReadText(content / "WinLog.ini"));
    std::string log = ReadText(state + "WinLog.log");
    EXPECT_NE(log.find("GameClient"), std::string::npos) << run.err;
    bool locked = false;
    for (const std::string& name : Names(m_scratch / "run"))
        locked = locked || (name.rfind("quorumatic-", 0) == 0 && name.find(".lock") != std::string::npos);
    EXPECT_TRUE(locked) << "the instance lock lives in XDG_RUNTIME_DIR";
    EXPECT_EQ(Snapshot(prefix), before) << "nothing is written under the prefix";
    // The program may create only .local and .config in the fresh home; any other entry there
    // fails the test.
    for (const std::string& name : Names(home))
        EXPECT_TRUE(name == ".local" || name == ".config") << name;
}

TEST_F(InstalledProgram, DesktopEntryAndManPagePassTheirCheckers)
{
    fs::path prefix = m_scratch / "prefix";
    // Each test installs again, because SetUp gives it an empty scratch folder and TearDown
    // removes that folder.
    Outcome install = Shell(m_scratch, std::string(CMAKE_COMMAND) + " --install " + QUOR_BUILD_DIR +
                                           " --prefix " + prefix.string() + " --component client");
    ASSERT_EQ(install.status, 0) << install.err;
    fs::path desktop = prefix / "share/applications/quorumatic.desktop";
    ASSERT_TRUE(fs::is_regular_file(desktop));
    Outcome valid = Shell(m_scratch, "desktop-file-validate " + desktop.string());
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    // The validator must print nothing at all, so warnings also fail the test.
    EXPECT_EQ(valid.out + valid.err, "");
    std::string entry = ReadText(desktop);
    EXPECT_NE(entry.find("\nCategories=Game;"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=quorumatic\n"), std::string::npos);

    fs::path page = prefix / "share/man/man6/Quorumatic.6.gz";
    ASSERT_TRUE(fs::is_regular_file(page));
    // C.UTF-8 and a fixed width make the rendering independent of the machine's locale and
    // terminal; --warnings sends formatting warnings to stderr, which must stay empty.
    Outcome man = Shell(m_scratch, "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + page.string());
    EXPECT_EQ(man.status, 0) << man.err;
    EXPECT_EQ(man.err, "") << "warnings";
    for (const char* part :
         {"SYNOPSIS", "OPTIONS", "--print-folders", "FILES", "ENVIRONMENT", "XDG_STATE_HOME"})
        EXPECT_NE(man.out.find(part), std::string::npos) << part;
}

TEST_F(InstalledProgram, TheDebianPackagesHoldTheInstallTreeAndUnpackIntoARunnableProgram)
{
    Outcome pack = Shell(m_scratch, std::string(CMAKE_CPACK_COMMAND) + " -G DEB --config " + QUOR_BUILD_DIR +
                                        "/CPackConfig.cmake -B " + m_scratch.string());
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    fs::path client, services;
    for (const std::string& name : Names(m_scratch))
    {
        // The hyphen in quorumatic-services_ keeps the services package from matching the client
        // prefix quorumatic_. Only the client match also requires the .deb ending.
        if (name.rfind("quorumatic_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".deb")
            client = m_scratch / name;
        if (name.rfind("quorumatic-services_", 0) == 0)
            services = m_scratch / name;
    }
    ASSERT_FALSE(client.empty()) << pack.out;
    ASSERT_FALSE(services.empty()) << pack.out;

    Outcome contents = Shell(m_scratch, "dpkg-deb --contents " + client.string());
    ASSERT_EQ(contents.status, 0) << contents.err;
    for (const char* path :
         {"./usr/bin/Quorumatic", "./usr/bin/QuorUpd", "./usr/share/quorumatic/Quor.ini",
          "./usr/share/quorumatic/Fonts/Quor____.ttf", "./usr/share/applications/quorumatic.desktop",
          "./usr/share/man/man6/Quorumatic.6.gz", "./usr/share/icons/hicolor/256x256/apps/quorumatic.png"})
        EXPECT_NE(contents.out.find(path), std::string::npos) << path;
    // These are substring checks over the whole listing, so any path that contains one of these
    // names fails.
    for (const char* absent : {"quorweb", "quorlocal", "test_", "_bench", "_fuzz", "fontrename", "quoricon"})
        EXPECT_EQ(contents.out.find(absent), std::string::npos) << absent << " is not the player's";
    Outcome serviceContents = Shell(m_scratch, "dpkg-deb --contents " + services.string());
    EXPECT_NE(serviceContents.out.find("./usr/bin/quorweb"), std::string::npos) << serviceContents.out;
    EXPECT_NE(serviceContents.out.find("./usr/bin/quorlocal"), std::string::npos) << serviceContents.out;
    // No path in the services package may contain "Quorumatic".
    EXPECT_EQ(serviceContents.out.find("Quorumatic"), std::string::npos);

    // The library dependencies come from dpkg-shlibdeps.
    Outcome depends = Shell(m_scratch, "dpkg-deb --field " + client.string() + " Depends");
    EXPECT_NE(depends.out.find("libsdl2"), std::string::npos) << depends.out;
    EXPECT_NE(depends.out.find("libc6"), std::string::npos) << depends.out;

    fs::path root = m_scratch / "root";
    Outcome unpack = Shell(m_scratch, "dpkg -x " + client.string() + " " + root.string());
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    // The program runs from the unpacked tree, not from an installed prefix, with only PATH, HOME
    // and ASAN_OPTIONS set.
    Outcome version = Shell(m_scratch, "env -i PATH=/usr/bin:/bin HOME=" + m_scratch.string() +
                                           " ASAN_OPTIONS=detect_leaks=0 " +
                                           (root / "usr/bin/Quorumatic").string() + " --version");
    EXPECT_EQ(version.status, 0) << version.err;
    // rfind(..., 0) == 0 requires the version line to be the very first output.
    EXPECT_EQ(version.out.rfind("Quorumatic 1.1.0.106\n", 0), 0u) << version.out;

    // lintian's errors are faults of the package; its warnings are recorded in the test's output.
    if (std::system("command -v lintian >/dev/null 2>&1") == 0)
    {
        for (const fs::path& deb : {client, services})
        {
            Outcome lint = Shell(m_scratch, "lintian --no-tag-display-limit " + deb.string());
            std::string errors;
            size_t at = 0;
            // Collects every occurrence of "E: " up to the end of its line.
            while ((at = lint.out.find("E: ", at)) != std::string::npos)
            {
                size_t end = lint.out.find('\n', at);
                errors += lint.out.substr(at, end - at) + "\n";
                // When no newline follows, at jumps to the end of the output, which ends the loop.
                at = end == std::string::npos ? lint.out.size() : end;
            }
            EXPECT_EQ(errors, "") << deb.filename();
            // The full lintian output is printed in every case, so warnings are visible without
            // failing the test.
            std::printf("lintian %s:\n%s", deb.filename().c_str(), lint.out.c_str());
        }
    }
}
