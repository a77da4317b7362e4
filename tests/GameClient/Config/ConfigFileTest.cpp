// Quor.ini: where it is found, every default, numbers, the required [GameRoom] values and user settings.
#include "GameClient/Config/ConfigFile.h"
#include "ConfigTestFolder.h"
#include "GameClient/Config/ClientConfig.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <filesystem>

using ConfigFile = ConfigTestFolder;

// Search order: a given file that exists and ends in .ini in any case; then Quor.ini in the
// program folder; then a bare "Quor.ini" in the current folder; and the program folder's path when
// neither exists. A given .txt file is passed over even though it exists.
TEST_F(ConfigFile, IsFoundOnTheCommandLineThenInTheProgramFolderThenHere)
{
    const std::string program = Folder() + "prog/";
    const std::string here = Folder() + "here/";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(here);
    // The current folder is "here", so the bare relative "Quor.ini" result refers to
    // here/Quor.ini.
    std::filesystem::current_path(here);
    WriteFile("given.INI", "");
    WriteFile("given.txt", "");
    const std::string given = Folder() + "given.INI";
    const std::string text = Folder() + "given.txt";

    struct Case
    {
        const char* argument;
        bool inProgram, inHere;
        std::string expected;
    } cases[] = {
        {given.c_str(), true, true, given},          {text.c_str(), true, true, program + "Quor.ini"},
        {nullptr, true, true, program + "Quor.ini"}, {"/no/such/file.ini", false, true, "Quor.ini"},
        {nullptr, false, true, "Quor.ini"},          {nullptr, false, false, program + "Quor.ini"},
        {"", false, false, program + "Quor.ini"},
    };
    for (const Case& c : cases)
    {
        // Each case starts with neither Quor.ini, then writes only the ones it names.
        std::filesystem::remove(program + "Quor.ini");
        std::filesystem::remove(here + "Quor.ini");
        if (c.inProgram)
            WriteFile("prog/Quor.ini", "");
        if (c.inHere)
            WriteFile("here/Quor.ini", "");
        EXPECT_EQ(LocateConfigFile(c.argument, program.c_str()), c.expected)
            << (c.argument ? c.argument : "(none)") << c.inProgram << c.inHere;
    }
}

// Two fields are set to other values first, so the test proves Read replaces them with defaults. A
// missing file must raise no assertion, write no trace and not be created.
TEST_F(ConfigFile, AMissingFileGivesEveryDefaultSilently)
{
    TraceCapture trace;
    long failures = xAssertFailureCount();
    ClientConfig config;
    config.m_listServerPort = 99;
    config.m_dispatchServerName = "changed";
    config.Read();
    EXPECT_EQ(config.m_listServerName, "");
    EXPECT_EQ(config.m_listServerPassword, "");
    EXPECT_EQ(config.m_listServerPort, 0);
    EXPECT_EQ(config.m_listChannelName, "");
    EXPECT_EQ(config.m_listChannelPassword, "");
    EXPECT_EQ(config.m_listZireZirNickname, "");
    EXPECT_EQ(config.m_dispatchServerName, "localhost");
    EXPECT_EQ(config.m_dispatchServerPort, 80);
    EXPECT_EQ(config.m_dispatchFile, "/quorumatic/dispatch/client/Dispatch.ini");
    EXPECT_EQ(config.m_invokeBrowser, 1);
    EXPECT_EQ(config.m_validateLogon, 1);
    EXPECT_EQ(config.m_gotoGameRoom, 0);
    EXPECT_EQ(config.m_noSoundSupport, 0);
    EXPECT_EQ(config.m_gameRoomUserName, "");
    EXPECT_EQ(config.m_gameRoomUserPassword, "");
    EXPECT_EQ(config.m_gameRoomName, "");
    EXPECT_EQ(config.m_gameRoomPassword, "");
    EXPECT_EQ(config.m_gameRoomServerName, "");
    EXPECT_EQ(config.m_gameRoomServerPassword, "");
    EXPECT_EQ(config.m_gameRoomServerPort, 0);
    EXPECT_EQ(config.m_gameRoomChannelName, "");
    EXPECT_EQ(config.m_gameRoomChannelPassword, "");
    EXPECT_EQ(config.m_gameRoomZireZirNickname, "");
    EXPECT_EQ(xAssertFailureCount(), failures);
    EXPECT_TRUE(trace.Lines().empty());
    EXPECT_FALSE(std::filesystem::exists(GetConfigFilePath()));
}

TEST_F(ConfigFile, EveryKeyIsReadFromItsSection)
{
    WriteFile("Quor.ini", "[GameListServer]\nServerName=list.example\nServerPassword=lp\nServerPort=6668\n"
                          "ChannelName=#list\nChannelPassword=lk\nZireZirNickname=ListBot\n"
                          "[DispatchServer]\nHTTPServerName=dispatch.example\nHTTPServerPort=8080\n"
                          "DispatchFile=/d.ini\n"
                          "[Client]\nInvokeBrowser=0\nValidateLogon=0\nGotoGameRoom=1\nNoSoundSupport=1\n"
                          "[GameRoom]\nUserName=amy\nPassword=pw\nGameRoomName=Room 1\nGameRoomPassword=rp\n"
                          "ServerName=irc.example\nServerPassword=sp\nServerPort=6667\nChannelName=#room\n"
                          "ChannelPassword=ck\nZireZirNickname=Bot\n");
    long failures = xAssertFailureCount();
    ClientConfig c;
    c.Read();
    EXPECT_EQ(xAssertFailureCount(), failures);
    // The string fields are joined into one value so a single comparison covers all of them.
    EXPECT_EQ(c.m_listServerName + c.m_listServerPassword + c.m_listChannelName + c.m_listChannelPassword +
                  c.m_listZireZirNickname,
              "list.examplelp#listlkListBot");
    EXPECT_EQ(c.m_listServerPort, 6668);
    EXPECT_EQ(c.m_dispatchServerName, "dispatch.example");
    EXPECT_EQ(c.m_dispatchServerPort, 8080);
    EXPECT_EQ(c.m_dispatchFile, "/d.ini");
    EXPECT_EQ(c.m_invokeBrowser + c.m_validateLogon, 0);
    EXPECT_EQ(c.m_gotoGameRoom + c.m_noSoundSupport, 2);
    EXPECT_EQ(c.m_gameRoomUserName + "|" + c.m_gameRoomUserPassword + "|" + c.m_gameRoomName + "|" +
                  c.m_gameRoomPassword + "|" + c.m_gameRoomServerName + "|" + c.m_gameRoomServerPassword +
                  "|" + c.m_gameRoomChannelName + "|" + c.m_gameRoomChannelPassword + "|" +
                  c.m_gameRoomZireZirNickname,
              "amy|pw|Room 1|rp|irc.example|sp|#room|ck|Bot");
    EXPECT_EQ(c.m_gameRoomServerPort, 6667);
}

// Worked cases: "6667x" gives 6667, "abc" and an empty value give 0, " -12" gives -12, a value
// past the int32 range is clamped to 2147483647, and a missing key or the "<<default>>" value
// gives the default 4321.
TEST_F(ConfigFile, NumbersReadTheirLeadingDigits)
{
    struct Case
    {
        const char* line;
        int32_t expected;
    } cases[] = {
        {"ServerPort=abc", 0},
        {"ServerPort=6667x", 6667},
        {"", 4321},
        {"ServerPort=", 0},
        {"ServerPort= -12", -12},
        {"ServerPort=99999999999", 2147483647},
        {"ServerPort=<<default>>", 4321},
    };
    for (const Case& c : cases)
    {
        WriteFile("Quor.ini", std::string("[GameRoom]\n") + c.line + "\n");
        EXPECT_EQ(ReadConfigNumber("GameRoom", "ServerPort", 4321), c.expected) << c.line;
    }
    // A 400-character value comes back cut to 254 characters.
    WriteFile("Quor.ini", "[A]\nK=" + std::string(400, 'x') + "\n");
    EXPECT_EQ(ReadConfigString("A", "K", "").size(), 254u);
}

// Only required keys that are absent are reported; ServerPort=0 counts as absent, and Password,
// which is present, is not reported.
TEST_F(ConfigFile, GotoGameRoomReportsEachMissingRequiredValue)
{
    WriteFile("Quor.ini",
              "[Client]\nGotoGameRoom=1\n[GameRoom]\nPassword=pw\nGameRoomPassword=x\nServerPort=0\n");
    TraceCapture trace;
    long failures = xAssertFailureCount();
    ClientConfig c;
    c.Read();
    // Quor.ini's own faults are trace lines, never the assertion dialog.
    EXPECT_EQ(xAssertFailureCount(), failures);
    for (const char* key :
         {"UserName", "GameRoomName", "ServerName", "ServerPort", "ChannelName", "ZireZirNickname"})
        EXPECT_TRUE(
            trace.Contains(std::string("ERROR: Must specify [GameRoom] ") + key + " = <...> in Quor.ini"))
            << key;
    EXPECT_FALSE(trace.Contains("[GameRoom] Password"));
    EXPECT_EQ(c.m_gameRoomUserPassword, "pw");
}

// Section and key match without regard to case: the existing line is replaced using the spelling
// given to the write, comments and blank lines stay, and a new key is added at the end of its
// section.
TEST_F(ConfigFile, WritesKeepCommentsAndOtherKeys)
{
    const std::string before =
        "; Quorumatic settings\n[Client]\n; no browser on this machine\nInvokeBrowser=0\n"
        "\n[GameRoom]\nServerPort=6667\n";
    WriteFile("Quor.ini", before);
    ASSERT_TRUE(WriteConfigNumber("client", "invokebrowser", 1));
    ASSERT_TRUE(WriteConfigString("GameRoom", "UserName", "amy"));
    EXPECT_EQ(ReadFile("Quor.ini"),
              "; Quorumatic settings\n[Client]\n; no browser on this machine\ninvokebrowser=1\n"
              "\n[GameRoom]\nServerPort=6667\nUserName=amy\n");
    EXPECT_EQ(ReadConfigNumber("Client", "InvokeBrowser", 0), 1);
}

// User values live in the section "Settings for " plus the current user name, "-undefined-" until
// one is set, so each user reads only their own values.
TEST_F(ConfigFile, UserSettingsLiveInTheUsersOwnSection)
{
    EXPECT_EQ(GetConfigUserName(), "-undefined-");
    EXPECT_EQ(ReadUserNumber("HostVoice", 1), 1);
    ASSERT_TRUE(WriteUserNumber("Volume", 3));
    SetConfigUserName("amy");
    EXPECT_EQ(ReadUserNumber("Volume", 9), 9);
    ASSERT_TRUE(WriteUserNumber("Volume", 5));
    ASSERT_TRUE(WriteUserString("Note", "hi"));
    EXPECT_EQ(ReadUserString("NOTE", ""), "hi");
    SetConfigUserName("bob");
    EXPECT_EQ(ReadUserNumber("Volume", 9), 9);
    EXPECT_EQ(ReadConfigNumber("Settings for amy", "Volume", 0), 5);
    EXPECT_EQ(ReadConfigNumber("Settings for -undefined-", "Volume", 0), 3);
    // A user name that would break the file is not written.
    SetConfigUserName("evil]\n[Client");
    EXPECT_FALSE(WriteUserNumber("Volume", 1));
    EXPECT_EQ(ReadConfigNumber("Client", "Volume", 42), 42);
}
