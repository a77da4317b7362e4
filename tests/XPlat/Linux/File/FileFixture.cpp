// Temporary folder fixture for the file layer tests.
#include "FileFixture.h"
#include "XPlat/X/xExcept.h"
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

void FileLayerTest::SetUp()
{
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the new folder's name after the call.
    char tmpl[] = "/tmp/quor_file_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    // The old directory is restored in TearDown before the folder is removed, so no test leaves
    // the process inside a deleted folder.
    m_oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    xFileStartup(100);
    xFileResetSearchPath();
    // Clearing the detail means each test compares only the text its own raise left.
    xSetExceptionDetail(nullptr);
}

void FileLayerTest::TearDown()
{
    xFileResetSearchPath();
    xFileCleanup();
    std::filesystem::current_path(m_oldCwd);
    // The error_code form keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void FileLayerTest::Put(const std::string& relative, const std::string& bytes)
{
    std::filesystem::path p = m_dir / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string FileLayerTest::Get(const std::string& relative) const
{
    std::ifstream in(m_dir / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
