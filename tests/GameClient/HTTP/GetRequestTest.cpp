// GETs into files: plain and compressed bodies from a real server and from the scripted peer, damaged and
// cut streams, surplus bytes, cancel, failing writes, time-outs, the size cap and the event form.
#include "AllocationCounter.h"
#include "HttpClientFixture.h"
#include "PythonHttpServer.h"
#include "QuorWebProcess.h"
#include "TraceCapture.h"
#include "XPlat/X/xUnzip.h"
#include "ZipContainer.h"
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace
{
// Binary mode writes the dispatch text's "\r\n" byte for byte; an existing file of the same name
// is replaced.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}
} // namespace

class GetRequest : public HttpClientFixture
{
};

TEST_F(GetRequest, RealServerServesPlainAndCompressedFilesAndMissingOnesFail)
{
    std::string served = m_folder + "/served";
    std::filesystem::create_directories(served + "/files");
    std::string text = "[Dispatch]\r\nServer=content.quor.test\r\n";
    // Every seventh byte gets a letter cycling through 23 letters: index 0 gets 'a', index 7 gets
    // 'h', index 161 (161 % 23 = 0) gets 'a' again.
    std::string packed(200000, 'x');
    for (size_t i = 0; i < packed.size(); i += 7)
        packed[i] = static_cast<char>('a' + i % 23);
    WriteFile(served + "/files/dispatch.ini", text);
    WriteFile(served + "/files/packed.srf", MakeZipContainer(packed));
    PythonHttpServer server(served);
    ASSERT_TRUE(server.Start()) << server.Error();
    Client().AddContentService("127.0.0.1", server.Port());
    struct Case
    {
        const char* command;
        std::string expected;
    };
    // The third case asks for the same file with a leading "/", so both spellings of the command
    // must reach it.
    const Case cases[] = {
        {"files/dispatch.ini", text}, {"files/packed.srf", packed}, {"/files/dispatch.ini", text}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        xSockQRequest id = Get("out.bin", c.command);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(RunToFinal(nullptr, id));
        ASSERT_EQ(Final(id)->type, eHTTPNotifyDone);
        EXPECT_EQ(Final(id)->text, Path("out.bin"));
        // For a finished GET, b is 260, the same length the event form gives its path parameter.
        EXPECT_EQ(Final(id)->b, 260);
        EXPECT_EQ(FileText("out.bin"), c.expected);
        // Removed so the next case starts with no out.bin.
        std::filesystem::remove(Path("out.bin"));
    }
    // Cleared so the counts below cover only the request for the missing file.
    m_notices.clear();
    xSockQRequest missing = Get("missing.bin", "files/missing.ini");
    ASSERT_TRUE(RunToFinal(nullptr, missing));
    EXPECT_EQ(Final(missing)->type, eHTTPNotifyError);
    // Five started notices end in one error, so the failing request is tried five times before it
    // reports.
    EXPECT_EQ(Count(eHTTPNotifyStarted), 5);
    EXPECT_EQ(Count(eHTTPNotifyError), 1);
    EXPECT_FALSE(FileExists("missing.bin"));
    // After the error no request is left inside the client.
    EXPECT_EQ(m_client->GetRequestCount(), 0u);
}

TEST_F(GetRequest, QuorwebTakesTheClientsTargetsOverOneKeptConnectionAndPackedFilesUnpackExactly)
{
    // The local run's layout: the site with its dispatch file and packed content, the ads in a mount.
    std::string site = m_folder + "/site", ads = m_folder + "/ads";
    std::filesystem::create_directories(site + "/quorumatic/dispatch/client");
    std::filesystem::create_directories(site + "/quorumatic/content/1.1.0/Srf");
    std::filesystem::create_directories(ads);
    std::string dispatch = "[Dispatch File]\nShow ID=QRM\n";
    std::string sponsor = "sponsor ad bytes";
    std::string content(300000, 'q');
    for (size_t i = 0; i < content.size(); i += 5)
        content[i] = static_cast<char>('a' + i % 19);
    WriteFile(site + "/quorumatic/dispatch/client/Dispatch.ini", dispatch);
    WriteFile(ads + "/Sponsor1.srf", sponsor);
    WriteFile(site + "/quorumatic/content/1.1.0/Srf/ChatBox.srf", MakeZipContainer(content));
    QuorWebProcess web(QUORWEB_PATH, m_folder + "/accounts");
    // The mount lets quorweb serve the "quorumatic/ads" paths from the separate ads folder.
    web.AddArguments({"--site", site, "--mount", "quorumatic/ads=" + ads});
    ASSERT_TRUE(web.Start()) << web.Error();
    // Capture starts before the content service is added, so the socket creation line is recorded.
    TraceCapture trace;
    Client().AddContentService("127.0.0.1", web.Port());
    struct Case
    {
        const char* command; // the engine puts "/" before it
        std::string expected;
    };
    // The commands mix a leading "/" with backslash separators, and each must still reach its
    // file.
    const Case cases[] = {
        {"/quorumatic/dispatch/client/Dispatch.ini", dispatch},
        {"quorumatic/ads\\Sponsor1.srf", sponsor},
        {"quorumatic/content/1.1.0/Srf\\ChatBox.srf", content},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        xSockQRequest id = Get("out.bin", c.command);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(RunToFinal(nullptr, id));
        ASSERT_EQ(Final(id)->type, eHTTPNotifyDone);
        EXPECT_EQ(FileText("out.bin"), c.expected);
        std::filesystem::remove(Path("out.bin"));
    }
    // HTTP/1.0 with Keep-Alive: quorweb keeps the connection, so the engine made one socket for all three.
    size_t sockets = 0;
    // Each trace line equal to the socket creation text counts once.
    for (const std::string& line : trace.Texts())
        sockets += line == "xSockQ: Create socket.";
    EXPECT_EQ(sockets, 1u);
    web.Stop();
}

TEST_F(GetRequest, CompressedMegabyteInPiecesUnpacksExactly)
{
    HttpPeer peer;
    Client();
    AddPeer(peer);
    // A mebibyte of zeros with every 4093rd byte set to i % 251; for example index 4093 gets 77.
    std::string content = Zeros(1 << 20);
    for (size_t i = 0; i < content.size(); i += 4093)
        content[i] = static_cast<char>(i % 251);
    peer.Add(HttpAnswer{HttpPeer::Ok(MakeZipContainer(content)), 16384});
    xSockQRequest id = Get("big.bin", "big");
    ASSERT_TRUE(RunToFinal(&peer, id));
    ASSERT_EQ(Final(id)->type, eHTTPNotifyDone);
    // EXPECT_TRUE on the comparison keeps a failure from printing both megabyte strings.
    EXPECT_TRUE(FileText("big.bin") == content);
}

TEST_F(GetRequest, DamagedCompressedStreamsEndWithErrorAloneAndNoFile)
{
    // Varied content: a damaged stream of zeros can still unpack to the very same zeros.
    std::string content;
    // Numbers i * 7919 % 100003 follow each other, separated by commas except every ninth one,
    // which ends a line: "0\n7919,15838,..." until the text reaches a mebibyte.
    for (long long i = 0; content.size() < (1 << 20); ++i)
        content += std::to_string(i * 7919 % 100003) + (i % 9 ? "," : "\n");
    std::string good = MakeZipContainer(content);
    std::string flipped = good;
    // Toggles one bit of the middle byte of the container.
    flipped[good.size() / 2] ^= 0x40;
    // The container's stored checksum differs from the true sum of the content by its lowest bit.
    std::string wrongSum = MakeZipContainer(content, Adler32Of(content) ^ 1);
    struct Case
    {
        const char* name;
        std::string answer;
    };
    // "cut short" declares a Content-Length 20 bytes below the container's size and sends exactly
    // that many, so the HTTP answer is complete but the compressed stream lacks its last 20 bytes.
    const Case cases[] = {
        {"cut short", "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(good.size() - 20) + "\r\n\r\n" +
                          good.substr(0, good.size() - 20)},
        {"flipped byte", HttpPeer::Ok(flipped)},
        {"wrong checksum", HttpPeer::Ok(wrongSum)},
    };
    HttpPeer peer;
    Client();
    AddPeer(peer);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Per case, so Count sees only this attempt's notices.
        m_notices.clear();
        TraceCapture trace;
        peer.Add(HttpAnswer{c.answer, 16384});
        xSockQRequest id = Get("z.bin", "z");
        ASSERT_TRUE(RunToFinal(&peer, id));
        EXPECT_EQ(Final(id)->type, eHTTPNotifyError);
        EXPECT_EQ(Count(eHTTPNotifyDone), 0);
        EXPECT_EQ(Count(eHTTPNotifyError), 1);
        EXPECT_FALSE(FileExists("z.bin"));
        // Nothing of the failed request reaches the owner later.
        size_t notices = m_notices.size();
        // The done check never holds, so this runs until the 100 ms watchdog ends it (or a loop
        // step returns a code); its result is ignored on purpose.
        Run(
            &peer, [] { return false; }, 0, 100);
        EXPECT_EQ(m_notices.size(), notices);
    }
}

TEST_F(GetRequest, ContainerMagicSplitOverPiecesIsStillRecognised)
{
    std::string content = "unpacked content\n";
    HttpPeer peer;
    Client();
    AddPeer(peer);
    std::string answer = HttpPeer::Ok(MakeZipContainer(content));
    // Offset of the first body byte, just past the blank line that ends the headers.
    size_t headers = answer.find("\r\n\r\n") + 4;
    for (size_t first : {size_t(1), size_t(2), size_t(3)})
    {
        SCOPED_TRACE(first);
        // headers + first lies 1, 2 or 3 bytes into the body, inside the container's opening
        // bytes.
        peer.Add(HttpAnswer{answer, 0, std::string::npos, false, headers + first, 50});
        xSockQRequest id = Get("zi.bin", "zi");
        ASSERT_TRUE(RunToFinal(&peer, id));
        ASSERT_EQ(Final(id)->type, eHTTPNotifyDone);
        EXPECT_EQ(FileText("zi.bin"), content);
    }
    // Bodies shorter than the magic are stored as they are.
    peer.Add(HttpPeer::Ok("ZI"));
    xSockQRequest id = Get("short.bin", "short");
    ASSERT_TRUE(RunToFinal(&peer, id));
    EXPECT_EQ(FileText("short.bin"), "ZI");
}

TEST_F(GetRequest, SurplusBeyondContentLengthIsNotWritten)
{
    HttpPeer peer;
    Client();
    AddPeer(peer);
    // The body carries 15 bytes but declares 10; the five extra bytes must not reach the file.
    peer.Add("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789abcde");
    xSockQRequest id = Get("ten.bin", "ten");
    ASSERT_TRUE(RunToFinal(&peer, id));
    ASSERT_EQ(Final(id)->type, eHTTPNotifyDone);
    EXPECT_EQ(FileText("ten.bin"), "0123456789");
}

TEST_F(GetRequest, CancelDeletesThePartialFileSilently)
{
    HttpPeer peer;
    Client();
    AddPeer(peer);
    std::string answer = HttpPeer::Ok(std::string(1000, 'c'));
    // answer.size() - 500 lies inside the 1000-byte body, so the first data notice arrives while
    // the download is still open.
    peer.Add(HttpAnswer{answer, 0, std::string::npos, false, answer.size() - 500, 60000});
    xSockQRequest id = Get("part.bin", "part");
    ASSERT_TRUE(Run(&peer, [&] { return Count(eHTTPNotifyData) > 0; }));
    EXPECT_TRUE(FileExists("part.bin"));
    // Cancel removes the partial file at once, before any further loop step.
    m_client->Cancel(id);
    EXPECT_FALSE(FileExists("part.bin"));
    Run(
        &peer, [] { return false; }, 0, 100);
    // Even after another 100 ms of steps, a cancelled request gets no final notice.
    EXPECT_EQ(Final(id), nullptr);
    EXPECT_EQ(m_client->GetRequestCount(), 0u);
}

TEST_F(GetRequest, FailingWriteIsCaughtAndLeavesNoFile)
{
    HttpPeer peer;
    Client();
    AddPeer(peer);
    peer.Add(HttpPeer::Ok(std::string(64 * 1024, 'w')));
    TraceCapture trace;
    // The file size limit is lowered to 1000 bytes and SIGXFSZ ignored, so the write past it fails
    // with an error instead of ending the process.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    xSockQRequest id = Get("full.bin", "full");
    bool ran = RunToFinal(&peer, id);
    // Limit and handler are restored before any ASSERT, because a failed ASSERT returns from the
    // test and would leave them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(ran);
    EXPECT_EQ(Final(id)->type, eHTTPNotifyError);
    EXPECT_TRUE(
        trace.Contains("ERROR: HTTPClient::GetRequestEventHandler() caught an exception during a callback."));
    EXPECT_FALSE(FileExists("full.bin"));
}

TEST_F(GetRequest, SilenceForSixtySecondsTimesOut)
{
    HttpPeer peer;
    Client();
    AddPeer(peer);
    xSockQRequest id = Get("slow.bin", "slow");
    ASSERT_TRUE(Run(&peer, [&] { return Count(eHTTPNotifyStarted) == 1; }));
    // One millisecond short of 60 seconds of silence: nothing may end yet.
    m_clock.Advance(59999);
    Run(
        &peer, [] { return false; }, 0, 50);
    EXPECT_EQ(Final(id), nullptr);
    uint32_t due = 0;
    // A due time must already be scheduled for the pending time-out.
    EXPECT_TRUE(m_root.GetNextDueTimeInTree(due));
    // The last millisecond makes the time-out due in the tree.
    m_clock.Advance(1);
    EXPECT_TRUE(m_root.HasPendingWorkInTree(m_clock.Now()));
    ASSERT_TRUE(RunToFinal(&peer, id));
    EXPECT_EQ(Final(id)->type, eHTTPNotifyTimeout);
    // The time-out notice carries 60000 in a.
    EXPECT_EQ(Final(id)->a, 60000);
    EXPECT_EQ(m_client->GetRequestCount(), 0u);
    EXPECT_FALSE(FileExists("slow.bin"));
}

TEST_F(GetRequest, DownloadOverTheCapFailsBeforeAFileIsMade)
{
    HttpPeer peer;
    Client();
    AddPeer(peer);
    // The declared length of 300000000 bytes is over the cap, so the request fails from the
    // headers alone.
    peer.Add("HTTP/1.0 200 OK\r\nContent-Length: 300000000\r\n\r\nstart of a huge body");
    xSockQRequest id = Get("huge.bin", "huge");
    ASSERT_TRUE(RunToFinal(&peer, id));
    EXPECT_EQ(Final(id)->type, eHTTPNotifyError);
    EXPECT_FALSE(FileExists("huge.bin"));
}

TEST_F(GetRequest, FifthConcurrentCompressedDownloadFailsWithAReport)
{
    // Four streams are held open, so the client's own open finds none free.
    int16_t held[4];
    for (int16_t& h : held)
        h = xUnzipOpen();
    HttpPeer peer;
    Client();
    AddPeer(peer);
    TraceCapture trace;
    peer.Add(HttpPeer::Ok(MakeZipContainer("content")));
    xSockQRequest id = Get("fifth.bin", "fifth");
    ASSERT_TRUE(RunToFinal(&peer, id));
    // The held streams go back before the checks, so the next test starts with all of them free.
    for (int16_t h : held)
        xUnzipClose(h, true);
    EXPECT_EQ(Final(id)->type, eHTTPNotifyError);
    EXPECT_TRUE(trace.Contains("no free decompression stream"));
    EXPECT_FALSE(FileExists("fifth.bin"));
}

TEST_F(GetRequest, WithoutAProcedureTheParentGetsEvents)
{
    // Records only HTTPClient events and reports each event as handled.
    struct Parent : public EventHandler
    {
        using EventHandler::EventHandler;
        int16_t Handle(Event& e) override
        {
            if (e.GetType() == ET_HTTPClient)
                events.push_back(e);
            return 1;
        }
        std::vector<Event> events;
    };
    Parent parent(&m_root);
    // No notify procedure is set and no startup event is sent, unlike Client(); finished requests
    // reach the parent as events.
    m_client = new HTTPClient(&parent);
    m_client->Init("QRM/1.0");
    HttpPeer peer;
    AddPeer(peer);
    peer.Add(HttpPeer::Ok("evented"));
    xSockQRequest id = Get("ev.bin", "ev");
    // Waits until any recorded event has eHTTPNotifyDone as parameter 0.
    ASSERT_TRUE(Run(&peer, [&] {
        for (Event& e : parent.events)
        {
            int16_t type = -1;
            e.GetParam(0, type);
            if (type == eHTTPNotifyDone)
                return true;
        }
        return false;
    }));
    // The loop stopped at the done event, so it is the last one recorded.
    Event& done = parent.events.back();
    int16_t requestType = -1;
    done.GetParam(1, requestType);
    EXPECT_EQ(requestType, eHTTPRequestGet);
    EXPECT_EQ(done.GetParamType(2), ePTUInt);
    EXPECT_EQ(done.GetParamType(3), ePTData);
    EXPECT_EQ(done.GetParamLength(3), 260);
    char path[260];
    // Parameter 3 is a fixed 260-byte buffer holding the local path.
    done.GetParam(3, static_cast<void*>(path), 260);
    EXPECT_EQ(std::string(path), Path("ev.bin"));
    EXPECT_EQ(done.GetParamType(4), ePTNone);
    EXPECT_EQ(FileText("ev.bin"), "evented");
    (void)id;
    // A failure before any request: only the type.
    m_client->Cancel(12345);
    LoopStep(m_root, 0);
    int16_t type = -1;
    parent.events.back().GetParam(0, type);
    EXPECT_EQ(type, eHTTPNotifyFailure);
    EXPECT_EQ(parent.events.back().GetParamType(1), ePTNone);
    // Deleted while the local parent still exists; nulling it leaves TearDown's delete with
    // nothing to do.
    delete m_client;
    m_client = nullptr;
}

namespace
{
// Counters live at file scope because the procedure is a plain function pointer; sFinals counts
// every type from eHTTPNotifyDone upward.
int sPieces = 0;
int sFinals = 0;
void CountingProc(int16_t type, int16_t, xSockQRequest, void*, intptr_t, intptr_t)
{
    sPieces += type == eHTTPNotifyData;
    sFinals += type >= eHTTPNotifyDone;
}
} // namespace

TEST_F(GetRequest, PiecesOfARunningDownloadAllocateNothing)
{
    HttpPeer peer;
    // The counting procedure is set after Client() has set its own, so m_notices stays empty here.
    Client().SetNotifyProc(&CountingProc, nullptr);
    AddPeer(peer);
    sPieces = sFinals = 0;
    // 2 << 20 is two mebibytes of body.
    std::string body(2 << 20, 'p');
    peer.Add(HttpAnswer{HttpPeer::Ok(body), 16384});
    xSockQRequest id = Get("run.bin", "run");
    ASSERT_NE(id, 0u);
    // Waits for two pieces first, so the allocations made while the download starts are outside
    // the count.
    ASSERT_TRUE(Run(&peer, [] { return sPieces >= 2; }));
    long allocations = 0;
    int pieces = 0;
    {
        AllocationCounter counter;
        int first = sPieces;
        // The peer is stepped outside the count: only the client's side of each piece is measured.
        long end = 0;
        // Steps until 40 new pieces arrive or 2000 steps pass, whichever comes first.
        for (int i = 0; i < 2000 && sPieces < first + 40; ++i)
        {
            long before = counter.Count();
            (void)before;
            LoopStep(m_root, 1);
            // Taken right after the client's step, before the paused peer step, so end counts only
            // the client's allocations.
            end = counter.Count();
            {
                AllocationCounterPause pause;
                peer.Step();
            }
        }
        allocations = end;
        pieces = sPieces - first;
    }
    EXPECT_GE(pieces, 40);
    EXPECT_EQ(allocations, 0);
    ASSERT_TRUE(Run(&peer, [] { return sFinals > 0; }));
    EXPECT_EQ(std::filesystem::file_size(Path("run.bin")), body.size());
}

TEST_F(GetRequest, AnswersCutShortAreRetriedWithAFreshFileAndEndInOneError)
{
    HttpPeer peer;
    Client();
    AddPeer(peer);
    std::string answer = HttpPeer::Ok(std::string(100, 'b'));
    size_t headers = answer.find("\r\n\r\n") + 4;
    // One cut falls three bytes before the end of the headers, the other 40 bytes into the
    // 100-byte body.
    for (size_t cut : {headers - 3, headers + 40})
    {
        SCOPED_TRACE(cut);
        // Five answers are queued, one for each attempt.
        for (int i = 0; i < 5; ++i)
            peer.Add(HttpAnswer{answer, 0, cut});
        m_notices.clear();
        xSockQRequest id = Get("cut.bin", "cut");
        // Inside the body the attempt fails only after the grace, which the fake clock brings.
        ASSERT_TRUE(RunToFinal(&peer, id, cut > headers ? 500 : 0));
        EXPECT_EQ(Count(eHTTPNotifyStarted), 5);
        EXPECT_EQ(Count(eHTTPNotifyError), 1);
        EXPECT_EQ(Count(eHTTPNotifyDone), 0);
        EXPECT_FALSE(FileExists("cut.bin"));
    }
}
