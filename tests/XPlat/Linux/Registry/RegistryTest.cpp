// The file-backed registry: round trips, escaping, case, cut texts, enumeration, deletion and errors.
#include "RegistryFixture.h"
#include "XPlat/Linux/xRegistryStore.h"
#include "XPlat/X/xRegistry.h"
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Queries with a 512-byte buffer and reports the value name if the query fails.
std::string QueryString(xRegKey key, const char* name)
{
    char text[512];
    EXPECT_EQ(xRegQueryString(key, name, text, sizeof text, nullptr), xERROR_SUCCESS) << name;
    return text;
}
} // namespace

using Registry = RegistryFixture;

TEST_F(Registry, ValuesSurviveAReopenWithNamesThatNeedEscaping)
{
    // Both strings hold characters that mean something in the store's line format. The key path's
    // backslash also makes Players and the odd key separate keys, and the text holds line breaks,
    // a header-like line, a value-like line and a '%' escape.
    const std::string keyName = "Players\\[odd]=\"name\"%20;x";
    const std::string text = "line one\nline two\r\n[Section]\n\"q\"=sz:%41 \t end";
    xRegKey key = 0;
    bool created = false;
    ASSERT_EQ(xRegCreateKey(xHKEY_LOCAL_MACHINE, ("Software\\Quillwave\\" + keyName).c_str(), &key, &created),
              xERROR_SUCCESS);
    EXPECT_TRUE(created);
    EXPECT_EQ(xRegSetString(key, "Pass=word\"[x]", text.c_str()), xERROR_SUCCESS);
    // 4294967295 is the largest uint32_t value.
    EXPECT_EQ(xRegSetNumber(key, "TimeStamp", 4294967295u), xERROR_SUCCESS);
    // A null name sets the key's default value, which reads back under the name "".
    EXPECT_EQ(xRegSetString(key, nullptr, "default value"), xERROR_SUCCESS);
    EXPECT_EQ(xRegCloseKey(key), xERROR_SUCCESS);

    xRegKey again = 0;
    ASSERT_EQ(xRegOpenKey(xHKEY_LOCAL_MACHINE, ("Software\\Quillwave\\" + keyName).c_str(), &again),
              xERROR_SUCCESS);
    EXPECT_EQ(QueryString(again, "Pass=word\"[x]"), text);
    EXPECT_EQ(QueryString(again, ""), "default value");
    uint32_t number = 0;
    EXPECT_EQ(xRegQueryNumber(again, "TimeStamp", &number), xERROR_SUCCESS);
    EXPECT_EQ(number, 4294967295u);
    xRegCloseKey(again);

    // Nothing the names or texts held may have started a line, a section or a value of its own.
    xRegStore store;
    // Loads the raw store. otherLines holds lines the parser did not recognise, so empty lists
    // mean every escaped string parsed back into its own key or value.
    xRegLoad(store);
    ASSERT_EQ(store.nodes.size(), 5u); // root, Software, Quillwave, Players, the odd key
    for (const xRegNode& node : store.nodes)
        EXPECT_TRUE(node.otherLines.empty()) << node.path;
    EXPECT_EQ(store.nodes.back().path, "HKEY_LOCAL_MACHINE\\Software\\Quillwave\\" + keyName);
}

TEST_F(Registry, KeyPathsAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    xRegKey key = 0;
    ASSERT_EQ(xRegCreateKey(xHKEY_LOCAL_MACHINE, "Software\\Quillwave\\Jovium", &key, nullptr),
              xERROR_SUCCESS);
    EXPECT_EQ(xRegSetString(key, "Ad Path", "/a"), xERROR_SUCCESS);
    xRegCloseKey(key);

    // created starts out true, so false proves the call reported that the key already existed.
    bool created = true;
    ASSERT_EQ(xRegCreateKey(xHKEY_LOCAL_MACHINE, "SOFTWARE\\quillwave\\JOVIUM", &key, &created),
              xERROR_SUCCESS);
    EXPECT_FALSE(created);
    EXPECT_EQ(QueryString(key, "AD PATH"), "/a");
    // A differently cased name replaces the existing value rather than adding a second one.
    EXPECT_EQ(xRegSetString(key, "ad path", "/b"), xERROR_SUCCESS);
    EXPECT_EQ(QueryString(key, "Ad Path"), "/b");
    xRegCloseKey(key);

    xRegKey software = 0;
    ASSERT_EQ(xRegOpenKey(xHKEY_LOCAL_MACHINE, "software", &software), xERROR_SUCCESS);
    char name[64];
    // Enumeration returns the spelling first created, and there is only one subkey, so index 1
    // reports no more items.
    EXPECT_EQ(xRegEnumKey(software, 0, name, sizeof name), xERROR_SUCCESS);
    EXPECT_STREQ(name, "Quillwave");
    EXPECT_EQ(xRegEnumKey(software, 1, name, sizeof name), xERROR_NO_MORE_ITEMS);
    xRegCloseKey(software);
}

TEST_F(Registry, TextsCutToTheBufferAlwaysEndWithNul)
{
    xRegKey key = 0;
    ASSERT_EQ(xRegCreateKey(xHKEY_LOCAL_MACHINE, "Software\\Quillwave\\Jovium\\Quorumatic", &key, nullptr),
              xERROR_SUCCESS);
    const size_t size = 16;
    struct Case
    {
        size_t length;
        long result;
    } cases[] = {{0, xERROR_SUCCESS},
                 {size - 2, xERROR_SUCCESS},
                 {size - 1, xERROR_SUCCESS},
                 {size, xERROR_MORE_DATA},
                 {size + 40, xERROR_MORE_DATA}};
    for (const Case& c : cases)
    {
        std::string text(c.length, 'v');
        ASSERT_EQ(xRegSetString(key, "Installer Origin ID", text.c_str()), xERROR_SUCCESS);
        // The 8 spare bytes prefilled with 'X' reveal any write past size.
        char buffer[size + 8];
        std::memset(buffer, 'X', sizeof buffer);
        size_t needed = 0;
        EXPECT_EQ(xRegQueryString(key, "Installer Origin ID", buffer, size, &needed), c.result) << c.length;
        // needed is always the length plus the NUL, even when the text is cut.
        EXPECT_EQ(needed, c.length + 1);
        size_t kept = c.length < size - 1 ? c.length : size - 1;
        EXPECT_EQ(std::string(buffer, kept), text.substr(0, kept));
        EXPECT_EQ(buffer[kept], '\0') << c.length;
        EXPECT_EQ(buffer[size], 'X') << "wrote past the buffer for length " << c.length;
    }
    xRegCloseKey(key);
}

TEST_F(Registry, SubkeysEnumerateInNameOrderAndDeleteWithEverythingBelow)
{
    xRegKey players = 0;
    ASSERT_EQ(xRegCreateKey(xHKEY_LOCAL_MACHINE, "Software\\Quillwave\\Jovium\\Players", &players, nullptr),
              xERROR_SUCCESS);
    // Created out of order and in mixed case; enumeration sorts regardless of case into Amy, bob,
    // zed.
    for (const char* name : {"zed", "Amy", "bob"})
    {
        xRegKey player = 0;
        ASSERT_EQ(xRegCreateKey(players, name, &player, nullptr), xERROR_SUCCESS);
        EXPECT_EQ(xRegSetNumber(player, "TimeStamp", 7), xERROR_SUCCESS);
        xRegCloseKey(player);
    }
    xRegKey deep = 0;
    // A multi-part path creates the keys in between.
    ASSERT_EQ(xRegCreateKey(players, "bob\\Inner\\Deeper", &deep, nullptr), xERROR_SUCCESS);

    std::vector<std::string> names;
    char name[16];
    for (uint32_t i = 0; xRegEnumKey(players, i, name, sizeof name) == xERROR_SUCCESS; ++i)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Amy", "bob", "zed"}));

    // Deleting with a different case removes bob together with Inner and Deeper.
    EXPECT_EQ(xRegDeleteKey(players, "BOB"), xERROR_SUCCESS);
    xRegKey gone = 0;
    EXPECT_EQ(xRegOpenKey(players, "bob\\Inner", &gone), xERROR_FILE_NOT_FOUND);
    uint32_t number = 0;
    // The deep handle is still open, but its key no longer exists.
    EXPECT_EQ(xRegQueryNumber(deep, "x", &number), xERROR_FILE_NOT_FOUND); // its key went away
    EXPECT_EQ(xRegDeleteKey(players, "bob"), xERROR_FILE_NOT_FOUND);
    // Only Amy and zed remain, so index 2 is past the end.
    EXPECT_EQ(xRegEnumKey(players, 2, name, sizeof name), xERROR_NO_MORE_ITEMS);
    xRegCloseKey(deep);

    xRegKey amy = 0;
    ASSERT_EQ(xRegOpenKey(players, "amy", &amy), xERROR_SUCCESS);
    EXPECT_EQ(xRegDeleteValue(amy, "TimeStamp"), xERROR_SUCCESS);
    EXPECT_EQ(xRegQueryNumber(amy, "TimeStamp", &number), xERROR_FILE_NOT_FOUND);
    // A second delete of the same value finds nothing.
    EXPECT_EQ(xRegDeleteValue(amy, "TimeStamp"), xERROR_FILE_NOT_FOUND);
    xRegCloseKey(amy);
    xRegCloseKey(players);
}

TEST_F(Registry, BadRequestsAreRefusedWithoutTouchingTheStore)
{
    xRegKey key = 0;
    ASSERT_EQ(xRegCreateKey(xHKEY_LOCAL_MACHINE, "Software\\Quillwave", &key, nullptr), xERROR_SUCCESS);
    ASSERT_EQ(xRegSetNumber(key, "Count", 3), xERROR_SUCCESS);
    std::string before = ReadStore();

    // out starts at 99, so the failed open below proves that it is reset to 0.
    xRegKey out = 99;
    std::string longName(256, 'n');
    // An empty path component, a trailing or leading backslash, and a 256-character name are each
    // a bad path.
    for (const std::string& path : {std::string("a\\\\b"), std::string("a\\"), std::string("\\a"), longName})
        EXPECT_EQ(xRegCreateKey(key, path.c_str(), &out, nullptr), xERROR_BAD_PATHNAME) << path;
    EXPECT_EQ(xRegOpenKey(key, "Missing", &out), xERROR_FILE_NOT_FOUND);
    EXPECT_EQ(out, 0u);
    // 12345 is not a handle that was given out.
    EXPECT_EQ(xRegOpenKey(12345, "x", &out), xERROR_INVALID_HANDLE);
    EXPECT_EQ(xRegSetString(12345, "x", "y"), xERROR_INVALID_HANDLE);

    char text[8];
    // Count holds a number, so querying it as a string is invalid data.
    EXPECT_EQ(xRegQueryString(key, "Count", text, sizeof text, nullptr), xERROR_INVALID_DATA);
    EXPECT_EQ(xRegQueryString(key, "Nothing", text, sizeof text, nullptr), xERROR_FILE_NOT_FOUND);
    // Deleting the root itself, through an empty name, is denied.
    EXPECT_EQ(xRegDeleteKey(xHKEY_LOCAL_MACHINE, ""), xERROR_ACCESS_DENIED);
    // None of the failed calls changed the store file.
    EXPECT_EQ(ReadStore(), before);

    EXPECT_EQ(xRegCloseKey(key), xERROR_SUCCESS);
    // A closed handle is unusable, and a second close is refused.
    EXPECT_EQ(xRegCloseKey(key), xERROR_INVALID_HANDLE);
    EXPECT_EQ(xRegQueryString(key, "Count", text, sizeof text, nullptr), xERROR_INVALID_HANDLE);
}

TEST_F(Registry, StoreLivesInTheConfigFolderAndKeepsLinesItDoesNotKnow)
{
    // The file mixes a comment, an unknown line, a number that will not parse, a malformed header
    // and a value under that header.
    WriteStore("; kept comment\n"
               "[HKEY_LOCAL_MACHINE\\Software]\n"
               "\"Old\"=sz:value\n"
               "something the store does not know\n"
               "\"Broken\"=dword:notanumber\n"
               "[\\\\bad\\\\header]\n"
               "\"Lost\"=sz:no\n");
    xRegKey key = 0;
    ASSERT_EQ(xRegOpenKey(xHKEY_LOCAL_MACHINE, "Software", &key), xERROR_SUCCESS);
    EXPECT_EQ(QueryString(key, "Old"), "value");
    EXPECT_EQ(xRegSetString(key, "New", "n"), xERROR_SUCCESS);
    xRegCloseKey(key);

    std::string after = ReadStore();
    // The rewrite keeps every line it did not understand verbatim, beside the new value.
    for (const char* line :
         {"; kept comment\n", "something the store does not know\n", "\"Broken\"=dword:notanumber\n",
          "[\\\\bad\\\\header]\n", "\"Lost\"=sz:no\n", "\"New\"=sz:n\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line;
    // No temporary files are left behind.
    size_t files = 0;
    // registry.txt is the only file left; any temporary file used by the write is gone.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder + "/quorumatic"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(Registry, WithoutXdgConfigHomeTheStoreIsUnderHomeConfig)
{
    // The fixture restores XDG_CONFIG_HOME but not HOME, so this test saves HOME itself.
    const char* home = std::getenv("HOME");
    std::string savedHome = home ? home : "";
    setenv("HOME", m_folder.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(xRegStorePath(), m_folder + "/.config/quorumatic/registry.txt");
    xRegKey key = 0;
    // The first write creates .config/quorumatic and the store file.
    EXPECT_EQ(xRegCreateKey(xHKEY_CURRENT_USER, "Software", &key, nullptr), xERROR_SUCCESS);
    xRegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(m_folder + "/.config/quorumatic/registry.txt"));
    // A relative XDG_CONFIG_HOME is not used, so the path stays under HOME.
    setenv("XDG_CONFIG_HOME", "relative/not/used", 1);
    EXPECT_EQ(xRegStorePath(), m_folder + "/.config/quorumatic/registry.txt");
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST(RegistryStore, ParsingAnyTextAndWritingItBackIsStable)
{
    // The inputs include stray brackets, an empty header and name, an unterminated header,
    // duplicate headers differing only in case, a number too big for 32 bits, bad '%' escapes and
    // a missing final newline.
    const char* inputs[] = {"",
                            "[",
                            "]",
                            "[]\n\"\"=sz:\n",
                            "\"a\"=sz:b\n[x\n",
                            "[A\\B]\n[a\\b]\n\"v\"=dword:1\n",
                            "[A]\r\n\"v\"=dword:99999999999\r\n",
                            "%%%\n[%ZZ]\n\"%\"=sz:%4",
                            "\0\0\n[\0]"};
    for (const char* input : inputs)
    {
        xRegStore first;
        // The first format need not match the input. Parsing and formatting that result again must
        // reproduce it exactly, so formatting is stable after one pass.
        xRegParse(input, first);
        std::string once = xRegFormat(first);
        xRegStore second;
        xRegParse(once, second);
        EXPECT_EQ(xRegFormat(second), once) << input;
    }
}
