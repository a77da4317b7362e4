// Services and the request machine: refused and unknown servers, keep-alive, failed responses, release,
// the watchdog, and the pending-work answer for the main loop.
#include "SockQFixture.h"
#include "SocketTestKit.h"
#include "XPlat/X/xExcept.h"

class Services : public SockQFixture
{
};

TEST_F(Services, RefusedFirstServiceGivesWayToAWorkingSecond)
{
    HttpPeer peer;
    Start();
    // Nothing listens on this port, so the connection is refused and the second service must take
    // the request.
    std::string refused = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    ASSERT_NE(xSockQServiceAdd(m_queue, refused.c_str(), cUserAgent), 0u);
    AddPeer(peer);
    peer.Add(HttpPeer::Ok("second"));
    xSockQRequest r = Get("x");
    ASSERT_TRUE(RunToEnd(r, &peer));
    EXPECT_EQ(m_rec.Last(r)->type, eSockQNotifyDone);
    EXPECT_EQ(m_rec.data[r], "second");
}

TEST_F(Services, RequestThatFailedOnOneServiceIsSentOnTheOther)
{
    HttpPeer bad, good;
    Start();
    AddPeer(bad);
    AddPeer(good);
    bad.Add("HTTP/1.0 500 Broken\r\n\r\n");
    bad.Add(HttpPeer::Ok("from bad"));
    good.Add(HttpPeer::Ok("from good"));
    xSockQRequest r = Get("x");
    // The run steps only the bad peer, so the good one is stepped inside the predicate.
    SockQRun run{&bad};
    ASSERT_TRUE(RunSockQ(run, [&] {
        good.Step();
        return m_rec.Finished(r);
    }));
    EXPECT_EQ(m_rec.Last(r)->type, eSockQNotifyDone);
    EXPECT_EQ(m_rec.data[r], "from good");
    // One failure, then the other service.
    EXPECT_EQ(m_rec.Count(r, eSockQNotifyError), 1);
    // The 500 makes one attempt fail; the retry goes to the good service, and the bad peer's
    // second answer is never used.
    EXPECT_EQ(bad.Requests().size() + good.Requests().size(), 2u);
    EXPECT_EQ(good.Requests().size(), 1u);
}

TEST_F(Services, NameUnknownToTheHostsFileEndsWithNoService)
{
    Start();
    // The name is accepted when added; it fails later, before any connection, so no Start is seen.
    ASSERT_NE(xSockQServiceAdd(m_queue, "no-such-host.quor.invalid:80/files", cUserAgent), 0u);
    xSockQRequest r = Get("x");
    ASSERT_TRUE(RunToEnd(r, nullptr));
    EXPECT_EQ(m_rec.Count(r, eSockQNotifyStart), 0);
    EXPECT_EQ(m_rec.Last(r)->type, eSockQNotifyError);
    EXPECT_EQ(m_rec.Last(r)->status.state, eSockQServiceErr);
    EXPECT_EQ(m_rec.Last(r)->status.errorCode, eSockQErrNoService);
}

TEST_F(Services, KeepAliveServesTwoRequestsOnOneConnection)
{
    HttpPeer peer;
    Start();
    AddPeer(peer);
    peer.Add(HttpPeer::Ok("one"));
    peer.Add(HttpPeer::Ok("two"));
    xSockQRequest r1 = Get("1");
    ASSERT_TRUE(RunToEnd(r1, &peer));
    xSockQRequest r2 = Get("2");
    ASSERT_TRUE(RunToEnd(r2, &peer));
    EXPECT_EQ(m_rec.data[r1], "one");
    EXPECT_EQ(m_rec.data[r2], "two");
    // One accept for both requests shows the connection was kept alive.
    EXPECT_EQ(peer.Accepts(), 1);
    EXPECT_EQ(peer.Requests().size(), 2u);
}

TEST_F(Services, NotFoundIsRetriedFiveTimesThenFails)
{
    HttpPeer peer;
    Start();
    AddPeer(peer);
    // Six answers queued, yet only five requests may arrive: five attempts is the limit.
    for (int i = 0; i < 6; ++i)
        peer.Add("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    xSockQRequest r = Get("missing");
    ASSERT_TRUE(RunToEnd(r, &peer));
    EXPECT_EQ(peer.Requests().size(), 5u);
    EXPECT_EQ(m_rec.Count(r, eSockQNotifyStart), 5);
    EXPECT_EQ(m_rec.Count(r, eSockQNotifyError), 5);
    EXPECT_EQ(m_rec.Last(r)->status.state, eSockQServiceErr);
    EXPECT_EQ(m_rec.Last(r)->status.errorCode, eSockQErrAttempts);
    EXPECT_EQ(m_rec.Count(r, eSockQNotifyData), 0);
}

TEST_F(Services, ReleasingAnActiveRequestCancelsItOnce)
{
    HttpPeer peer;
    // A queue with one request slot; the recorder must not release the request itself, so the test
    // releases it twice.
    Start(nullptr, 1);
    AddPeer(peer);
    std::string answer = HundredByteAnswer();
    peer.Add(HttpAnswer{answer, 0, std::string::npos});
    peer.Add(HttpPeer::Ok("after"));
    m_rec.releaseAtEnd = false;
    xSockQRequest r = Get("x");
    SockQRun run{&peer};
    ASSERT_TRUE(RunSockQ(run, [&] { return m_rec.Count(r, eSockQNotifyStart) == 1; }));
    xSockQRelease(r);
    xSockQRelease(r);
    EXPECT_EQ(m_rec.Count(r, eSockQNotifyCancel), 1);
    // The item is freed at the next idle turn: the one-request queue takes a new request after it.
    SockQStep(run);
    // Two calls, Start and Cancel, and none added after the release.
    size_t before = m_rec.calls[r].size();
    m_rec.releaseAtEnd = true;
    xSockQRequest r2 = Get("y");
    ASSERT_TRUE(RunToEnd(r2, &peer));
    EXPECT_EQ(m_rec.data[r2], "after");
    EXPECT_EQ(r2, r); // the freed item is the queue's only one
    EXPECT_EQ(before, 2u);
}

TEST_F(Services, FullQueueRaisesOne)
{
    // Two slots, so a third request raises code 1.
    Start(nullptr, 2);
    xSockQRequest a = Get("a");
    xSockQRequest b = Get("b");
    int16_t code = xProtected([&] { Get("c"); });
    EXPECT_EQ(code, 1);
    xSockQRelease(a);
    xSockQRelease(b);
}

TEST_F(Services, ArmedWatchdogRaisesFromIdleWithoutNotifications)
{
    Start();
    // Armed for 1000 ms: no error at exactly 1000 ms, the watchdog error at 1001, once only.
    xSockQTriggerNotificationTimeout(1000);
    SockQRun run;
    EXPECT_EQ(SockQStep(run), 0);
    m_clock.Advance(1000);
    EXPECT_EQ(SockQStep(run), 0);
    m_clock.Advance(1);
    EXPECT_EQ(SockQStep(run), eSockQErrWatchdog);
    EXPECT_EQ(SockQStep(run), 0);
    xSockQTriggerNotificationTimeout(1000);
    // Arming again replaces the deadline, so the far one keeps the next 5000 ms quiet.
    xSockQTriggerNotificationTimeout(0x7FFFFFFF);
    m_clock.Advance(5000);
    EXPECT_EQ(SockQStep(run), 0);
}

TEST_F(Services, NothingPendingOnceARequestIsDone)
{
    HttpPeer peer;
    Start();
    AddPeer(peer);
    // Work is pending right after adding the peer because its address is resolved at the next
    // turn.
    EXPECT_TRUE(xSockQHasPendingWork(m_queue)); // the address is resolved at the next turn
    peer.Add(HttpPeer::Ok("x"));
    xSockQRequest r = Get("x");
    ASSERT_TRUE(RunToEnd(r, &peer));
    SockQRun run{&peer};
    // One more turn after the end lets the queue settle before it reports no work and no due time.
    SockQStep(run);
    EXPECT_FALSE(xSockQHasPendingWork(m_queue));
    uint32_t due = 0;
    EXPECT_FALSE(xSockQGetDueTime(m_queue, &due));
}

TEST_F(Services, ServiceRefusedThirtyTwoTimesIsGivenUp)
{
    Start();
    // Every connection to this port is refused, until the service is given up as unusable.
    std::string refused = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    ASSERT_NE(xSockQServiceAdd(m_queue, refused.c_str(), cUserAgent), 0u);
    xSockQRequest r = Get("x");
    ASSERT_TRUE(RunToEnd(r, nullptr));
    // The request never had a connection to be sent on; the service ended as unusable.
    EXPECT_EQ(m_rec.Count(r, eSockQNotifyStart), 0);
    EXPECT_EQ(m_rec.Last(r)->status.errorCode, eSockQErrNoService);
}
