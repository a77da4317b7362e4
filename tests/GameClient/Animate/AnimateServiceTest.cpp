// The animate service: presets by client size, plays on real strips and on missing art (simulate), bad
// channels refused, repaints through the screen canvas, and slaves that outlive their master.
#include "GameClient/Animate/AnimateService.h"
#include "FakeClock.h"
#include "GameClient/Animate/AnimateScreenCanvas.h"
#include "GameClient/Event/EventHandler.h"
#include "Off4StripBuilder.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSrf.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Keeps the events it handles.
class Owner : public EventHandler
{
public:
    // The null parent makes Owner a root handler; a slave built with &m_owner has its reports
    // arrive here, but only when a test pumps m_owner.HandleEvents().
    Owner() : EventHandler(nullptr) {}
    int16_t Handle(Event& event) override
    {
        // Only the event type and param 0 are kept; the services put the channel in param 0
        // (channel 3 yields {ET_AnimateDone, 3} below).
        m_events.push_back({event.GetType(), static_cast<int32_t>(event.GetParam(0))});
        return 1;
    }
    std::vector<std::pair<uint32_t, int32_t>> m_events;
};

// A strip of three 4 x 4 frames (1-3) and a lone frame 5.
std::vector<uint8_t> StripImage()
{
    // One cel is shared by every frame; frames 1-3 form an unbroken run of three and the missing
    // frame 4 cuts frame 5 off as a run of one, which PlayRunsToDone checks through RunLength.
    Off4StripBuilder b;
    std::vector<uint8_t> pixels(16, 9);
    b.AddCel(pixels.data(), nullptr, 4, 4);
    Off4BuildPart p;
    p.right = 4;
    p.bottom = 4;
    b.AddFrame(1, {p}, 0, 0, 4, 4);
    b.AddFrame(2, {p}, 0, 0, 4, 4);
    b.AddFrame(3, {p}, 0, 0, 4, 4);
    b.AddFrame(5, {p}, 0, 0, 4, 4);
    SrfWriter writer;
    // Resource id 900 must match the id SlaveWithStrip passes to LoadExt.
    writer.Add(xSrfMakeType("off4"), 900, b.Build());
    return writer.Build();
}

// Every request starts at frame 1; in these tests flags 1 ends in ET_AnimateDone and any flags
// with 0x4000 end in ET_AnimateWaiting.
AnimatePlayRequest Request(int16_t channel, uint16_t flags)
{
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = 1;
    r.flags = flags;
    return r;
}
} // namespace

class AnimateServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SDL's dummy video driver lets the show window open without a display; it must be set
        // before Startup runs.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // A null owner with 1 makes the master; slaves below pass their owner and 0.
        m_master = xNew AnimateService(nullptr, 1);
        m_master->Startup(-1, cScreenRect, false);
        // The static screen canvas exists only once a master has started, so the later tests would
        // have nothing to paint through without it.
        ASSERT_NE(AnimateService::GetScreenCanvas(), nullptr);
    }
    void TearDown() override
    {
        // The master goes before the show window it draws into.
        delete m_master;
        xCloseShowWindow();
    }
    // A slave of m_owner with the test strip loaded from memory.
    AnimateService* SlaveWithStrip()
    {
        // The strip lives in the fixture, not in a local, so the buffer handed to AddImage lasts
        // as long as m_srf.
        m_image = StripImage();
        m_srf.AddImage(0, m_image.data(), m_image.size(), "strip", 0);
        auto* slave = xNew AnimateService(&m_owner, 0);
        slave->Startup(-1, {0, 0, 640, 480}, false);
        slave->LoadExt(&m_srf, 900);
        return slave;
    }
    FakeClock m_clock;
    Owner m_owner;
    AnimateService* m_master = nullptr;
    std::vector<uint8_t> m_image;
    xSrf m_srf{"strip"};
};

// The expected presets are eight offsets of size mx, my around the centre, in the order (0,-my),
// (mx,-my), (mx,0) and so on; 1024 x 700 gets 800 x 600's margins and 900 x 599 gets 640 x 480's
// zeros, so both dimensions pick the size class.
TEST(AnimatePresets, FollowTheClientSize)
{
    struct Case
    {
        int width, height;
        int16_t mx, my;
    } cases[] = {
        {640, 480, 0, 0}, {800, 600, 56, 42}, {1024, 768, 134, 100}, {1024, 700, 56, 42}, {900, 599, 0, 0}};
    for (const Case& c : cases)
    {
        xPoint p[AnimateService::cNumPresets];
        AnimateService::ComputePresets(c.width, c.height, p);
        const xPoint expected[] = {{0, static_cast<int16_t>(-c.my)},
                                   {c.mx, static_cast<int16_t>(-c.my)},
                                   {c.mx, 0},
                                   {c.mx, c.my},
                                   {0, c.my},
                                   {static_cast<int16_t>(-c.mx), c.my},
                                   {static_cast<int16_t>(-c.mx), 0},
                                   {static_cast<int16_t>(-c.mx), static_cast<int16_t>(-c.my)}};
        for (int i = 0; i < AnimateService::cNumPresets; ++i)
        {
            EXPECT_EQ(p[i].x, expected[i].x) << c.width << "x" << c.height << " preset " << i;
            EXPECT_EQ(p[i].y, expected[i].y) << c.width << "x" << c.height << " preset " << i;
        }
    }
}

TEST_F(AnimateServiceTest, MasterCoversTheShowWindowWithPresetsOfItsSize)
{
    // The master's bounds are the screen canvas's whole target, and its presets are those that
    // ComputePresets gives for that area's size.
    const HandlerRect b = m_master->GetBounds();
    const xRect area = AnimateService::GetScreenCanvas()->GetTarget().bounds;
    EXPECT_EQ(b, (HandlerRect{area.left, area.top, area.right, area.bottom}));
    xPoint expected[AnimateService::cNumPresets];
    AnimateService::ComputePresets(area.Width(), area.Height(), expected);
    for (int i = 0; i < AnimateService::cNumPresets; ++i)
        EXPECT_TRUE(m_master->GetPreset(i) == expected[i]) << i;
    EXPECT_NE(AnimateService::GetTextStrips(), nullptr);
}

TEST_F(AnimateServiceTest, SecondMasterIsReported)
{
    // The failure count is global and only grows, so every test compares against a count taken
    // beforehand.
    const long before = xAssertFailureCount();
    Owner other;
    {
        // A second master is reported once yet still takes over as the master instance; when it is
        // destroyed the instance goes to null, not back to the first master.
        AnimateService second(&other, 1);
        EXPECT_EQ(xAssertFailureCount(), before + 1);
        EXPECT_EQ(AnimateService::GetMasterInstance(), &second);
    }
    // The first master came back into no one's hands; put it back for the fixture's end.
    EXPECT_EQ(AnimateService::GetMasterInstance(), nullptr);
    // The fixture's master is rebuilt so that it is registered again before TearDown deletes it.
    delete m_master;
    m_master = xNew AnimateService(nullptr, 1);
    m_master->Startup(-1, cScreenRect, false);
}

TEST_F(AnimateServiceTest, MissingArtSimulatesEveryPlay)
{
    TraceCapture trace;
    auto* slave = xNew AnimateService(&m_owner, 0);
    // Art 4711 is found in no resource here: the slave still reports its art as loaded but
    // simulates, answering each Play at once.
    slave->Startup(4711, {0, 0, 640, 480}, false);
    EXPECT_TRUE(slave->IsArtLoaded());
    EXPECT_TRUE(slave->IsSimulating());
    slave->Play(Request(3, 1));
    slave->Play(Request(4, 0x4000));
    m_owner.HandleEvents();
    ASSERT_EQ(m_owner.m_events.size(), 2u);
    EXPECT_EQ(m_owner.m_events[0], std::make_pair(static_cast<uint32_t>(ET_AnimateDone), 3));
    EXPECT_EQ(m_owner.m_events[1], std::make_pair(static_cast<uint32_t>(ET_AnimateWaiting), 4));
    EXPECT_TRUE(trace.Contains("SIMUTALE Post - ET_AnimateDone, param0 = 3"));
    EXPECT_TRUE(trace.Contains("SIMUTALE Post - ET_AnimateWaiting, param0 = 4"));
    // Both plays were answered when they were made, so no channel stays active.
    EXPECT_FALSE(slave->IsActive());
    delete slave;
}

TEST_F(AnimateServiceTest, BadChannelsAreRefusedWithAReport)
{
    AnimateService* slave = SlaveWithStrip();
    ASSERT_TRUE(slave->IsArtLoaded());
    ASSERT_FALSE(slave->IsSimulating());
    const long before = xAssertFailureCount();
    // Channel 100 and -1 are refused by Play, 100 by Resume and -5 by SetHold, which makes one
    // report each and four in all.
    slave->Play(Request(100, 1));
    slave->Play(Request(-1, 1));
    slave->Resume(100);
    slave->SetHold(-5, 1);
    EXPECT_EQ(xAssertFailureCount(), before + 4);
    EXPECT_FALSE(slave->IsActive());
    // For Resume, -1 means every channel rather than a bad one, so it adds no report.
    slave->Resume(-1); // all channels: no report
    EXPECT_EQ(xAssertFailureCount(), before + 4);
    delete slave;
}

TEST_F(AnimateServiceTest, PlayRunsToDoneAndReportsTheChannel)
{
    AnimateService* slave = SlaveWithStrip();
    // Frames 1-3 make a run of 3; frame 5 stands alone because frame 6 is absent.
    EXPECT_EQ(slave->RunLength(1), 3);
    EXPECT_EQ(slave->RunLength(5), 1);
    slave->Play(Request(7, 1));
    EXPECT_TRUE(slave->IsActive());
    EXPECT_TRUE(slave->IsChannelActive(7));
    // At most 20 steps of 100 ms; slave and master are both pumped each step, and the loop stops
    // as soon as the slave goes idle.
    for (int i = 0; i < 20 && slave->IsActive(); ++i)
    {
        m_clock.Advance(100);
        slave->HandleEvents();
        m_master->HandleEvents();
    }
    EXPECT_FALSE(slave->IsActive());
    // The done report waits in the owner's queue until the owner is pumped.
    m_owner.HandleEvents();
    ASSERT_EQ(m_owner.m_events.size(), 1u);
    EXPECT_EQ(m_owner.m_events[0], std::make_pair(static_cast<uint32_t>(ET_AnimateDone), 7));
    delete slave;
}

TEST_F(AnimateServiceTest, WaitIsReportedOnceUntilResumed)
{
    AnimateService* slave = SlaveWithStrip();
    // With 0x4000 the channel stops and waits at its end; ten further steps still post only one
    // ET_AnimateWaiting, and the channel stays active until resumed.
    slave->Play(Request(2, 0x4000 | 1));
    for (int i = 0; i < 10; ++i)
    {
        m_clock.Advance(100);
        slave->HandleEvents();
    }
    m_owner.HandleEvents();
    ASSERT_EQ(m_owner.m_events.size(), 1u);
    EXPECT_EQ(m_owner.m_events[0].first, static_cast<uint32_t>(ET_AnimateWaiting));
    EXPECT_TRUE(slave->IsActive());
    delete slave;
}

TEST_F(AnimateServiceTest, PaintHookRepaintsThroughTheMaster)
{
    // The static cast relies on the master having installed an AnimateScreenCanvas.
    auto* screen = static_cast<AnimateScreenCanvas*>(AnimateService::GetScreenCanvas());
    xSpriteEngine* engine = m_master->GetEngine();
    ASSERT_NE(engine, nullptr);
    const long before = xAssertFailureCount();
    screen->OnPaintHook({10, 10, 50, 40});
    screen->OnActivateHook(true);
    xModuleGet().inAssertion = true;
    screen->OnActivateHook(true); // no repaint while an assertion dialog is up
    // The flag is cleared again so later repaints are not suppressed.
    xModuleGet().inAssertion = false;
    EXPECT_EQ(xAssertFailureCount(), before);
    // An empty dirty list shows the paint and activate hooks drew their frame at once instead of
    // queueing it.
    EXPECT_EQ(engine->GetDirtyList().Count(), 0); // the frame ran at once
}

TEST_F(AnimateServiceTest, SlavesOutliveTheirMaster)
{
    AnimateService* slave = SlaveWithStrip();
    slave->Play(Request(1, 1));
    auto* second = xNew AnimateService(&m_owner, 0);
    second->Startup(-1, {0, 0, 100, 100}, true);
    // Deleting the master detaches both slaves: the playing one loses its master and stops, and
    // pumping it afterwards must still work.
    delete m_master;
    // Nulling the pointer makes TearDown's delete a no-op.
    m_master = nullptr;
    EXPECT_EQ(slave->GetMaster(), nullptr);
    EXPECT_FALSE(slave->IsActive());
    slave->HandleEvents();
    delete slave;
    delete second;
}

TEST_F(AnimateServiceTest, SlaveResetIsReported)
{
    auto* slave = xNew AnimateService(&m_owner, 0);
    slave->Startup(-1, {0, 0, 640, 480}, false);
    const long before = xAssertFailureCount();
    // Reset on a slave is reported once; on the master it is allowed and adds no report.
    slave->Reset();
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    m_master->Reset();
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    delete slave;
}
