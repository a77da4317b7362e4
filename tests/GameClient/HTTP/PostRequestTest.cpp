// POSTs into the owner's buffer: the answer, an answer over capacity, retries refilling the buffer, and
// passwords kept out of the trace.
#include "HttpClientFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xExcept.h"

// Gives the POST cases their own suite name while reusing HttpClientFixture's loopback servers,
// notification recorder and loop driver unchanged.
class PostRequest : public HttpClientFixture
{
};

TEST_F(PostRequest, AnswerFillsTheBufferAndPasswordsStayOutOfTheTrace)
{
    HttpPeer peer;
    Client();
    AddPeer(peer);
    // The first canned reply is a 500, so the client has to try again, and the second reply
    // carries the real answer; this is why the test expects two Started notices and looks for the
    // password in the second recorded request.
    peer.Add("HTTP/1.0 500 Busy\r\n\r\n");
    peer.Add(HttpPeer::Ok("Result=OK\r\nSerial=42\r\n"));
    // Capture begins before Post, so every trace line the request writes, its body included, is
    // searched for the password.
    TraceCapture trace;
    char buffer[64];
    xSockQRequest id =
        m_client->Post("cgi/logon", nullptr, "User=ann&Password=s3cret", buffer, sizeof buffer);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(RunToFinal(&peer, id));
    ASSERT_EQ(Final(id)->type, eHTTPNotifyDone);
    EXPECT_EQ(Final(id)->text, "Result=OK\r\nSerial=42\r\n");
    EXPECT_EQ(Count(eHTTPNotifyStarted), 2);
    EXPECT_EQ(Count(eHTTPNotifyError), 0);
    EXPECT_NE(peer.Requests()[1].find("Password=s3cret"), std::string::npos);
    EXPECT_FALSE(trace.Contains("s3cret"));
}

TEST_F(PostRequest, AnswerOverCapacityIsOneErrorAndNoDone)
{
    HttpPeer peer;
    Client();
    AddPeer(peer);
    // A 100-byte body meets a 50-byte buffer, so the request has to end in an error and not in a
    // truncated Done.
    peer.Add(HttpPeer::Ok(std::string(100, 'r')));
    char buffer[50];
    xSockQRequest id = m_client->Post("cgi/x", nullptr, "a=1", buffer, sizeof buffer);
    ASSERT_TRUE(RunToFinal(&peer, id));
    // This adds 100 ms of stepping after the final notice with a condition that is never true, so
    // a late Done or a second Error still has a chance to appear before the counts are read.
    Run(
        &peer, [] { return false; }, 0, 100);
    EXPECT_EQ(Count(eHTTPNotifyError), 1);
    EXPECT_EQ(Count(eHTTPNotifyDone), 0);
    EXPECT_EQ(m_client->GetRequestCount(), 0u);
}

TEST_F(PostRequest, CommandTooLongIsAFailureNotification)
{
    Client();
    HttpPeer peer;
    AddPeer(peer);
    char buffer[10];
    // The 300-character command is refused inside the call itself: Post returns 0 and the one
    // notice is already recorded before any loop step, with no request type and id 0.
    EXPECT_EQ(m_client->Post(std::string(300, 'c').c_str(), nullptr, "a=1", buffer, sizeof buffer), 0u);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].type, eHTTPNotifyFailure);
    EXPECT_EQ(m_notices[0].requestType, eHTTPRequestNone);
    EXPECT_EQ(m_notices[0].id, 0u);
}

TEST_F(PostRequest, InitWithoutTheEngineRaisesTwentySeven)
{
    TraceCapture trace;
    // With the socket engine torn down, Init's queue creation fails and xProtected hands back the
    // raised code; the closing xSockQStartup restarts the engine before the fixture's TearDown
    // runs.
    xSockQCleanup();
    HTTPClient client(&m_root);
    EXPECT_EQ(xProtected([&] { client.Init("QRM/1.0"); }), HTTPClient::cNoQueueCode);
    EXPECT_TRUE(trace.Contains(
        "ERROR: HTTPClient could not create an xSockQ server queue.  Have you called xSockQStartup()?"));
    xSockQStartup(16, nullptr, 60000, 0);
}
