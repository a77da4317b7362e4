// QuorUpd as a real process with this test as the client holding the instance lock: files moved with
// their mode kept and the program restarted once the client lets go; refused pairs or a client that never
// ends leave everything in place and start nothing.
#include "XPlat/Linux/xInstanceLock.h"
#include "XPlat/X/xSignature.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sodium.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string ReadFile(const fs::path& path)
{
    // A missing file reads as empty text.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own temporary folder holding a program script and a fresh signing key pair.
class QuorUpd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-upd-XXXXXX";
        // mkdtemp creates a unique folder. The program goes one level down in prog, so that the
        // parent can hold files outside the program's folder, such as victim.txt.
        m_folder = fs::path(mkdtemp(pattern)) / "prog";
        fs::create_directories(m_folder / "Srf");
        m_program = m_folder / "Quorumatic";
        // The restarted "program" leaves a mark in its working folder.
        std::ofstream(m_program) << "#!/bin/sh\necho restarted > restarted.txt\n";
        // The program is made executable so that a restart can run it. One test later takes the
        // execute bit away again.
        fs::permissions(m_program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        EXPECT_GE(sodium_init(), 0);
        // crypto_sign makes a new Ed25519 key pair for every test.
        crypto_sign_keypair(m_public, m_secret);
        static const char hex[] = "0123456789abcdef";
        // The public key is written as lowercase hex, two characters per byte (0x3a becomes "3a"),
        // and passed as --public-key.
        for (unsigned char b : m_public)
            m_key += std::string{hex[b >> 4], hex[b & 15]};
    }
    // Writes text to path with its signature beside it (signed by key, or wrongly), made for the file
    // that path is the download of (or for forFile).
    void Download(const fs::path& path, const std::string& text, bool rightly = true,
                  std::string forFile = "")
    {
        std::ofstream(path) << text;
        if (forFile.empty())
            forFile = path.parent_path() / path.stem();
        // The prefix is computed from forFile, so the tests expect a signature made for one target
        // to be refused for another. rightly false appends "?" to the signed text, which gives a
        // valid signature that does not match the file.
        std::string signed_ = xSignaturePrefix(forFile) + (rightly ? text : text + "?");
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(signed_.data()),
                             signed_.size(), m_secret);
        // The .sig file holds the raw crypto_sign_BYTES bytes of the signature.
        std::ofstream(path.string() + ".sig", std::ios::binary)
            .write(reinterpret_cast<char*>(signature), sizeof signature);
    }
    void TearDown() override
    {
        // The lock is released in case a test stopped while holding it. Then the whole temporary
        // folder, the parent of m_folder, is removed.
        xReleaseInstanceLock();
        fs::remove_all(m_folder.parent_path());
    }
    // Runs QuorUpd with the arguments; the lock is held for holdMs first (-1: not taken at all).
    int Run(const std::vector<std::string>& arguments, int holdMs)
    {
        // The lock is taken before the fork, so QuorUpd starts while the "client" still appears to
        // be running.
        if (holdMs >= 0)
        {
            EXPECT_TRUE(xAcquireInstanceLock(m_program.c_str()));
        }
        std::vector<std::string> args{QUORUPD_PATH};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0)
        {
            execv(argv[0], argv.data());
            _exit(127);
        }
        // With holdMs 0 the lock is released right after the fork. With -1 it was never taken, and
        // the release below still runs.
        if (holdMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        xReleaseInstanceLock();
        int status = 0;
        waitpid(pid, &status, 0);
        // A run killed by a signal returns -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A refused run exits before anything could start, so only a success needs to wait.
    bool Restarted(bool wait = true)
    {
        // Waits up to 100 * 20 ms = 2 s for the restarted script to leave its mark.
        for (int i = 0; wait && i < 100 && !fs::exists(m_folder / "restarted.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(m_folder / "restarted.txt");
    }
    fs::path m_folder;
    fs::path m_program;
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
    std::string m_key;
};
} // namespace

TEST_F(QuorUpd, MovesKeepingTheModeAndRestartsOnceTheClientHasEnded)
{
    // Mode 0604, not executable, which the move is expected to keep.
    std::ofstream(m_folder / "Srf/ChatBox.srf") << "old";
    fs::permissions(m_folder / "Srf/ChatBox.srf",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    Download(m_folder / "Srf/ChatBox.srf.upd", "new");
    // QuorUpd.upd replaces the updater itself, and its execute bit must survive the move.
    Download(m_folder / "QuorUpd.upd", "#!/bin/sh\n");
    std::ofstream(m_folder / "QuorUpd") << "old updater";
    fs::permissions(m_folder / "QuorUpd", fs::perms::owner_all);
    // After the program come pairs of target and download. The lock is held for 400 ms, well
    // inside the 10 s allowed, so QuorUpd has to wait for the release.
    int code = Run({"--wait-seconds", "10", "--public-key", m_key, m_program.string(),
                    (m_folder / "Srf/ChatBox.srf").string(), (m_folder / "Srf/ChatBox.srf.upd").string(),
                    (m_folder / "QuorUpd").string(), (m_folder / "QuorUpd.upd").string()},
                   400);
    // On failure, QuorUpd's log is printed along with the assertion.
    EXPECT_EQ(code, 0) << ReadFile(m_folder / "QuorUpd.log");
    EXPECT_EQ(ReadFile(m_folder / "Srf/ChatBox.srf"), "new");
    // Both the download and its .sig are removed once the move is done.
    EXPECT_FALSE(fs::exists(m_folder / "Srf/ChatBox.srf.upd"));
    EXPECT_FALSE(fs::exists(m_folder / "Srf/ChatBox.srf.upd.sig"));
    EXPECT_EQ(fs::status(m_folder / "Srf/ChatBox.srf").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_EQ(fs::status(m_folder / "QuorUpd").permissions(), fs::perms::owner_all)
        << "the execute bit stays";
    EXPECT_TRUE(Restarted());
    EXPECT_NE(ReadFile(m_folder / "QuorUpd.log").find("restarted"), std::string::npos);
}

TEST_F(QuorUpd, RefusedPairsMoveNothingAndStartNothing)
{
    // victim.txt sits in the temporary folder, outside the program's folder.
    fs::path outside = m_folder.parent_path() / "victim.txt";
    std::ofstream(outside) << "keep";
    std::ofstream(m_folder / "a.srf") << "old";
    Download(m_folder / "a.srf.upd", "new");
    // Rightly signed, but its name does not end in .upd. b.srf.upd below is wrongly signed, and
    // c.srf.upd has no .sig at all.
    Download(m_folder / "a.srf.new", "new");
    Download(m_folder / "b.srf.upd", "new", false);
    std::ofstream(m_folder / "c.srf.upd") << "unsigned";
    struct Case
    {
        const char* name;
        std::vector<std::string> pair;
    };
    // Each case puts one bad pair after the valid pair a.srf / a.srf.upd. "../victim.txt" leaves
    // the folder through "..".
    const Case cases[] = {
        {"target outside", {(m_folder / "../victim.txt").string(), (m_folder / "a.srf.upd").string()}},
        {"source outside", {(m_folder / "a.srf").string(), outside.string()}},
        {"not a download", {(m_folder / "a.srf").string(), (m_folder / "a.srf.new").string()}},
        {"missing source", {(m_folder / "a.srf").string(), (m_folder / "d.srf.upd").string()}},
        {"the folder itself", {m_folder.string(), (m_folder / "a.srf.upd").string()}},
        {"wrongly signed", {(m_folder / "a.srf").string(), (m_folder / "b.srf.upd").string()}},
        {"unsigned", {(m_folder / "a.srf").string(), (m_folder / "c.srf.upd").string()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--wait-seconds", "5", m_program.string(),
                                      (m_folder / "a.srf").string(), (m_folder / "a.srf.upd").string()};
        args.insert(args.end(), c.pair.begin(), c.pair.end());
        // Exit code 4 marks a refused run. Because a.srf stays "old", the valid pair was not moved
        // either.
        EXPECT_EQ(Run(args, 0), 4);
        EXPECT_EQ(ReadFile(m_folder / "a.srf"), "old") << "all pairs are checked before anything moves";
        EXPECT_EQ(ReadFile(outside), "keep");
        EXPECT_FALSE(Restarted(false));
    }
    // With the execute bit gone, even a run with no pairs is refused.
    fs::permissions(m_program, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Run({"--wait-seconds", "5", "--public-key", m_key, m_program.string()}, 0), 4)
        << "the program must be executable";
}

TEST_F(QuorUpd, AClientThatNeverEndsIsGivenUpOn)
{
    std::ofstream(m_folder / "a.srf") << "old";
    Download(m_folder / "a.srf.upd", "new");
    // QuorUpd may wait only 1 s, but the lock is held for 2500 ms, so it gives up (exit code 3)
    // before the release.
    int code = Run({"--wait-seconds", "1", "--public-key", m_key, m_program.string(),
                    (m_folder / "a.srf").string(), (m_folder / "a.srf.upd").string()},
                   2500);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(ReadFile(m_folder / "a.srf"), "old");
    EXPECT_FALSE(Restarted(false));
    EXPECT_NE(ReadFile(m_folder / "QuorUpd.log").find("did not end within 1 s"), std::string::npos);
}

TEST_F(QuorUpd, AProtectedFileTakesOnlyItsOwnSignedDownload)
{
    // Rightly signed, but each the download of another file.
    Download(m_folder / "a.srf.upd", "#!/bin/sh\necho other\n");
    Download(m_folder / "QuorUpd.upd", "#!/bin/sh\necho updater\n");
    std::ofstream(m_folder / "QuorUpd") << "old updater";
    fs::permissions(m_folder / "QuorUpd", fs::perms::owner_all);
    std::ofstream(m_folder / "helper.sh") << "#!/bin/sh\n";
    fs::permissions(m_folder / "helper.sh", fs::perms::owner_all);
    std::ofstream(m_folder / "Quor.ini") << "[Settings]\n";
    std::ofstream(m_folder / "libextra.so.6") << "library";
    struct Case
    {
        const char* target;
        const char* download;
    };
    // The targets include the updater, the program, a script, a settings file, a name in another
    // case with .exe, and a versioned library.
    const Case cases[] = {{"QuorUpd", "a.srf.upd"},     {"Quorumatic", "QuorUpd.upd"},
                          {"helper.sh", "a.srf.upd"},   {"Quor.ini", "a.srf.upd"},
                          {"QUORUPD.exe", "a.srf.upd"}, {"libextra.so.6", "a.srf.upd"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        // The contents are taken before each run. Files that do not exist read as empty.
        std::map<std::string, std::string> before;
        for (const char* name : {"QuorUpd", "Quorumatic", "helper.sh", "Quor.ini", "libextra.so.6"})
            before[name] = ReadFile(m_folder / name);
        EXPECT_EQ(Run({"--wait-seconds", "5", "--public-key", m_key, m_program.string(),
                       (m_folder / c.target).string(), (m_folder / c.download).string()},
                      0),
                  4);
        for (const auto& [name, text] : before)
            EXPECT_EQ(ReadFile(m_folder / name), text) << name;
        // A refused download stays in place.
        EXPECT_TRUE(fs::exists(m_folder / c.download));
        EXPECT_FALSE(Restarted(false));
    }
}

TEST_F(QuorUpd, ASignatureMadeForAnotherFileIsRefused)
{
    std::ofstream(m_folder / "QuorUpd") << "old updater";
    fs::permissions(m_folder / "QuorUpd", fs::perms::owner_all);
    std::ofstream(m_folder / "a.srf") << "old";
    // Each row gives the target, the download, and the file the signature is made for.
    const char* cases[][3] = {{"QuorUpd", "QuorUpd.upd", "Quorumatic"}, {"a.srf", "a.srf.upd", "b.srf"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        // The download is rewritten every round with a signature for the third name in the row, so
        // its contents match but the file it was made for does not.
        Download(m_folder / c[1], "#!/bin/sh\necho program\n", true, c[2]);
        std::string before = ReadFile(m_folder / c[0]);
        EXPECT_EQ(Run({"--wait-seconds", "5", "--public-key", m_key, m_program.string(),
                       (m_folder / c[0]).string(), (m_folder / c[1]).string()},
                      0),
                  4);
        EXPECT_EQ(ReadFile(m_folder / c[0]), before);
        EXPECT_FALSE(Restarted(false));
    }
}
