// The HTTP engine over TLS against a real loopback TLS server: a body arrives byte-identical and a form
// goes out whole; a server presenting another key gets no request.
#include "SockQFixture.h"
#include "TlsPeer.h"
#include "TraceCapture.h"
#include <string>

namespace
{
std::string sTrusted;

int16_t TrustOnly(const char*, const char* pin) { return sTrusted == pin ? 0 : eXSockTlsKeyRefused; }

std::string Answer(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string PatternBody(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>((i * 7919u) >> 3);
    return body;
}
} // namespace

using TlsService = SockQFixture;

TEST_F(TlsService, AGetAndAPostGoThroughTls)
{
    std::string body = PatternBody(4 << 20);
    TlsPeer peer(Answer(body));
    sTrusted = peer.Pin();
    Start();
    std::string url = "127.0.0.1:" + std::to_string(peer.Port());
    ASSERT_NE(xSockQServiceAddTls(m_queue, url.c_str(), cUserAgent, &TrustOnly), 0u);
    xSockQRequest r = Post("cgi/validate", "user=me&password=secret");
    ASSERT_TRUE(RunToEnd(r, nullptr));
    ASSERT_EQ(m_rec.Last(r)->type, eSockQNotifyDone);
    EXPECT_TRUE(m_rec.data[r] == body) << "the body differs";
    std::string request = peer.Received();
    EXPECT_EQ(request.rfind("POST /cgi/validate HTTP/1.0\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\n\r\nuser=me&password=secret"), std::string::npos) << request;
}

TEST_F(TlsService, AnotherKeyGetsNoRequestAndIsNotAskedAgain)
{
    TlsPeer peer(Answer("hello"));
    sTrusted = "sha256/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    TraceCapture trace;
    Start();
    std::string url = "127.0.0.1:" + std::to_string(peer.Port());
    ASSERT_NE(xSockQServiceAddTls(m_queue, url.c_str(), cUserAgent, &TrustOnly), 0u);
    xSockQRequest r = Post("cgi/validate", "user=me&password=secret");
    ASSERT_TRUE(RunToEnd(r, nullptr));
    // The server is not asked again: the request ends with the service error.
    EXPECT_EQ(m_rec.Last(r)->type, eSockQNotifyError);
    EXPECT_EQ(m_rec.Last(r)->status.state, eSockQServiceErr);
    EXPECT_TRUE(trace.Contains("error=30021"));
    SockQRun run{nullptr, &m_clock, 0, 3000};
    EXPECT_TRUE(RunSockQ(run, [&] { return peer.HandshakeDone(); }));
    EXPECT_EQ(peer.Received(), "");
}
