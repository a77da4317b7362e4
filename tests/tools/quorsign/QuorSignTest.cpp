// quorsign as a real process: a key pair made once (secret key 0600, never printed, never over an existing
// file), signatures that the client's own check accepts, and a tampered file, a wrong key or a missing
// signature that verification refuses; usage goes to standard error with status 2.
#include "XPlat/X/xSignature.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Reads the whole file byte for byte; for a file that cannot be opened the insertion extracts
// nothing and the result is empty.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The outcome of one run: status stays -1 when the child did not exit normally, for example when a
// signal ended it, so no expected status can match it.
struct Result
{
    int status = -1;
    std::string out, err;
};

class QuorSign : public ::testing::Test
{
protected:
    // Each test gets its own folder from mkdtemp, so keys and signatures of one test never meet
    // another's; TearDown removes it with everything in it.
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-sign-XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Runs quorsign with the given arguments and waits for it; the char pointers in argv point
    // into args, which stays alive in the forked child until execv replaces it.
    Result Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> args{QUORSIGN_PATH};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Output goes to files rather than pipes, so the parent can wait first and read afterwards
        // without the child blocking on a full pipe; each run truncates both files.
        fs::path out = m_folder / "out.txt", err = m_folder / "err.txt";
        pid_t pid = fork();
        if (pid == 0)
        {
            // Exit codes 126 for a failed redirect and 127 for a failed exec stay apart from the
            // 0, 1 and 2 the tests expect of quorsign.
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
                _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        Result r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }
    std::string Path(const char* name) const { return (m_folder / name).string(); }

    fs::path m_folder;
};
} // namespace

TEST_F(QuorSign, KeygenMakesAPrivateKeyOnceAndSignaturesTheClientAccepts)
{
    Result made = Run({"keygen", Path("secret.key"), Path("public.key")});
    ASSERT_EQ(made.status, 0) << made.err;
    struct stat st;
    ASSERT_EQ(stat(Path("secret.key").c_str(), &st), 0);
    // Only the permission bits are compared: owner read and write, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string secret = ReadFile(Path("secret.key"));
    std::string publicHex = ReadFile(Path("public.key"));
    // A 32-character prefix of the key file is enough to find the key if either stream printed it.
    EXPECT_EQ(made.out.find(secret.substr(0, 32)), std::string::npos) << "the secret key is never printed";
    EXPECT_EQ(made.err.find(secret.substr(0, 32)), std::string::npos);
    // The public key file holds 64 hex digits and one byte more, which substr drops before parsing
    // into cSignatureKeyBytes bytes.
    ASSERT_EQ(publicHex.size(), 65u);
    uint8_t key[cSignatureKeyBytes];
    ASSERT_TRUE(xSignatureKeyFromHex(publicHex.substr(0, 64), key));

    // Never over an existing key, nor through a link.
    EXPECT_EQ(Run({"keygen", Path("secret.key"), Path("other.pub")}).status, 1);
    // The refused keygen leaves the existing secret key unchanged and writes no public key.
    EXPECT_EQ(ReadFile(Path("secret.key")), secret);
    EXPECT_FALSE(fs::exists(Path("other.pub")));
    // The link points at a file that does not exist; a keygen that followed it would create
    // target.key.
    fs::create_symlink(Path("target.key"), Path("link.key"));
    EXPECT_EQ(Run({"keygen", Path("link.key"), Path("link.pub")}).status, 1);
    EXPECT_FALSE(fs::exists(Path("target.key")));

    std::ofstream(Path("Quorumatic"), std::ios::binary) << "#!/bin/sh\necho program\n";
    fs::copy_file(Path("Quorumatic"), Path("Quorumatic.upd"));
    Result signedFile = Run({"sign", Path("secret.key"), Path("Quorumatic")});
    ASSERT_EQ(signedFile.status, 0) << signedFile.err;
    // sign writes the signature beside the file with .sig appended, exactly cSignatureBytes long.
    EXPECT_EQ(fs::file_size(Path("Quorumatic.sig")), cSignatureBytes);
    EXPECT_TRUE(xSignatureVerifyFile(Path("Quorumatic.upd").c_str(), Path("Quorumatic.sig").c_str(),
                                     Path("Quorumatic").c_str(), key))
        << "the client's own check";
    Result good = Run({"verify", Path("public.key"), Path("Quorumatic")});
    EXPECT_EQ(good.status, 0) << good.err;

    // What verification refuses.
    ASSERT_EQ(Run({"keygen", Path("other.key"), Path("other.pub")}).status, 0);
    // One added character against Quorumatic, with Quorumatic's signature copied beside it.
    std::ofstream(Path("Tampered"), std::ios::binary) << "#!/bin/sh\necho program!\n";
    fs::copy_file(Path("Quorumatic.sig"), Path("Tampered.sig"));
    // The same bytes and signature under another name.
    fs::copy_file(Path("Quorumatic"), Path("QuorUpd"));
    fs::copy_file(Path("Quorumatic.sig"), Path("QuorUpd.sig"));
    std::ofstream(Path("Unsigned"), std::ios::binary) << "x";
    struct Case
    {
        const char* name;
        const char* publicKey;
        const char* file;
    };
    const Case refused[] = {{"tampered", "public.key", "Tampered"},
                            {"another key", "other.pub", "Quorumatic"},
                            {"another file's", "public.key", "QuorUpd"},
                            {"no signature", "public.key", "Unsigned"},
                            {"a secret key as the public one", "secret.key", "Quorumatic"}};
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        Result r = Run({"verify", Path(c.publicKey), Path(c.file)});
        // Every refusal exits 1 and explains itself on standard error with the tool's prefix.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("quorsign: "), std::string::npos);
    }

    // A secret key others may read is not used.
    fs::permissions(Path("secret.key"), fs::perms::group_read, fs::perm_options::add);
    // Adding only group read is enough for sign to refuse, to point at chmod 600 and to write no
    // signature.
    Result loose = Run({"sign", Path("secret.key"), Path("Unsigned")});
    EXPECT_EQ(loose.status, 1);
    EXPECT_NE(loose.err.find("chmod 600"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("Unsigned.sig")));
}

TEST_F(QuorSign, HelpVersionAndUsage)
{
    Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("quorsign keygen"), std::string::npos);
    EXPECT_EQ(help.err, "");
    Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quorsign ", 0), 0u);
    // An unknown option, no arguments, a command short of an argument and an unknown command all
    // count as usage errors.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--bogus"}, {}, {"sign", "only-one"}, {"frobnicate", "a", "b"}})
    {
        Result r = Run(bad);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Usage: quorsign"), std::string::npos);
    }
}
