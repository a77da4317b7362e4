// The services' log file: two files of at most the limit, whole lines only, and never written through a
// link planted at its path.
#include "RotatingLogFile.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(RotatingLogFile, KeepsTwoFilesOfWholeLinesUnderTheLimitAndFollowsNoLink)
{
    char pattern[] = "/tmp/quor-rotating-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string path = folder + "/service.log";
    {
        RotatingLogFile log;
        ASSERT_TRUE(log.Open(path, 1024));
        for (int i = 0; i < 1000; ++i)
            log.Printf("line %04d %s", i, std::string(20, 'x').c_str());
    }
    for (const std::string& file : {path, path + ".1"})
    {
        SCOPED_TRACE(file);
        std::string text = ReadFile(file);
        EXPECT_LE(text.size(), 1024u);
        EXPECT_EQ(text.size() % 31, 0u) << "whole lines of 31 bytes";
        EXPECT_EQ(text.rfind("line ", 0), 0u);
    }
    EXPECT_NE(ReadFile(path).find("line 0999"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A link planted where the log goes is refused, and what it points at is left alone.
    std::string planted = folder + "/planted.log", target = folder + "/precious";
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, planted);
    RotatingLogFile linked;
    EXPECT_FALSE(linked.Open(planted));
    linked.Line("through the link");
    EXPECT_EQ(ReadFile(target), "keep");
    std::filesystem::remove_all(folder);
}
