// Responses as they really arrive: line-end styles, pieces, answers cut short, surplus bytes, oversized
// headers, and a request body larger than the socket takes at once.
#include "SockQFixture.h"

class Response : public SockQFixture
{
};

TEST_F(Response, EveryLineEndStyleAndHeaderSpellingParses)
{
    struct Case
    {
        const char* name;
        std::string answer;
    };
    // 572 bytes, making about 600 bytes of headers in all.
    std::string bigHeader = "X-Filler: " + std::string(560, 'f') + "\r\n";
    // CRLF, LF alone, CR alone, LF CR pairs, lower-case names with HTTP/1.1, and a missing space
    // after the colon among other headers must all give the same body.
    const Case cases[] = {
        {"crlf", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
        {"lf", "HTTP/1.0 200 OK\nContent-Length: 5\n\nhello"},
        {"cr", "HTTP/1.0 200 OK\rContent-Length: 5\r\rhello"},
        {"lfcr", "HTTP/1.0 200 OK\n\rContent-Length: 5\n\r\n\rhello"},
        {"lower case", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello"},
        {"no space", "HTTP/1.0 200 OK\r\nDate: today\r\nContent-Length:5\r\nX-Own: y\r\n\r\nhello"},
        {"600 bytes of headers", "HTTP/1.0 200 OK\r\n" + bigHeader + "Content-Length: 5\r\n\r\nhello"},
    };
    HttpPeer peer;
    Start();
    AddPeer(peer);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        peer.Add(HttpAnswer{c.answer, 0, std::string::npos, true});
        xSockQRequest r = Get("x");
        ASSERT_TRUE(RunToEnd(r, &peer));
        EXPECT_EQ(m_rec.Last(r)->type, eSockQNotifyDone);
        EXPECT_EQ(m_rec.data[r], "hello");
        // Exactly one Start means each answer parsed at the first attempt.
        EXPECT_EQ(m_rec.Count(r, eSockQNotifyStart), 1);
    }
}

TEST_F(Response, AnswerInPiecesGivesTheSameBytes)
{
    std::string answer = HundredByteAnswer();
    std::string body = answer.substr(answer.find("\r\n\r\n") + 4);
    HttpPeer peer;
    Start();
    AddPeer(peer);
    // Pieces of every size, one byte per step included; the connection is kept for every request.
    for (size_t k = 1; k < answer.size(); k += (k < 50 ? 1 : 7))
    {
        SCOPED_TRACE(k);
        peer.Add(HttpAnswer{answer, k});
        xSockQRequest r = Get("x");
        ASSERT_TRUE(RunToEnd(r, &peer));
        ASSERT_EQ(m_rec.Last(r)->type, eSockQNotifyDone);
        EXPECT_EQ(m_rec.data[r], body);
        EXPECT_EQ(m_rec.Last(r)->status.bytesReceived, 100);
    }
    EXPECT_EQ(peer.Accepts(), 1);
}

TEST_F(Response, AnswerCutShortFailsEachAttemptAndEndsAfterFiveSendings)
{
    std::string answer = HundredByteAnswer();
    size_t headerLength = answer.find("\r\n\r\n") + 4;
    HttpPeer peer;
    Start();
    AddPeer(peer);
    // Cut points: nothing at all, inside the status line, one byte before the header end, exactly
    // at it, inside the body and one byte short of the end.
    const size_t cuts[] = {
        0, 1, 11, 12, headerLength - 1, headerLength, headerLength + 1, headerLength + 50, answer.size() - 1};
    for (size_t k : cuts)
    {
        SCOPED_TRACE(k);
        // Five copies, one for each attempt the request makes.
        for (int i = 0; i < 5; ++i)
            peer.Add(HttpAnswer{answer, 0, k});
        // A cut exactly at the header end still counts as before the body.
        bool inBody = k > headerLength;
        xSockQRequest r = Get("x");
        // Before the first body byte a close fails at once; inside the body only after the grace, which
        // the fake clock brings.
        ASSERT_TRUE(RunToEnd(r, &peer, inBody ? 500 : 0));
        EXPECT_EQ(m_rec.Count(r, eSockQNotifyStart), 5);
        EXPECT_EQ(m_rec.Count(r, eSockQNotifyError), 5);
        EXPECT_EQ(m_rec.Count(r, eSockQNotifyDone), 0);
        const NotifyRecord* last = m_rec.Last(r);
        EXPECT_EQ(last->status.state, eSockQServiceErr);
        EXPECT_EQ(last->status.errorCode, eSockQErrAttempts);
        for (const NotifyRecord& n : m_rec.calls[r])
        {
            // Every error that leaves the request retrying must be repeatable; only the last one
            // is the attempts error.
            if (n.type == eSockQNotifyError && n.status.state == eSockQRetry)
            {
                EXPECT_EQ(n.status.errorCode, eSockQErrRepeatable);
            }
        }
    }
}

TEST_F(Response, CloseInsideTheBodyWaitsForTheGraceBeforeFailing)
{
    std::string answer = HundredByteAnswer();
    HttpPeer peer;
    Start();
    AddPeer(peer);
    // The peer closes ten bytes early, after 90 body bytes.
    peer.Add(HttpAnswer{answer, 0, answer.size() - 10});
    xSockQRequest r = Get("x");
    SockQRun run{&peer};
    ASSERT_TRUE(RunSockQ(run, [&] { return m_rec.data[r].size() == 90; }));
    // The close arrives; the attempt is still active for 9999 ms.
    for (int i = 0; i < 20; ++i)
        SockQStep(run);
    // At the due time itself nothing has failed and no work is pending; the failure needs the
    // clock one millisecond past it, then two steps.
    uint32_t due = 0;
    ASSERT_TRUE(xSockQGetDueTime(m_queue, &due));
    m_clock.Set(due);
    SockQStep(run);
    EXPECT_EQ(m_rec.Count(r, eSockQNotifyError), 0);
    EXPECT_FALSE(xSockQHasPendingWork(m_queue));
    m_clock.Advance(1);
    EXPECT_TRUE(xSockQHasPendingWork(m_queue));
    SockQStep(run);
    SockQStep(run);
    ASSERT_EQ(m_rec.Count(r, eSockQNotifyError), 1);
    EXPECT_EQ(m_rec.Last(r)->status.errorCode, eSockQErrRepeatable);
    EXPECT_EQ(m_rec.Last(r)->status.state, eSockQRetry);
    xSockQRelease(r);
}

TEST_F(Response, SurplusAfterContentLengthIsDroppedAndItsConnectionClosed)
{
    HttpPeer peer;
    Start();
    AddPeer(peer);
    // 15 body bytes against a length of 10: only ten are delivered, and the connection is closed,
    // so the next request needs a second accept.
    peer.Add("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789abcde");
    peer.Add(HttpPeer::Ok("next"));
    xSockQRequest r = Get("x");
    ASSERT_TRUE(RunToEnd(r, &peer));
    EXPECT_EQ(m_rec.Last(r)->type, eSockQNotifyDone);
    EXPECT_EQ(m_rec.data[r], "0123456789");
    xSockQRequest r2 = Get("y");
    ASSERT_TRUE(RunToEnd(r2, &peer));
    EXPECT_EQ(m_rec.data[r2], "next");
    EXPECT_EQ(peer.Accepts(), 2);
}

TEST_F(Response, BadLengthsFailTheParse)
{
    // Negative, non-numeric, too large, empty and trailing junk; each uses all five attempts and
    // delivers no data.
    const char* lengths[] = {"-5", "abc", "99999999999", "", "12x"};
    HttpPeer peer;
    Start();
    AddPeer(peer);
    for (const char* length : lengths)
    {
        SCOPED_TRACE(length);
        for (int i = 0; i < 5; ++i)
            peer.Add(std::string("HTTP/1.0 200 OK\r\nContent-Length: ") + length + "\r\n\r\nbody");
        xSockQRequest r = Get("x");
        ASSERT_TRUE(RunToEnd(r, &peer));
        EXPECT_EQ(m_rec.Count(r, eSockQNotifyData), 0);
        EXPECT_EQ(m_rec.Count(r, eSockQNotifyStart), 5);
        EXPECT_EQ(m_rec.Last(r)->status.errorCode, eSockQErrAttempts);
    }
}

TEST_F(Response, HeadersThatNeverEndFailPromptlyWhenTheBufferIsFull)
{
    HttpPeer peer;
    Start();
    AddPeer(peer);
    std::string endless = "HTTP/1.0 200 OK\r\n";
    // Over 17 KB of headers with no blank line; the error must come within the 3000 ms watchdog
    // rather than waiting.
    while (endless.size() < 17 * 1024)
        endless += "X-Long: " + std::string(70, 'v') + "\r\n";
    peer.Add(endless);
    xSockQRequest r = Get("x");
    SockQRun run{&peer};
    run.watchdogMs = 3000;
    ASSERT_TRUE(RunSockQ(run, [&] { return m_rec.Count(r, eSockQNotifyError) == 1; }));
    EXPECT_EQ(m_rec.Last(r)->status.errorCode, eSockQErrRepeatable);
    EXPECT_EQ(m_rec.Last(r)->status.state, eSockQRetry);
    xSockQRelease(r);
}

TEST_F(Response, LargePostBodyReachesAPeerThatReadsSlowly)
{
    HttpPeer peer;
    // The peer takes at most 4096 bytes per read, so the 256 KB body must be sent over many turns
    // and still arrive whole.
    peer.SetReadLimit(4096);
    Start();
    AddPeer(peer);
    peer.Add(HttpPeer::Ok("stored"));
    std::string body(256 * 1024, 'q');
    xSockQRequest r = Post("upload", body);
    ASSERT_TRUE(RunToEnd(r, &peer));
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0].size() - peer.Requests()[0].find("\r\n\r\n") - 4, body.size());
    EXPECT_EQ(m_rec.data[r], "stored");
}
