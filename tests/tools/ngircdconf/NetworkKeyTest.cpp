// The network's TLS key and certificate: made once (owner-only), the same key and pin at every later
// load, and refused when one file is missing, damaged, open to others or not the other's pair.
#include "NetworkKey.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

// Makes a fresh temporary directory with mkdtemp and removes it, with everything inside, when the
// object goes out of scope, so each network gets its own key folder.
struct Folder
{
    Folder()
    {
        // The buffer must be writable because mkdtemp rewrites the trailing XXXXXX in place.
        char pattern[] = "/tmp/quor-network-key-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() { fs::remove_all(path); }
    std::string path;
};

// Returns only the permission bits, for example 0600 for an owner read-write file, or 0 when stat
// fails, so a missing file never matches an expected mode.
mode_t Mode(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}
} // namespace

TEST(NetworkKey, MadeOnceOwnerOnlyAndKeptAcrossLoads)
{
    Folder folder;
    NetworkKey first;
    std::string error;
    ASSERT_TRUE(first.LoadOrCreate(folder.path, error)) << error;
    // Both files are expected at 0600, the certificate as well as the key.
    EXPECT_EQ(Mode(first.keyPath), 0600u);
    EXPECT_EQ(Mode(first.certificatePath), 0600u);
    EXPECT_EQ(first.key.rfind("-----BEGIN ", 0), 0u);
    EXPECT_EQ(first.pin.rfind("sha256/", 0), 0u) << first.pin;
    // "sha256/" is 7 characters, and the padded base64 of a 32-byte SHA-256 digest is 44, so the
    // pin is 51 characters.
    EXPECT_EQ(first.pin.size(), 7u + 44u);
    EXPECT_EQ(first.pin.find(first.key), std::string::npos);

    // A second object loading the same folder must read the existing files rather than make new
    // ones, so its key and pin match exactly.
    NetworkKey again;
    ASSERT_TRUE(again.LoadOrCreate(folder.path, error)) << error;
    EXPECT_EQ(again.key, first.key);
    EXPECT_EQ(again.pin, first.pin);

    // Another network's key differs.
    Folder other;
    NetworkKey second;
    ASSERT_TRUE(second.LoadOrCreate(other.path, error)) << error;
    EXPECT_NE(second.pin, first.pin);
}

TEST(NetworkKey, RefusesMissingDamagedOpenOrMismatchedFiles)
{
    // Each case damages a freshly made pair through a captureless lambda, which converts to the
    // plain function pointer, and names a fragment the error must contain.
    struct Case
    {
        const char* name;
        void (*damage)(const NetworkKey& mine, const NetworkKey& other);
        const char* says;
    } cases[] = {
        {"key alone", [](const NetworkKey& k, const NetworkKey&) { fs::remove(k.certificatePath); },
         "is missing"},
        {"certificate alone", [](const NetworkKey& k, const NetworkKey&) { fs::remove(k.keyPath); },
         "is missing"},
        {"damaged certificate",
         [](const NetworkKey& k, const NetworkKey&) {
             std::ofstream(k.certificatePath) << "not a certificate";
         },
         "is no certificate"},
        {"open to others", [](const NetworkKey& k, const NetworkKey&) { ::chmod(k.keyPath.c_str(), 0644); },
         "may be read by others"},
        {"another network's certificate",
         [](const NetworkKey& k, const NetworkKey& o) {
             // Both files still parse afterwards, but the certificate belongs to the other
             // folder's key.
             fs::copy_file(o.certificatePath, k.certificatePath, fs::copy_options::overwrite_existing);
         },
         "is not the key of"},
    };
    // One foreign pair is made up front and shared by every case as the source of a mismatching
    // certificate.
    Folder otherFolder;
    NetworkKey other;
    std::string error;
    ASSERT_TRUE(other.LoadOrCreate(otherFolder.path, error)) << error;
    for (const Case& c : cases)
    {
        Folder folder;
        NetworkKey mine;
        ASSERT_TRUE(mine.LoadOrCreate(folder.path, error)) << error;
        // The key text is kept before the damage so the error can be checked for not leaking it
        // and the key file's size compared afterwards.
        std::string key = mine.key;
        c.damage(mine, other);
        NetworkKey loaded;
        // The error string is reused across cases, so it is cleared to let the check see only this
        // load's message.
        error.clear();
        EXPECT_FALSE(loaded.LoadOrCreate(folder.path, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find(key), std::string::npos) << c.name;
        // Nothing was made over what is there.
        if (fs::exists(mine.keyPath))
        {
            // An unchanged size shows the failed load did not write a new key over the old one;
            // when the key file was removed, this check is skipped.
            EXPECT_EQ(fs::file_size(mine.keyPath), key.size()) << c.name;
        }
    }
}
