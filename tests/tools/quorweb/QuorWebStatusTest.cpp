// The network's status page: quorweb reads the game hosts' status files and answers /status.json (valid
// JSON, read back by python3's own parser) and /status (HTML with every name escaped) to the host's own
// address; another machine gets 403 unless quorweb serves other machines (--listen). A missing file is a
// host without status, a stale one a host not answering.
#include "HostStatus.h"
#include "PrivateFile.h"
#include "QuorWebProcess.h"
#include "StatusPage.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Prints the fields of a /status.json answer read by python3's json module, one a line.
const char* cJsonReader = R"(import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
for h in d["hosts"]:
    print(h["state"], h.get("server", "-"), h.get("uptime_s", "-"))
    for r in h.get("rooms", []):
        print(r["name"], r["channel"], r["status"], r["phase"], r["round"], r["games_played"],
              [(p["user"], p["score"]) for p in r["players"]])
)";

// Runs python3 on the script with one argument through the shell, stopped after 20 s by timeout,
// and returns its standard output and error merged; the result is empty when the pipe cannot be
// opened.
std::string Python(const std::string& script, const std::string& argument)
{
    std::string output;
    std::string command = "timeout 20 python3 " + script + " " + argument + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[1024];
        // Reads until fread returns 0, at the end of the output or on an error; n lives only in
        // the loop.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// Builds one host's status with two rooms. The first room's name carries markup, quotes and an
// ampersand. Its second player's name ends in a lone 0xE9 byte, which is not valid UTF-8, and that
// player has a negative score. The second room is empty and waiting.
HostStatus Sample()
{
    HostStatus s;
    s.server = "127.0.0.1:16667";
    // 3725 s is 1 h 2 min 5 s. The HTML shows "Up 1 h 2 min", and the JSON uptime keeps its 372
    // prefix only while it stays within 3720–3729 s, so a few seconds of run time are allowed.
    s.started = std::time(nullptr) - 3725;
    s.written = std::time(nullptr);
    // The fields are, in order, name, channel, status, phase, round, games played and players, the
    // same order the JSON reader prints them in.
    s.rooms.push_back({"<script>alert('x')</script> & \"Co\"",
                       "#quorclean",
                       "Playing",
                       "composition",
                       2,
                       7,
                       {{"Amy", 12}, {"Zo\xe9<b>", -3}}});
    s.rooms.push_back({"Adult Language", "#quoradult", "Wait for players", "waiting", 0, 0, {}});
    return s;
}

class QuorWebStatus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-web-status-XXXXXX";
        m_folder = mkdtemp(pattern);
        std::string error;
        // host1 is fresh, host2 is never written and host3 is stale, which gives the page's three
        // host states. Each file is written with mode 0600.
        ASSERT_TRUE(PrivateFile::Write(m_folder + "/host1.txt", Sample().Text(), 0600, error)) << error;
        HostStatus stale = Sample();
        // Moving the write time back 60 s makes host3 "not answering". Keeping one room makes its
        // JSON list only the first room.
        stale.written -= 60;
        stale.rooms.resize(1);
        ASSERT_TRUE(PrivateFile::Write(m_folder + "/host3.txt", stale.Text(), 0600, error)) << error;
        std::ofstream(m_folder + "/reader.py") << cJsonReader;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::unique_ptr<QuorWebProcess> Start(const std::vector<std::string>& more = {})
    {
        // The status files are passed in host order 1 to 3, and the caller's extra arguments, such
        // as --listen, follow them.
        auto web = std::make_unique<QuorWebProcess>(QUORWEB_PATH, m_folder + "/accounts");
        web->AddArguments({"--status-file", m_folder + "/host1.txt", "--status-file", m_folder + "/host2.txt",
                           "--status-file", m_folder + "/host3.txt"});
        web->AddArguments(more);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
        // return void.
        EXPECT_TRUE(web->Start()) << web->Error();
        return web;
    }

    std::string m_folder;
};
} // namespace

TEST_F(QuorWebStatus, JsonAndHtmlForThisMachine)
{
    auto web = Start();
    std::string head, body;
    ASSERT_EQ(web->Get("/status.json", head, body), 200) << head << body;
    EXPECT_NE(head.find("Content-Type: application/json"), std::string::npos) << head;
    std::ofstream(m_folder + "/status.json") << body;
    std::vector<std::string> lines;
    std::string output = Python(m_folder + "/reader.py", m_folder + "/status.json");
    // Splits the output on newlines; text after the last newline is dropped.
    for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    // The six lines are host1's state and its two rooms, then host2's "no status", then host3's
    // state and its one room.
    ASSERT_EQ(lines.size(), 6u) << output;
    // Started 3725 s before the file was written; the uptime grows while the test runs.
    EXPECT_EQ(lines[0].rfind("running 127.0.0.1:16667 372", 0), 0u) << lines[0];
    EXPECT_EQ(lines[4].rfind("not answering 127.0.0.1:16667 372", 0), 0u) << lines[4];
    // The reader receives the Latin-1 0xE9 already turned into the UTF-8 pair C3 A9.
    const std::string first = "<script>alert('x')</script> & \"Co\" #quorclean Playing composition 2 7 "
                              "[('Amy', 12), ('Zo\xc3\xa9<b>', -3)]";
    EXPECT_EQ(lines[1], first);
    EXPECT_EQ(lines[2], "Adult Language #quoradult Wait for players waiting 0 0 []");
    EXPECT_EQ(lines[3], "no status - -");
    EXPECT_EQ(lines[5], first);
    EXPECT_EQ(body.find('<'), std::string::npos) << "no markup even in the JSON";

    ASSERT_EQ(web->Get("/status", head, body), 200) << head << body;
    EXPECT_NE(head.find("Content-Type: text/html; charset=utf-8"), std::string::npos) << head;
    EXPECT_NE(body.find("<td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Co&quot;</td>"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("Amy (12), Zo\xc3\xa9&lt;b&gt; (-3)"), std::string::npos) << body;
    EXPECT_EQ(body.find("<script>"), std::string::npos);
    EXPECT_NE(body.find("Host 2: no status"), std::string::npos) << body;
    EXPECT_NE(body.find("Host 3 on 127.0.0.1:16667: not answering"), std::string::npos) << body;
    EXPECT_NE(body.find("Up 1 h 2 min"), std::string::npos) << body;
    // A query string reaches the same page.
    EXPECT_EQ(web->Get("/status?x=1", head, body), 200);
}

TEST_F(QuorWebStatus, OtherMachinesOnlyWithListen)
{
    auto web = Start();
    // Without --listen, any address other than the host's own is refused.
    web->SetClientAddress("127.0.0.2");
    std::string head, body;
    // All three request forms, the plain page, the JSON and a doubled slash with a query, get 403.
    for (const char* target : {"/status", "/status.json", "//status?x"})
        EXPECT_EQ(web->Get(target, head, body), 403) << target << head << body;
    EXPECT_EQ(body.find("Amy"), std::string::npos);
    EXPECT_NE(web->Log().find("quorweb: GET /status.json 403"), std::string::npos) << web->Log();
    web->Stop();

    auto open = Start({"--listen", "127.0.0.2"});
    open->SetClientAddress("127.0.0.3");
    EXPECT_EQ(open->Get("/status.json", head, body), 200) << head << body;
    EXPECT_NE(body.find("\"Amy\""), std::string::npos) << body;
}

// Each name goes through the three conversions, and each is checked separately.
TEST(StatusPageText, NamesAreValidUtf8AndEscaped)
{
    struct Case
    {
        std::string text;
        std::string utf8;
        std::string json;
        std::string html;
    } cases[] = {
        {"Amy", "Amy", "\"Amy\"", "Amy"},
        {"Zo\xc3\xa9", "Zo\xc3\xa9", "\"Zo\xc3\xa9\"", "Zo\xc3\xa9"},
        // A byte that starts no valid sequence is Latin-1; so are overlongs and surrogates.
        {"Zo\xe9", "Zo\xc3\xa9", "\"Zo\xc3\xa9\"", "Zo\xc3\xa9"},
        {"\xc0\xaf", "\xc3\x80\xc2\xaf", "\"\xc3\x80\xc2\xaf\"", "\xc3\x80\xc2\xaf"},
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80", "\"\xc3\xad\xc2\xa0\xc2\x80\"",
         "\xc3\xad\xc2\xa0\xc2\x80"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\"", "\xf0\x9f\x98\x80"},
        {"a\"b\\c", "a\"b\\c", "\"a\\\"b\\\\c\"", "a&quot;b\\c"},
        {"<i>&'", "<i>&'", "\"\\u003ci\\u003e\\u0026'\"", "&lt;i&gt;&amp;&#39;"},
        {"\x01tab\t", "\x01tab\t", "\"\\u0001tab\\u0009\"", "tab"},
    };
    // In the overlong case, each byte is read as Latin-1: C0 becomes C3 80 and AF becomes C2 AF.
    // HTML drops control bytes, tab included, and keeps the backslash.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StatusPage::Utf8(c.text), c.utf8);
        EXPECT_EQ(StatusPage::JsonText(c.text), c.json);
        EXPECT_EQ(StatusPage::HtmlText(c.text), c.html);
    }
}

TEST(StatusPageText, HostStatusFilesReadBackAndRefuseWhatIsNotOne)
{
    HostStatus sample = Sample();
    // Text's output read back by Parse loses the tab and the newline, which joins the name into
    // "…tabline".
    sample.rooms[0].name += "\ttab\nline";
    HostStatus back;
    std::string error;
    ASSERT_TRUE(HostStatus::Parse(sample.Text(), back, error)) << error;
    ASSERT_EQ(back.rooms.size(), 2u);
    EXPECT_EQ(back.rooms[0].name, "<script>alert('x')</script> & \"Co\"tabline");
    // The raw 0xE9 byte survives the file unchanged; only StatusPage converts it.
    EXPECT_EQ(back.rooms[0].players[1].user, "Zo\xe9<b>");
    EXPECT_EQ(back.rooms[0].players[1].score, -3);
    EXPECT_EQ(back.started, sample.started);
    // Parse is expected to refuse all five of these: an empty text, a header with no host line, a
    // player line before any room, a room whose round is "x", and version 2.
    for (const std::string& bad : std::vector<std::string>{
             "", "quorumatic-status\t1\n", "quorumatic-status\t1\nhost\tx\t1\t2\t1\nplayer\tAmy\t1\n",
             "quorumatic-status\t1\nhost\tx\t1\t2\t1\nroom\ta\tb\tc\td\tx\t0\n",
             "quorumatic-status\t2\nhost\tx\t1\t2\t1\n"})
        EXPECT_FALSE(HostStatus::Parse(bad, back, error)) << bad;
}
