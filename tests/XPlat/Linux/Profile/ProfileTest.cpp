// Profile (INI) files: lookups ignore case, values are cut to the buffer, writes change one line in place
// through a temporary file, and writes that would damage the file are refused.
#include "XPlat/X/xProfile.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace
{
// Each test gets its own temporary folder. Quor.ini does not exist there until Write or a profile
// write creates it.
class Profile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so pattern then holds the created folder's path.
        char pattern[] = "/tmp/quor-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_file = m_folder + "/Quor.ini";
    }
    void TearDown() override
    {
        // The error_code form keeps a failed removal from throwing during teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    // Binary mode keeps "\r\n" exactly as written.
    void Write(const std::string& content) { std::ofstream(m_file, std::ios::binary) << content; }
    std::string Read()
    {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Returns the stored value, or def when the key is missing; "<d>" is a marker that no file
    // value uses.
    std::string Get(const char* section, const char* key, const char* def = "<d>")
    {
        char buffer[256];
        xProfileGetString(section, key, def, buffer, sizeof buffer, m_file.c_str());
        return buffer;
    }
    // Counts regular files only; a count of 1 shows that a write left no temporary file beside the
    // profile.
    size_t FilesInFolder()
    {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_folder))
            n += e.is_regular_file();
        return n;
    }
    std::string m_folder;
    std::string m_file;
};
} // namespace

TEST_F(Profile, SectionsAndKeysIgnoreCase)
{
    // The file mixes a comment, blanks around '=', leading blanks and a quoted value.
    Write("; comment\n[Client]\nInvokeBrowser = 0\n  GotoGameRoom=\"1\"  \n[GameRoom]\nServerPort=6667\n");
    EXPECT_EQ(Get("CLIENT", "invokebrowser"), "0");
    EXPECT_EQ(Get("client", "GOTOGAMEROOM"), "1"); // blanks and the quotes around a value go
    EXPECT_EQ(Get("gameroom", "serverport"), "6667");
    EXPECT_EQ(Get("Client", "ServerPort"), "<d>"); // keys belong to their own section
    EXPECT_EQ(Get("Nowhere", "InvokeBrowser"), "<d>");
    // The default 5 is used only when the key is missing.
    EXPECT_EQ(xProfileGetInt("GAMEROOM", "ServerPort", 5, m_file.c_str()), 6667);
    EXPECT_EQ(xProfileGetInt("GameRoom", "Missing", 5, m_file.c_str()), 5);
}

TEST_F(Profile, ValuesAreCutToTheBuffer)
{
    Write("[S]\nK=abcdefgh\n");
    // The buffer is prefilled with 'z' so that any write past the given size shows up.
    char buffer[8] = "zzzzzzz";
    // With size 4, three characters and a NUL fit. The return value is the count copied (3), not
    // the full length (8).
    EXPECT_EQ(xProfileGetString("S", "K", "", buffer, 4, m_file.c_str()), 3u);
    EXPECT_STREQ(buffer, "abc");
    // buffer[4] is still 'z', so nothing was written beyond the size given.
    EXPECT_EQ(buffer[4], 'z');
    // The default is cut the same way: size 5 keeps "defa" and returns 4.
    EXPECT_EQ(xProfileGetString("S", "Missing", "defaultlong", buffer, 5, m_file.c_str()), 4u);
    EXPECT_STREQ(buffer, "defa");
    // Size 1 leaves room only for the NUL, so the return value is 0.
    EXPECT_EQ(xProfileGetString("S", "K", "", buffer, 1, m_file.c_str()), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(Profile, AWriteReplacesTheLineInPlaceAndKeepsEveryOtherLine)
{
    const std::string before = "; top comment\n[Client]\n; about the browser\nInvokeBrowser=1\nOther = x\n\n"
                               "[GameRoom]\nServerPort=1\n";
    Write(before);
    ASSERT_TRUE(xProfileWriteString("client", "INVOKEBROWSER", "0", m_file.c_str()));
    // The key is matched regardless of case, but the rewritten line takes the spelling passed in.
    // Comments and the blank line stay where they were.
    EXPECT_EQ(Read(), "; top comment\n[Client]\n; about the browser\nINVOKEBROWSER=0\nOther = x\n\n"
                      "[GameRoom]\nServerPort=1\n");
    // A new key goes after the last key of its section; a new section goes at the end.
    ASSERT_TRUE(xProfileWriteInt("Client", "ValidateLogon", -3, m_file.c_str()));
    // Section names may contain spaces.
    ASSERT_TRUE(xProfileWriteString("Settings for bob", "Volume", "7", m_file.c_str()));
    EXPECT_EQ(Read(),
              "; top comment\n[Client]\n; about the browser\nINVOKEBROWSER=0\nOther = x\nValidateLogon=-3\n\n"
              "[GameRoom]\nServerPort=1\n\n[Settings for bob]\nVolume=7\n");
    // A null value removes the key.
    ASSERT_TRUE(xProfileWriteString("Client", "Other", nullptr, m_file.c_str()));
    EXPECT_EQ(Get("Client", "Other"), "<d>");
    // Only Quor.ini remains, so the temporary file used for the write is gone.
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(Profile, WindowsLineEndsStayWindowsLineEnds)
{
    Write("[A]\r\nk=1\r\nj=2\r\n");
    ASSERT_TRUE(xProfileWriteString("A", "k", "5", m_file.c_str()));
    // The replaced line keeps the file's "\r\n" ending.
    EXPECT_EQ(Read(), "[A]\r\nk=5\r\nj=2\r\n");
    EXPECT_EQ(Get("A", "j"), "2");
}

TEST_F(Profile, AMissingFileReadsDefaultsAndTheFirstWriteCreatesIt)
{
    EXPECT_EQ(Get("Client", "InvokeBrowser", "1"), "1");
    EXPECT_EQ(xProfileGetInt("Client", "InvokeBrowser", 1, m_file.c_str()), 1);
    // Reading a missing file does not create it.
    EXPECT_FALSE(std::filesystem::exists(m_file));
    ASSERT_TRUE(xProfileWriteInt("Client", "InvokeBrowser", 0, m_file.c_str()));
    // The first write creates both the section header and the key, with "\n" line ends.
    EXPECT_EQ(Read(), "[Client]\nInvokeBrowser=0\n");
    EXPECT_EQ(FilesInFolder(), 1u);
    // The write fails when the parent folder is missing; it does not create folders.
    EXPECT_FALSE(xProfileWriteString("A", "k", "v", (m_folder + "/no/such/folder/x.ini").c_str()));
}

TEST_F(Profile, AWriteKeepsTheFilesPermissions)
{
    Write("[A]\nk=1\n");
    // 0640 is unlikely to match a fresh file's default mode, so a rewrite that produced a new file
    // without copying the mode would fail the check.
    ASSERT_EQ(chmod(m_file.c_str(), 0640), 0);
    ASSERT_TRUE(xProfileWriteString("A", "k", "2", m_file.c_str()));
    struct stat st;
    ASSERT_EQ(stat(m_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Profile, WritesThatWouldDamageTheFileAreRefused)
{
    const std::string before = "[Client]\nInvokeBrowser=1\n";
    Write(before);
    // Written as given, each case would inject or break a line: a newline or bare CR in the value,
    // a key with '=', a key that looks like a header or a comment, an empty key, or ']' or a
    // newline in the section name.
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {{"Client", "InvokeBrowser", "0\n[Client]\nInvokeBrowser=1"},
                 {"Client", "InvokeBrowser", "0\r"},
                 {"Client", "Invoke=Browser", "0"},
                 {"Client", "[Client]", "0"},
                 {"Client", ";x", "0"},
                 {"Client", "", "0"},
                 {"Cli]ent", "k", "0"},
                 {"Cli\nent", "k", "0"}};
    for (const Case& c : cases)
        EXPECT_FALSE(xProfileWriteString(c.section, c.key, c.value, m_file.c_str())) << c.key << c.value;
    // The refused writes leave the file byte-for-byte unchanged.
    EXPECT_EQ(Read(), before);
}
