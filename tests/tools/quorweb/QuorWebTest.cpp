// quorweb as a real process: the account programs' results, stable IDs and new sessions, the stored
// spelling, the word list, the accounts file (owner-only, no password, kept when a write fails, shared by
// two servers without a loss), the body limit, its own form decoding and its log's two files.
#include "FormFields.h"
#include "QuorWebProcess.h"
#include <algorithm>
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Asks for a missing file count times on one connection, a hundred requests at a time; the number of 404
// answers read (each wait bounded by a watchdog of 5 s).
int AskForMissingFiles(uint16_t port, int count)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
    {
        close(fd);
        return 0;
    }
    // Every request names the same missing target, so every answer starts with the same 404 status
    // line, and counting those lines counts answers.
    const std::string request = "GET /missing HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string status = "HTTP/1.1 404";
    int answered = 0;
    // Bytes received but not yet matched stay in pending across reads and batches, so a status
    // line split between two recv calls is still found.
    std::string pending;
    while (answered < count)
    {
        // Requests are pipelined in batches of at most 100: a count of 250 sends 100, 100, then
        // 50, and each batch is read back before the next goes out.
        int batch = std::min(100, count - answered);
        std::string requests;
        for (int i = 0; i < batch; ++i)
            requests += request;
        if (send(fd, requests.data(), requests.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(requests.size()))
            break;
        int seen = 0;
        while (seen < batch)
        {
            pollfd p{fd, POLLIN, 0};
            char buffer[65536];
            // A poll timeout or error gives n = 0, the same as the server closing, so one silent 5
            // s wait ends the batch.
            ssize_t n = poll(&p, 1, 5000) > 0 ? recv(fd, buffer, sizeof buffer, 0) : 0;
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(n));
            // Each match erases everything up to the end of its status text, so an answer is
            // counted once and the search goes on from what follows it.
            for (size_t at; (at = pending.find(status)) != std::string::npos; ++seen)
                pending.erase(0, at + status.size());
        }
        answered += seen;
        if (seen < batch)
            break;
    }
    close(fd);
    return answered;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class QuorWeb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; each test
        // gets its own folder holding its accounts file.
        char pattern[] = "/tmp/quor-web-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_accounts = m_folder + "/accounts";
    }
    void TearDown() override
    {
        m_server.reset();
        std::filesystem::remove_all(m_folder);
    }
    // Each call builds a new QuorWebProcess on the same accounts path and replaces any earlier
    // one, so a test can check what a later run reads back; fileSizeLimit goes to
    // QuorWebProcess::Start.
    QuorWebProcess& Start(const std::vector<std::string>& arguments = {}, long fileSizeLimit = -1)
    {
        m_server = std::make_unique<QuorWebProcess>(QUORWEB_PATH, m_accounts);
        m_server->AddArguments(arguments);
        // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
        // returning void; a failed start is reported with the process's error text.
        EXPECT_TRUE(m_server->Start(fileSizeLimit)) << m_server->Error();
        return *m_server;
    }
    // Only name, password and e-mail vary; they are pasted in unescaped, so callers pass text that
    // needs no form escaping.
    std::string Register(const std::string& name, const std::string& password, const std::string& email)
    {
        return m_server->Post("/accounts/register", "Email=" + email + "&Name=" + name +
                                                        "&Password=" + password +
                                                        "&Country=US&Zip=12345&Gender=F&Agerange=2");
    }
    std::string Validate(const std::string& name, const std::string& password)
    {
        return m_server->Post("/accounts/validate", "Name=" + name + "&Password=" + password +
                                                        "&Show=QRM&Origin=&Version=1.1.0&Platform=W");
    }

    std::string m_folder;
    std::string m_accounts;
    std::unique_ptr<QuorWebProcess> m_server;
};
} // namespace

TEST(FormFields, DecodesTheClientsEncodingAndRefusesBrokenPercents)
{
    FormFields form;
    // '+' decodes to a space and each %XX to its byte, a field without '=' still counts as
    // present, and of the two Name fields Get returns the first.
    ASSERT_TRUE(form.Parse("Name=a+b%26c%3Dd&Password=%25%2B&Empty=&Flag&Name=second&"));
    EXPECT_EQ(form.Get("Name"), "a b&c=d");
    EXPECT_EQ(form.Get("Password"), "%+");
    EXPECT_TRUE(form.Has("Empty"));
    EXPECT_TRUE(form.Has("Flag"));
    EXPECT_FALSE(form.Has("Other"));
    // A '%' not followed by two hex digits fails the whole parse, whether it is in a value or a
    // name.
    for (const char* bad : {"Name=%", "Name=%2", "Name=%zz", "%G1=x"})
        EXPECT_FALSE(form.Parse(bad)) << bad;
    // Escape writes space as '+' and '&', '=', '%' and '+' as upper-case escapes, the reverse of
    // what Parse decodes.
    EXPECT_EQ(FormFields::Escape("A&B c=%+"), "A%26B+c%3D%25%2B");
}

TEST_F(QuorWeb, AccountResultsAcrossRegisterValidateAndChange)
{
    Start();
    struct Case
    {
        const char* name;
        std::string target;
        std::string body;
        std::string answer; // a prefix of the answer
    };
    // The cases run in order on one server and build on each other: Alice is registered, later
    // renamed to Bobby, and names match without regard to case.
    const Case cases[] = {
        {"new", "/accounts/register", "Email=al@x.org&Name=Alice&Password=secret", "Result=0"},
        {"again, same password", "/accounts/register", "Email=other@x.org&Name=alice&Password=secret",
         "Result=1"},
        {"same e-mail, other password", "/accounts/register", "Email=al@x.org&Name=ALICE&Password=other",
         "Result=6"},
        {"taken", "/accounts/register", "Email=b@x.org&Name=Alice&Password=other", "Result=4"},
        {"word list", "/accounts/register", "Email=c@x.org&Name=Darnell&Password=secret", "Result=8"},
        {"short name", "/accounts/register", "Email=c@x.org&Name=Al&Password=secret", "Result=14&Detail=1"},
        {"backslash", "/accounts/register", "Email=c@x.org&Name=a%5Cb%5Cc&Password=secret",
         "Result=14&Detail=1"},
        {"bad e-mail", "/accounts/register", "Email=nobody&Name=Carol&Password=secret", "Result=14&Detail=3"},
        {"no e-mail", "/accounts/register", "Name=Carol&Password=secret", "Result=13&Detail=3"},
        {"logon", "/accounts/validate", "Name=ALICE&Password=secret",
         "Result=0&PlayerNameOriginal=Alice&PlayerId=1000001&SessionId="},
        {"wrong password", "/accounts/validate", "Name=alice&Password=secrets", "Result=6"},
        {"unknown", "/accounts/validate", "Name=nobody&Password=secret", "Result=5"},
        {"no password", "/accounts/validate", "Name=alice", "Result=13&Detail=2"},
        {"second", "/accounts/register", "Email=b%2Bc@x.org&Name=A%26B+c&Password=pw+pw", "Result=0"},
        {"escaped spelling", "/accounts/validate", "Name=a%26b+C&Password=pw+pw",
         "Result=0&PlayerNameOriginal=A%26B+c&PlayerId=1000002&"},
        {"rename taken", "/accounts/change", "NameOriginal=alice&PasswordOriginal=secret&Name=a%26b+c",
         "Result=4"},
        {"rename on word list", "/accounts/change", "NameOriginal=alice&PasswordOriginal=secret&Name=Heckler",
         "Result=8"},
        {"rename, wrong password", "/accounts/change", "NameOriginal=alice&PasswordOriginal=x&Name=Bob",
         "Result=6"},
        {"rename", "/accounts/change", "NameOriginal=alice&PasswordOriginal=secret&Name=Bobby", "Result=0"},
        {"renamed logon keeps the id", "/accounts/validate", "Name=bobby&Password=secret",
         "Result=0&PlayerNameOriginal=Bobby&PlayerId=1000001&"},
        {"old name gone", "/accounts/validate", "Name=alice&Password=secret", "Result=5"},
        {"new e-mail", "/accounts/change", "NameOriginal=Bobby&PasswordOriginal=secret&Email=new@x.org&",
         "Result=0"},
        {"broken form", "/accounts/validate", "Name=%zz", "Result=14"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string answer;
        // Every account answer, success or refusal, comes with HTTP status 200; the outcome is
        // only in the Result field.
        EXPECT_EQ(m_server->Post(c.target, c.body, answer), 200);
        // Only a prefix is compared because logon answers go on with a session ID that differs
        // every time.
        EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << answer;
    }
    std::string first = Validate("Bobby", "secret");
    std::string second = Validate("Bobby", "secret");
    EXPECT_NE(first, second) << "a new session on every logon";

    std::string log = m_server->Log();
    // The log names the target and its Result code, here from the wrong-password case, but neither
    // log nor accounts file may hold the password text.
    EXPECT_NE(log.find("quorweb: POST /accounts/validate Result=6"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << "no password in the log";
    std::string file = ReadFile(m_accounts);
    EXPECT_EQ(file.find("secret"), std::string::npos) << "no password in the accounts file";
    EXPECT_NE(file.find("$y$"), std::string::npos);
    struct stat info
    {
    };
    ASSERT_EQ(stat(m_accounts.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(QuorWeb, AccountsSurviveARestartAndAStoredNameNowOnTheWordListIsRefused)
{
    Start();
    ASSERT_EQ(Register("Malice", "secret", "m@x.org"), "Result=0");
    m_server->Stop();
    // The words file is written between the two runs and passed with --words; 'Malice' contains
    // 'alic', so the stored name is now refused with Result=8.
    std::ofstream(m_folder + "/words") << "alic\n";
    Start({"--words", m_folder + "/words"});
    EXPECT_EQ(Validate("malice", "secret"), "Result=8");
    EXPECT_EQ(Validate("malice", "wrong"), "Result=6") << "the password is checked first";
}

TEST_F(QuorWeb, AFailedWriteAnswers9AndStoresNothing)
{
    Start();
    ASSERT_EQ(Register("Keeper", "secret", "k@x.org"), "Result=0");
    std::string before = ReadFile(m_accounts);
    m_server->Stop();
    // Same accounts file, but started with a file size limit of 0, under which the registration
    // below answers Result=9.
    Start({}, 0);
    EXPECT_EQ(Register("Newbie", "secret", "n@x.org"), "Result=9&Detail=0");
    // The refused account is not kept in memory either, while the account from the first run still
    // logs on; substr(0, 8) compares only 'Result=0'.
    EXPECT_EQ(Validate("Newbie", "secret"), "Result=5");
    EXPECT_EQ(Validate("Keeper", "secret").substr(0, 8), "Result=0");
    // The file is byte-for-byte what the first run left, and only the accounts file and its log
    // remain, so no temporary copy is left behind.
    EXPECT_EQ(ReadFile(m_accounts), before);
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
    {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "accounts" || name == "accounts.log") << "temporary file left: " << name;
    }
}

TEST_F(QuorWeb, LargeBodiesUnknownTargetsAndGetsAreRefused)
{
    Start();
    std::string answer;
    // The body limit lies between these two sizes: 'Name=' plus 4100 bytes is 4105 and refused
    // with 413, while the 4016-byte form below is answered.
    EXPECT_EQ(m_server->Post("/accounts/validate", "Name=" + std::string(4100, 'a'), answer), 413);
    EXPECT_EQ(m_server->Post("/accounts/other", "Name=a", answer), 404);
    EXPECT_EQ(m_server->Post("/accounts/validate", "Name=" + std::string(4000, 'a') + "&Password=x", answer),
              200);
    // Result=5 shows the whole 4000-character name was parsed and looked up as an unknown account.
    EXPECT_EQ(answer, "Result=5");
}

TEST_F(QuorWeb, RepeatedSlashesInATargetNameTheSameForm)
{
    // The client sends "/" + the dispatch file's CGI name, which may begin with its own '/'.
    Start();
    std::string answer;
    for (const char* target : {"//accounts/validate", "/accounts//validate", "///accounts/validate"})
    {
        SCOPED_TRACE(target);
        EXPECT_EQ(m_server->Post(target, "Name=nobody&Password=x", answer), 200);
        EXPECT_EQ(answer, "Result=5");
    }
}

TEST_F(QuorWeb, DamagedAccountLinesAreSkipped)
{
    // A header line, a line with no fields, an account with ID 0 and a well-formed one with ID
    // 1000009; the start-up log must contain '2 lines of'.
    std::ofstream(m_accounts)
        << "quorweb accounts 1\nnot an account\n0\tZero\tz@x\th\n1000009\tNine\tn@x\t$y$x\n";
    Start();
    EXPECT_NE(m_server->Log().find("2 lines of"), std::string::npos) << m_server->Log();
    EXPECT_EQ(Validate("Nine", "x"), "Result=6");
    EXPECT_EQ(Register("Tenth", "secret", "t@x.org"), "Result=0");
    // New IDs follow the highest one read, even from a file with skipped lines: 1000009 + 1 =
    // 1000010.
    EXPECT_EQ(Validate("Tenth", "secret").find("Result=0&PlayerNameOriginal=Tenth&PlayerId=1000010&"), 0u);
}

TEST_F(QuorWeb, TheLogKeepsTwoFilesUnderItsLimit)
{
    const long limit = 64 * 1024;
    std::string log = m_folder + "/web.log";
    Start({"--log", log, "--log-limit", std::to_string(limit)});
    // About three times the limit of request lines.
    EXPECT_EQ(AskForMissingFiles(m_server->Port(), 6000), 6000);
    m_server->Stop();
    // Rotation keeps one older file, '.1'; a '.2' must never appear, and both files stay at or
    // under the limit.
    ASSERT_TRUE(std::filesystem::exists(log + ".1"));
    EXPECT_FALSE(std::filesystem::exists(log + ".2"));
    EXPECT_LE(std::filesystem::file_size(log), static_cast<uintmax_t>(limit));
    EXPECT_LE(std::filesystem::file_size(log + ".1"), static_cast<uintmax_t>(limit));
    std::string text = ReadFile(log);
    EXPECT_NE(text.find("quorweb: GET /missing 404\n"), std::string::npos);
    EXPECT_EQ(ReadFile(log + ".1").find("quorweb: GET /missing 404\n"), 0u) << "whole lines only";
    EXPECT_EQ(m_server->Log(), "") << "nothing on standard error";
}

TEST_F(QuorWeb, TwoServersOnOneAccountsFileKeepBothRegistrations)
{
    Start();
    QuorWebProcess other(QUORWEB_PATH, m_accounts);
    ASSERT_TRUE(other.Start()) << other.Error();
    // Each registers on its own, after both have read the file.
    ASSERT_EQ(Register("Alice", "secret", "a@x.org"), "Result=0");
    ASSERT_EQ(other.Post("/accounts/register", "Email=b@x.org&Name=Bobby&Password=secret"), "Result=0");
    // The second server refuses 'alice', which only the first registered after both had started,
    // so it reads the other's record before deciding.
    ASSERT_EQ(other.Post("/accounts/register", "Email=c@x.org&Name=alice&Password=other"), "Result=4");
    EXPECT_EQ(other.Post("/accounts/validate", "Name=alice&Password=secret").substr(0, 36),
              "Result=0&PlayerNameOriginal=Alice&Pl");
    // IDs don't collide across servers: Bobby, registered on the second after Alice on the first,
    // gets 1000002.
    EXPECT_EQ(Validate("bobby", "secret").substr(0, 53),
              "Result=0&PlayerNameOriginal=Bobby&PlayerId=1000002&Se");
    std::string file = ReadFile(m_accounts);
    EXPECT_NE(file.find("1000001\tAlice\t"), std::string::npos) << file;
    EXPECT_NE(file.find("1000002\tBobby\t"), std::string::npos) << file;
    other.Stop();
}
