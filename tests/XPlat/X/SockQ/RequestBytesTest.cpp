// The exact request text the engine sends, directly and through a proxy, and the refusal of texts too long
// for the request.
#include "SockQFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"

namespace
{
// One request form: whether it goes through a proxy, GET or POST, and the exact bytes the peer
// must receive.
struct RequestCase
{
    const char* name;
    bool proxy;
    bool post;
    const char* expected; // %P stands for the peer's port
};

std::string Expand(std::string text, uint16_t port)
{
    for (size_t at; (at = text.find("%P")) != std::string::npos;)
        text.replace(at, 2, std::to_string(port));
    return text;
}
} // namespace

class RequestBytes : public SockQFixture
{
};

TEST_F(RequestBytes, GetAndPostDirectAndThroughTheProxyAreSentWordForWord)
{
    const RequestCase cases[] = {
        {"direct GET", false, false,
         "GET /files/dispatch.ini HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: QRM/1.0\r\nHost: "
         "127.0.0.1\r\nAccept: */*\r\n\r\n"},
        {"direct POST", false, true,
         "POST /files/dispatch.ini HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: QRM/1.0\r\nHost: "
         "127.0.0.1\r\nAccept: text/plain\r\nContent-length: 7\r\n\r\na=1&b=2"},
        {"proxy GET", true, false,
         "GET http://content.quor.test:80/files/dispatch.ini HTTP/1.0\r\nConnection: "
         "Keep-Alive\r\nUser-Agent: "
         "QRM/1.0\r\nHost: content.quor.test\r\nAccept: text/plain\r\nCacheControl: max-age=0\r\n\r\n"},
        {"proxy POST", true, true,
         "POST http://content.quor.test:80/files/dispatch.ini HTTP/1.0\r\nConnection: "
         "Keep-Alive\r\nUser-Agent: "
         "QRM/1.0\r\nHost: content.quor.test\r\nAccept: text/plain\r\nContent-length: 7\r\nCacheControl: "
         "max-age=0\r\n\r\na=1&b=2"},
    };
    for (const RequestCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpPeer peer;
        // The peer serves either as the service itself or as the proxy, so it receives the request
        // in both forms.
        std::string proxy = "127.0.0.1:" + std::to_string(peer.Port());
        Start(c.proxy ? proxy.c_str() : nullptr);
        // Through the proxy the service's own name is never looked up: the proxy's address is used.
        std::string url = c.proxy ? "content.quor.test:8000/files" : proxy + "/files";
        ASSERT_NE(xSockQServiceAdd(m_queue, url.c_str(), cUserAgent), 0u);
        peer.Add(HttpPeer::Ok("fine"));
        xSockQRequest r = c.post ? Post("dispatch.ini", "a=1&b=2") : Get("dispatch.ini");
        // Accepted requests are expected to get handles of 0x10000 or above.
        ASSERT_GE(r, 0x10000u);
        ASSERT_TRUE(RunToEnd(r, &peer));
        ASSERT_EQ(peer.Requests().size(), 1u);
        EXPECT_EQ(peer.Requests()[0], Expand(c.expected, peer.Port()));
        EXPECT_EQ(m_rec.Last(r)->type, eSockQNotifyDone);
        EXPECT_EQ(m_rec.data[r], "fine");
        // Each case tears the fixture down and clears the started flag and the recorder, so the
        // next Start builds a fresh queue.
        TearDown();
        m_started = false;
        m_rec = Recorder{};
    }
}

TEST_F(RequestBytes, ServiceWithoutPathAndCustomHeaderUseTheirOwnForms)
{
    HttpPeer peer;
    Start();
    AddPeer(peer);
    peer.Add(HttpPeer::Ok(""));
    // The caller's header replaces the engine's own, starting at the version; with no service path
    // the target is just a slash and the name.
    const char* header = "HTTP/1.0\r\nX-Test: 1\r\n\r\n";
    xSockQRequest r = xSockQHTTPGet(m_queue, "a/b.txt", header, nullptr, &Recorder::Proc, &m_rec);
    ASSERT_TRUE(RunToEnd(r, &peer));
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0], "GET /a/b.txt HTTP/1.0\r\nX-Test: 1\r\n\r\n");
    // Content-Length 0 completes at once with no data.
    EXPECT_EQ(m_rec.Count(r, eSockQNotifyData), 0);
    EXPECT_EQ(m_rec.Last(r)->type, eSockQNotifyDone);
}

TEST_F(RequestBytes, LongHostPathOrCommandIsRefusedInsteadOfCut)
{
    Start();
    // Each refusal must raise an assertion report; four refusals give at least four.
    long reports = xAssertFailureCount();
    std::string longHost(300, 'h');
    // Hosts and paths of 300 characters are refused rather than cut.
    EXPECT_EQ(xSockQServiceAdd(m_queue, (longHost + ":80").c_str(), cUserAgent), 0u);
    std::string longPath = "127.0.0.1:80/" + std::string(300, 'p');
    EXPECT_EQ(xSockQServiceAdd(m_queue, longPath.c_str(), cUserAgent), 0u);
    EXPECT_EQ(Get(std::string(300, 'c')), 0u);
    // Commands of 256 characters or more are refused, while 255 is accepted below.
    EXPECT_EQ(Get(std::string(256, 'c')), 0u);
    EXPECT_GE(xAssertFailureCount() - reports, 4);
    // Just within the limits works.
    EXPECT_NE(xSockQServiceAdd(m_queue, (std::string(99, 'h') + ":80/" + std::string(252, 'p')).c_str(),
                               cUserAgent),
              0u);
    xSockQRequest r = Get(std::string(255, 'c'));
    EXPECT_NE(r, 0u);
    // Never run, so it is released here by hand.
    xSockQRelease(r);
}

TEST_F(RequestBytes, FormPasswordsAreMaskedInTheTraceButSentAsTheyAre)
{
    HttpPeer peer;
    Start();
    AddPeer(peer, "cgi");
    peer.Add(HttpPeer::Ok("ok"));
    TraceCapture trace;
    // Password and PasswordOriginal values must appear as stars in the trace but reach the peer
    // unchanged, escapes included.
    xSockQRequest r = Post("logon", "User=ann&Password=hunter2&PasswordOriginal=old%26pw&Remember=1");
    ASSERT_TRUE(RunToEnd(r, &peer));
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_NE(peer.Requests()[0].find("Password=hunter2&PasswordOriginal=old%26pw&"), std::string::npos);
    EXPECT_TRUE(trace.Contains("xSockSend()"));
    EXPECT_TRUE(trace.Contains("User=ann&Password=********&PasswordOriginal=********&Remember=1"));
    EXPECT_FALSE(trace.Contains("hunter2"));
    EXPECT_FALSE(trace.Contains("old%26pw"));
}

TEST_F(RequestBytes, ControlBytesSpacesAndNonAsciiNeverReachTheServer)
{
    struct Case
    {
        const char* name;
        bool proxy;
        std::string url; // %P stands for the peer's port
        std::string target;
    };
    // CR, LF, space, tab or non-ASCII bytes in the target, the service path or the host must each
    // be refused.
    const Case cases[] = {
        {"CR LF in the target", false, "127.0.0.1:%P/files", "Update\r\nX-Injected: yes"},
        {"CR in the target", false, "127.0.0.1:%P/files", "Update\rX-Injected: yes"},
        {"LF in the target", false, "127.0.0.1:%P/files", "Update\nX-Injected: yes"},
        {"space in the target", false, "127.0.0.1:%P/files", "Update X-Injected: yes"},
        {"tab in the target", false, "127.0.0.1:%P/files", "Update\tX-Injected: yes"},
        {"non-ASCII in the target", false, "127.0.0.1:%P/files", "Update\xC3\xA9X-Injected"},
        {"CR LF in the service path", false, "127.0.0.1:%P/files\r\nX-Injected: yes", "Update"},
        {"space in the service path", false, "127.0.0.1:%P/files X-Injected", "Update"},
        {"CR LF in the host, through the proxy", true, "content.quor.test\r\nX-Injected: yes/files",
         "Update"},
        {"space in the host, through the proxy", true, "content.quor.test X-Injected/files", "Update"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpPeer peer;
        std::string proxy = "127.0.0.1:" + std::to_string(peer.Port());
        Start(c.proxy ? proxy.c_str() : nullptr);
        TraceCapture trace;
        xSockQService service = xSockQServiceAdd(m_queue, Expand(c.url, peer.Port()).c_str(), cUserAgent);
        // A refusal may come from adding the service or from the request; a refused service means
        // no request is tried.
        xSockQRequest r = service ? Get(c.target) : 0;
        // A request that was wrongly accepted is still run, so the check below sees what actually
        // arrived.
        if (r)
        {
            peer.Add(HttpPeer::Ok("fine"));
            RunToEnd(r, &peer);
        }
        EXPECT_EQ(r, 0u) << "the request should have been refused";
        for (const std::string& arrived : peer.Requests())
            EXPECT_EQ(arrived.find("X-Injected"), std::string::npos) << arrived;
        EXPECT_TRUE(trace.Contains("ERROR: xSockQ refused a"));
        TearDown();
        m_started = false;
        m_rec = Recorder{};
    }
}
