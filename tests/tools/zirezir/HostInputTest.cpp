// The host's readers of outside input: IRC lines, the account server's answer, options, the INI file and
// ads.txt. Bad input gives an error, never a crash.
#include "AccountRequest.h"
#include "AdFile.h"
#include "HostLog.h"
#include "HostOptions.h"
#include "HostProgram.h"
#include "IrcConnection.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Table-driven check of IrcConnection::Parse. Each case gives a raw line, whether it must parse,
// and then the expected sender, command, parameters and trailing flag. The sender keeps only what
// precedes '!' (":ip1!~u@h" gives "ip1"); a prefix without '!' is kept whole, and a line with no
// prefix gives "". A lone ':' still adds an empty last parameter. An empty line, a bare prefix, or
// a prefix followed only by spaces must fail.
TEST(HostInput, IrcLines)
{
    struct Case
    {
        const char* line;
        bool ok;
        const char* from;
        const char* command;
        std::vector<std::string> params;
        // True only when the last parameter came after " :", so "JOIN :#room1" and "JOIN #room1"
        // give the same parameters but differ here.
        bool trailing;
    } cases[] = {
        {":ip1!~u@h PRIVMSG ZZ1 :logon \"Amy\" x", true, "ip1", "PRIVMSG", {"ZZ1", "logon \"Amy\" x"}, true},
        {":ip1!~u@h JOIN :#room1", true, "ip1", "JOIN", {"#room1"}, true},
        {":ip1!~u@h JOIN #room1", true, "ip1", "JOIN", {"#room1"}, false},
        {"PING :irc.quor.test", true, "", "PING", {"irc.quor.test"}, true},
        {":irc.quor.test 001 ZZ1 :Welcome", true, "irc.quor.test", "001", {"ZZ1", "Welcome"}, true},
        {":ip1 QUIT", true, "ip1", "QUIT", {}, false},
        {":ip1 PRIVMSG ZZ1 :", true, "ip1", "PRIVMSG", {"ZZ1", ""}, true},
        {"", false, "", "", {}, false},
        {":prefixonly", false, "", "", {}, false},
        {":p   ", false, "", "", {}, false},
    };
    for (const Case& c : cases)
    {
        IrcConnection::Message m;
        // ASSERT rather than EXPECT: a wrong verdict ends the test, since a failed parse leaves m
        // with no fields worth comparing.
        ASSERT_EQ(IrcConnection::Parse(c.line, m), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(m.from, c.from) << c.line;
        EXPECT_EQ(m.command, c.command) << c.line;
        // The trailing text is expected as the last element of params, not in a separate field.
        EXPECT_EQ(m.params, c.params) << c.line;
        EXPECT_EQ(m.trailing, c.trailing) << c.line;
    }
    // Long lines and many parameters stay bounded.
    IrcConnection::Message m;
    // Forty spaces, then 3000 letters. The run of separators must be skipped, and the overlong
    // line must still parse, with its one parameter cut to at most cMaxLine characters.
    ASSERT_TRUE(IrcConnection::Parse("CMD" + std::string(40, ' ') + std::string(3000, 'a'), m));
    EXPECT_LE(m.Param(0).size(), IrcConnection::cMaxLine);
    // Forty parameters, "p0" to "p39". Only the count is checked to stay within 15, not which of
    // them survive.
    std::string many = "CMD";
    for (int i = 0; i < 40; ++i)
        many += " p" + std::to_string(i);
    ASSERT_TRUE(IrcConnection::Parse(many, m));
    EXPECT_LE(m.params.size(), 15u);
}

// AccountRequest::ParseResult takes a whole HTTP response and gives the number after "Result=" in
// the body. It gives -1 when the status is not 200, when there is no blank line after the header,
// or when no number follows "Result=". The first case declares Content-Length 40 for a
// 31-character body and still yields 0, so the length is not enforced. The value stops at '&', and
// an eleven-digit value comes back as 999999.
TEST(HostInput, AccountAnswers)
{
    struct Case
    {
        const char* answer;
        int result;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\nResult=0&PlayerNameOriginal=Amy", 0},
        {"HTTP/1.0 200 OK\r\n\r\nResult=5", 5},
        {"HTTP/1.1 404 Not Found\r\n\r\nResult=0", -1},
        {"HTTP/1.1 200 OK\r\n\r\nNothing", -1},
        {"HTTP/1.1 200 OK\r\n\r\nResult=", -1},
        {"HTTP/1.1 200 OK", -1},
        {"", -1},
        {"HTTP/1.1 200 OK\r\n\r\nResult=99999999999", 999999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountRequest::ParseResult(c.answer), c.result) << c.answer;
    // Escape works byte by byte in uppercase hex. Space, '&', '=', '%' and '"' are encoded,
    // letters pass through, and é becomes its two UTF-8 bytes %C3%A9.
    EXPECT_EQ(AccountRequest::Escape("a b&c=d%\"é"), "a%20b%26c%3Dd%25%22%C3%A9");
}

// HostOptions::Parse(args, error) gives true or false, and on false a non-empty error. A room is
// name,channel,bot,clean|adult with an optional computer count. One leading '#' is allowed, but
// "##chan", "#", a bot nick with a space, an unknown rating, 14 computers and an empty name all
// fail. Ports 0 and 70000 fail for IRC, while web port 0 passes. The later cases compare nicknames
// and channels without regard to case, including against the default list bot "QuorList", the list
// channel "quorlist", and the hosts channel.
TEST(HostInput, OptionsAndIni)
{
    struct Case
    {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{"--room", "Keep It Clean,quorclean,ZZClean,clean,3"}, true},
        {{"--room", "Adult,quoradult,ZZAdult,adult"}, true},
        {{"--room", "Hash,#chan,ZZ,clean"}, true},
        {{"--room", "Bad,##chan,ZZ,clean"}, false},
        {{"--room", "Bad,#,ZZ,clean"}, false},
        {{"--room", "Bad,chan,Z Z,clean"}, false},
        {{"--room", "Bad,chan,ZZ,dirty"}, false},
        {{"--room", "Bad,chan,ZZ,clean,14"}, false},
        {{"--room", ",chan,ZZ,clean"}, false},
        {{"--irc-port", "0"}, false},
        {{"--web-port", "0"}, true},
        {{"--irc-port", "70000"}, false},
        {{"--rounds"}, false},
        {{"--timing", "slow"}, false},
        {{"--list-bot", "A,B"}, false},
        {{"--unknown"}, false},
        {{"--help"}, true},
        // Two of the host's connections must never want one nickname, nor two rooms share a channel.
        {{"--room", "A,c1,ZZ,clean", "--room", "B,c2,zz,clean"}, false},
        {{"--room", "A,c1,quorlist,clean"}, false},
        {{"--no-list", "--room", "A,c1,QuorList,clean"}, true},
        {{"--room", "A,c1,ZZ,clean", "--list-bot", "zz"}, false},
        {{"--room", "A,c1,ZZ,clean", "--room", "B,C1,YY,clean"}, false},
        {{"--room", "A,QuorList,ZZ,clean"}, false},
        {{"--hosts-channel", "c1", "--room", "A,c1,ZZ,clean"}, false},
        {{"--room", "A,c1,ZZ,clean", "--room", "B,c2,YY,clean", "--hosts-channel", "h"}, true},
    };
    for (const Case& c : cases)
    {
        HostOptions o;
        std::string error;
        // Every case has at least one argument, so args[0] is always there.
        EXPECT_EQ(o.Parse(c.args, error), c.ok) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
        if (!c.ok)
        {
            EXPECT_FALSE(error.empty());
        }
    }
    // The channel is kept without its '#', however it was named.
    for (const char* channel : {"quor1", "#quor1"})
    {
        HostOptions o;
        std::string error;
        ASSERT_TRUE(o.Parse({"--room", std::string("Room,") + channel + ",ZZ,clean"}, error)) << error;
        ASSERT_EQ(o.rooms.size(), 1u);
        EXPECT_EQ(o.rooms[0].channel, "quor1");
    }
    HostOptions defaults;
    std::string error;
    // No arguments at all is a valid option set and gives the list channel and bot their defaults.
    ASSERT_TRUE(defaults.Parse({}, error));
    EXPECT_EQ(defaults.listChannel, "quorlist");
    EXPECT_EQ(defaults.listBot, "QuorList");

    char path[] = "/tmp/quor-zirezir-ini-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // Exercises a section header, a ';' comment, spaces around '=', an empty value and a key with
    // no spaces; the empty "log-chat =" must switch chat logging on.
    std::ofstream(path) << "[Host]\n; a comment\nirc-port = 7000\nroom = Night Owls,owls,ZZOwls,adult,2\n"
                           "log-chat =\ntiming=fast\n";
    HostOptions o;
    // Options from the file and from the command line are combined in one Parse.
    ASSERT_TRUE(o.Parse({"--config", path, "--rounds", "2"}, error)) << error;
    EXPECT_EQ(o.ircPort, 7000);
    ASSERT_EQ(o.rooms.size(), 1u);
    EXPECT_EQ(o.rooms[0].name, "Night Owls");
    // The rating "adult" reads as clean being false.
    EXPECT_FALSE(o.rooms[0].clean);
    EXPECT_EQ(o.rooms[0].computers, 2);
    EXPECT_TRUE(o.logChat);
    EXPECT_EQ(o.timing, "fast");
    EXPECT_EQ(o.rounds, 2);
    // The names are compared once every option is read: a later --no-list frees the list bot's name.
    std::ofstream(path) << "room = A,c1,QuorList,clean\n";
    // The room's bot takes the default list bot's name, so this fails. With --no-list after
    // --config it passes, because names are compared only after every option is read.
    EXPECT_FALSE(HostOptions().Parse({"--config", path}, error));
    EXPECT_TRUE(HostOptions().Parse({"--config", path, "--no-list"}, error)) << error;
    std::ofstream(path) << "config = " << path << "\n";
    // A config file that names itself as its config must give false.
    EXPECT_FALSE(HostOptions().Parse({"--config", path}, error));
    std::remove(path);
    // A config path that cannot be opened is an error, not an empty configuration.
    EXPECT_FALSE(HostOptions().Parse({"--config", "/nonexistent/zirezir.ini"}, error));
}

// AdFile::Read reads lines of file,name,milliseconds. Lines starting with '#' and blank lines are
// skipped, and a CRLF ending is accepted. The name "Second" with its quotes and surrounding spaces
// comes out as "Second Ad".
TEST(HostInput, AdsFile)
{
    char path[] = "/tmp/quor-zirezir-ads-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << "# our ads\nad1.srf,First Ad,5000\n\nad2.srf, \"Second\"  Ad ,7000\r\n";
    std::vector<AdInfo> ads;
    std::string error;
    ASSERT_TRUE(AdFile::Read(path, ads, error)) << error;
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0].file, "ad1.srf");
    EXPECT_EQ(ads[0].ms, 5000u);
    EXPECT_EQ(ads[0].second, "First Ad");
    EXPECT_EQ(ads[1].second, "Second Ad");
    // Each bad line must fail on its own: too few fields, a time that is not a number, is negative
    // or is too large, a space in the file name, or a comma inside the name, which makes four
    // fields.
    for (const char* bad : {"ad.srf\n", "ad.srf,Name,x\n", "ad.srf,Name,-5\n", "ad.srf,Name,999999\n",
                            "a d.srf,Name,5000\n", "ad.srf,Na,me,5000\n", "ad.srf,Name\n"})
    {
        // ofstream truncates, so the file holds only this one bad line, and the error must name
        // its line as ":1:".
        std::ofstream(path) << bad;
        ads.clear();
        EXPECT_FALSE(AdFile::Read(path, ads, error)) << bad;
        EXPECT_NE(error.find(":1:"), std::string::npos) << error;
    }
    std::remove(path);
}

// HostProgram::Start, not Parse, must refuse a secrets file or hosts key file that group or others
// have any permission on, or that another user owns, and its error must say which. A hosts channel
// needs a key from one of the two files. Mode 0602 gives others only write and is still refused as
// "may be read by others", so any group or other bit counts.
TEST(HostInput, SecretsAndKeyFilesAreRefusedWhenOthersMayReadThemOrTheyAreAnotherUsers)
{
    char pattern[] = "/tmp/quor-zirezir-secrets-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string secrets = folder + "/network-secrets.ini";
    std::ofstream(secrets) << "link-password = aaaaaaaaaaaaaaaaaaaa\nhosts-key = bbbbbbbbbbbbbbbbbbbb\n"
                              "operator-password = cccccccccccccccccccc\n";
    std::string key = folder + "/hosts.key";
    std::ofstream(key) << "cccccccccccccccc\n";
    const uid_t me = getuid(), other = me == 0 ? 65534 : 0;
    struct Case
    {
        std::vector<std::string> args;
        // Refers to either secrets or key. The loop compares against it to pick which file gets
        // the case's mode and owner.
        const std::string& file; // given mode and owner
        mode_t mode;
        uid_t owner;
        const char* error; // nullptr: the host starts
    } cases[] = {
        {{"--hosts-channel", "quorhosts"}, secrets, 0600, me, "needs --hosts-key-file or --secrets-file"},
        {{"--hosts-channel", "quorhosts", "--secrets-file", secrets}, secrets, 0600, me, nullptr},
        {{"--secrets-file", secrets}, secrets, 0644, me, "may be read by others"},
        {{"--secrets-file", folder + "/missing"}, secrets, 0600, me, "cannot read"},
        {{"--hosts-channel", "quorhosts", "--hosts-key-file", key}, key, 0600, me, nullptr},
        {{"--hosts-channel", "quorhosts", "--hosts-key-file", key}, key, 0640, me, "may be read by others"},
        {{"--hosts-channel", "quorhosts", "--hosts-key-file", key}, key, 0602, me, "may be read by others"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Only root can give a file away; as another user root's own files stand for someone else's.
    if (me == 0)
    {
        all.push_back({{"--secrets-file", secrets}, secrets, 0600, other, "belongs to another user"});
        all.push_back({{"--hosts-channel", "quorhosts", "--hosts-key-file", key},
                       key,
                       0600,
                       other,
                       "belongs to another user"});
    }
    for (const Case& c : all)
    {
        // Both files are reset on each pass. The case's file gets its mode and owner, and the
        // other gets 0600 and the current user, so an earlier case's settings cannot carry over.
        for (const std::string& file : {secrets, key})
        {
            ASSERT_EQ(chmod(file.c_str(), file == c.file ? c.mode : 0600), 0);
            // A group of -1 leaves the group unchanged. For a non-root user every case keeps the
            // owner as me.
            ASSERT_EQ(chown(file.c_str(), file == c.file ? c.owner : me, static_cast<gid_t>(-1)), 0);
        }
        HostOptions options;
        std::string error;
        std::vector<std::string> args{"--irc-port", "1", "--no-list", "--log", folder + "/host.log"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The base arguments plus the case's own always parse; the refusal is expected only from
        // Start.
        ASSERT_TRUE(options.Parse(args, error)) << error;
        HostLog log;
        ASSERT_TRUE(log.Open(options.logFile));
        HostProgram host(options, log);
        // Prints the mode in octal, so 0640 and 0602 read as written.
        EXPECT_EQ(host.Start(error), c.error == nullptr) << c.args.back() << " " << std::oct << c.mode;
        if (c.error)
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        // The key file and the operator password are both runs of 'c', so this checks that no
        // error quotes a secret's contents.
        EXPECT_EQ(error.find("cccccccc"), std::string::npos) << error;
        // Stop follows Start even when Start failed.
        host.Stop();
    }
    std::filesystem::remove_all(folder);
}

// With computer players, Start writes state/computer-players.txt, while symbolic links to a target
// file sit under the .new and .tmp names beside it. The target must stay "untouched\n", and the
// real file must end up as a regular file with mode 0600. Then, with a link standing in for the
// file itself, Start must fail and name the file.
TEST(HostInput, ComputerPlayersFileIsWrittenWithoutFollowingAPlantedLink)
{
    char pattern[] = "/tmp/quor-zirezir-state-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string state = folder + "/state", target = folder + "/victim";
    std::filesystem::create_directories(state);
    std::ofstream(target) << "untouched\n";
    // Links planted under the names a writer might use beside the file.
    std::filesystem::create_symlink(target, state + "/computer-players.txt.new");
    std::filesystem::create_symlink(target, state + "/computer-players.txt.tmp");
    HostOptions options;
    std::string error;
    // The room's fifth field, 2, is the computer-player count, so Start has players to write.
    ASSERT_TRUE(options.Parse({"--irc-port", "1", "--web-port", "1", "--no-list", "--room",
                               "R,r1,ZZR,clean,2", "--state-dir", state, "--log", folder + "/host.log"},
                              error))
        << error;
    HostLog log;
    ASSERT_TRUE(log.Open(options.logFile));
    HostProgram host(options, log);
    EXPECT_TRUE(host.Start(error)) << error;
    host.Stop();
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "untouched\n");
    struct stat st
    {
    };
    // lstat does not follow a link, so a link left in the file's place would show as one here.
    ASSERT_EQ(lstat((state + "/computer-players.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A link in place of the file itself is refused rather than read.
    std::filesystem::remove(state + "/computer-players.txt");
    std::filesystem::create_symlink(target, state + "/computer-players.txt");
    // A fresh program with the same options meets the link at the file's own name.
    HostProgram again(options, log);
    EXPECT_FALSE(again.Start(error));
    EXPECT_NE(error.find("computer-players.txt"), std::string::npos) << error;
    again.Stop();
    std::filesystem::remove_all(folder);
}

// UsageLogPath gives --usage-log when it is set. Otherwise it gives zirezir-usage.csv in the
// folder of --log, even when a state folder is given, with "./" for a bare file name. Failing
// that, it uses the same name in the state folder without doubling a trailing slash. With neither,
// the path is "".
TEST(HostInput, TheUsageLogGoesBesideTheLogElseIntoTheStateFolder)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* path;
    } cases[] = {
        {{"--log", "/var/q/zirezir.log", "--state-dir", "/s"}, "/var/q/zirezir-usage.csv"},
        {{"--log", "zirezir.log"}, "./zirezir-usage.csv"},
        {{"--log", "/zirezir.log"}, "/zirezir-usage.csv"},
        {{"--state-dir", "/s/"}, "/s/zirezir-usage.csv"},
        {{"--state-dir", "/s"}, "/s/zirezir-usage.csv"},
        {{"--usage-log", "/u.csv", "--log", "/var/q/zirezir.log"}, "/u.csv"},
        {{}, ""},
    };
    for (const Case& c : cases)
    {
        HostOptions o;
        std::string error;
        ASSERT_TRUE(o.Parse(c.args, error)) << error;
        EXPECT_EQ(o.UsageLogPath(), c.path) << c.path;
    }
}
