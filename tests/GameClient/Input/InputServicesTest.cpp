// Keyboard focus and key routing, mouse routing by depth and capture, and drag tracking.
#include "FakeClock.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/Input/TrackingService.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xMouseInput.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// This record is local to this file and separate from the IRC kit's. It holds the event type and
// up to four short parameters.
struct Received
{
    uint32_t type;
    int16_t p[4];
};

// A control stand-in: records what reaches it.
class Recorder : public EventHandler
{
public:
    Recorder(EventHandler* pParent, HandlerRect bounds) : EventHandler(pParent) { SetBounds(bounds); }
    int16_t Handle(Event& event) override
    {
        Received r{event.GetType(), {0, 0, 0, 0}};
        // A key carries one parameter, the key code, and the mouse types from ET_MouseButtonDown
        // to ET_MouseMove carry four. The range test relies on those types being numbered
        // together. Any other event records only its type, with zeros.
        if (event.GetType() == ET_Key ||
            (event.GetType() >= ET_MouseButtonDown && event.GetType() <= ET_MouseMove))
            for (int16_t i = 0; i < (event.GetType() == ET_Key ? 1 : 4); ++i)
                event.GetParam(i, r.p[i]);
        received.push_back(r);
        return 0;
    }
    int Count(uint32_t type) const
    {
        int n = 0;
        for (const Received& r : received)
            n += r.type == type;
        return n;
    }
    std::vector<Received> received;
};

// The order is left, top, right, bottom, with each value narrowed to int16_t.
HandlerRect Rect(int l, int t, int r, int b)
{
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b)};
}

// Calls Handle directly instead of queueing, so the effect is visible when the call returns.
void Send(EventHandler* to, uint32_t type)
{
    Event e(type);
    to->Handle(e);
}
} // namespace

class Keyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The platform key queue is flushed before and after each test, so keys put by one test
        // never reach another.
        xFlushKeys();
        root = std::make_unique<EventHandler>(nullptr);
        // There is one master on the root and three slaves, each owned by its own control. All the
        // controls share the same 10 by 10 bounds.
        master = new KeyboardService(root.get(), true);
        for (int i = 0; i < 3; ++i)
        {
            controls.push_back(new Recorder(root.get(), Rect(0, 0, 10, 10)));
            slaves.push_back(new KeyboardService(controls.back(), false));
        }
    }
    void TearDown() override
    {
        // Slaves are deleted before their controls and before the master, so the master goes with
        // no slaves left. master is null after a test that deletes it, and deleting null does
        // nothing.
        for (size_t i = 0; i < slaves.size(); ++i)
        {
            delete slaves[i];
            delete controls[i];
        }
        delete master;
        root.reset();
        xFlushKeys();
    }
    std::unique_ptr<EventHandler> root;
    KeyboardService* master = nullptr;
    std::vector<Recorder*> controls;
    std::vector<KeyboardService*> slaves;
};

TEST_F(Keyboard, ChangeFocusRotatesAmongActiveSlaves)
{
    TraceCapture trace;
    Send(slaves[0], ET_KeySetFocus);
    EXPECT_EQ(master->GetFocusHolder(), slaves[0]);
    EXPECT_EQ(controls[0]->Count(ET_KeyGotFocus), 1);
    EXPECT_TRUE(trace.Contains("KeyboardControl: Got keyboard focus."));
    // Every ChangeFocus is sent to slave 0, yet it moves the focus on from whichever slave holds
    // it: from 0 to 1, then 2, 0 and 1.
    const int expected[] = {1, 2, 0, 1};
    for (int e : expected)
    {
        Send(slaves[0], ET_KeyChangeFocus);
        EXPECT_EQ(master->GetFocusHolder(), slaves[static_cast<size_t>(e)]);
    }
    // Control 0 lost the focus on the first and the fourth change.
    EXPECT_EQ(controls[0]->Count(ET_KeyLostFocus), 2);
    // With the third inactive the focus alternates between the other two.
    slaves[2]->SetActive(0);
    // Holder 1 skips the inactive slave 2 and wraps around to 0.
    Send(slaves[1], ET_KeyChangeFocus);
    EXPECT_EQ(master->GetFocusHolder(), slaves[0]);
    Send(slaves[1], ET_KeyChangeFocus);
    EXPECT_EQ(master->GetFocusHolder(), slaves[1]);
    // With only the holder active it keeps the focus.
    slaves[0]->SetActive(0);
    Send(slaves[1], ET_KeyChangeFocus);
    EXPECT_EQ(master->GetFocusHolder(), slaves[1]);
    Event has(ET_KeyHasFocus);
    // ET_KeyHasFocus is answered with 1 only by the holder.
    EXPECT_EQ(slaves[1]->Handle(has), 1);
    EXPECT_EQ(slaves[0]->Handle(has), 0);
}

TEST_F(Keyboard, KeysReachTheHolderOrAreLostWithALine)
{
    TraceCapture trace;
    // These are the keys 'a' to 'q'. With no holder, each queued key is lost with a line naming
    // it, from 'a' first to 'p' sixteenth.
    for (int i = 0; i < 17; ++i)
        xPutKey(static_cast<uint16_t>('a' + i));
    root->HandleEvents();
    EXPECT_TRUE(trace.Contains("No KeyboardService with focus.  KEY PRESS 'a' IS LOST!"));
    EXPECT_TRUE(trace.Contains("KEY PRESS 'p' IS LOST!"));
    EXPECT_FALSE(trace.Contains("KEY PRESS 'q' IS LOST!")); // the seventeenth was never queued
    // Once slave 1 holds the focus, the key reaches its control as parameter 0.
    Send(slaves[1], ET_KeySetFocus);
    xPutKey('x');
    root->HandleEvents();
    ASSERT_EQ(controls[1]->Count(ET_Key), 1);
    EXPECT_EQ(controls[1]->received.back().p[0], 'x');
    // An inactive holder loses the key with its own line, then gives the focus away on its idle pass.
    slaves[1]->SetActive(0);
    Event key(ET_Key);
    key.SetParam(0, static_cast<int16_t>('y'));
    // The master handles this key directly while the holder is inactive, so the key is lost before
    // any idle pass runs.
    master->Handle(key);
    EXPECT_TRUE(trace.Contains("KeyboardService with focus is inactive.  KEY PRESS 'y' IS LOST!"));
    // On this pass the inactive holder gives the focus away.
    root->HandleEvents();
    EXPECT_NE(master->GetFocusHolder(), slaves[1]);
    // The call only traces that it is not implemented.
    slaves[0]->SetFocusPrev();
    EXPECT_TRUE(trace.Contains("KeyboardService::SetFocusPrev() has not been implemented"));
}

// A field closed together with its control: the holder and its control go inactive at once, so the holder
// gets no idle pass of its own. The next key still reaches the next active field.
TEST_F(Keyboard, AHolderFrozenWithItsControlPassesTheFocusOnBeforeTheNextKey)
{
    Send(slaves[1], ET_KeySetFocus);
    slaves[1]->SetActive(0);
    // Freezing the control as well is what sets this test apart from the earlier one, where the
    // holder alone went inactive.
    controls[1]->SetActive(0);
    TraceCapture trace;
    xPutKey('k');
    root->HandleEvents();
    // The focus order is now 1, 0, 2: the first active one after the holder takes it.
    EXPECT_EQ(master->GetFocusHolder(), slaves[0]);
    EXPECT_EQ(controls[1]->Count(ET_KeyLostFocus), 1);
    ASSERT_EQ(controls[0]->Count(ET_Key), 1);
    EXPECT_EQ(controls[0]->received.back().p[0], 'k');
    EXPECT_FALSE(trace.Contains("IS LOST"));
}

TEST_F(Keyboard, FullMasterQueueLosesTheKeyWithABeepInsteadOfOverflowing)
{
    Send(slaves[0], ET_KeySetFocus);
    // Posting to itself fills the master's own queue up to csMaxQueueSize, the point at which
    // IsQueueAtLimit turns true.
    for (uint32_t i = 0; i < EventHandler::csMaxQueueSize; ++i)
    {
        Event key(ET_Key);
        key.SetParam(0, static_cast<int16_t>('k'));
        master->PostTo(master, key);
    }
    ASSERT_TRUE(master->IsQueueAtLimit());
    TraceCapture trace;
    xPutKey('z');
    // The new key finds the queue full and is dropped with a beep line, and the queued keys are
    // then delivered.
    root->HandleEvents();
    EXPECT_TRUE(trace.Contains("Beep: Keyboard buffer overflow."));
    // Exactly the posted keys reach control 0, and none of them is 'z'.
    EXPECT_EQ(controls[0]->Count(ET_Key), static_cast<int>(EventHandler::csMaxQueueSize));
    for (const Received& r : controls[0]->received)
        EXPECT_NE(r.p[0], 'z');
}

TEST_F(Keyboard, MasterDeletedFirstLeavesSlavesDetached)
{
    Send(slaves[0], ET_KeySetFocus);
    TraceCapture trace;
    // Deleting the master while slaves are attached traces a warning. Afterwards, the slaves'
    // focus requests must find no master.
    delete master;
    master = nullptr;
    EXPECT_TRUE(trace.Contains("Attention: There are active KeyboardService slaves for this master."));
    Send(slaves[1], ET_KeySetFocus);
    Send(slaves[1], ET_KeyChangeFocus);
    EXPECT_EQ(KeyboardService::GetMaster(), nullptr);
}

class Mouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<EventHandler>(nullptr);
        master = new MouseService(root.get(), true);
    }
    void TearDown() override
    {
        // Deletion runs in reverse order of creation, with each slave going before the control
        // that owns it.
        for (size_t i = slaves.size(); i-- > 0;)
        {
            delete slaves[i];
            delete controls[i];
        }
        delete master;
        root.reset();
    }
    MouseService* AddSlave(HandlerRect bounds, int32_t depth)
    {
        controls.push_back(new Recorder(root.get(), bounds));
        slaves.push_back(new MouseService(controls.back(), false));
        // When two slaves lie under the pointer, the one with the larger depth wins, as the next
        // test shows.
        slaves.back()->SetDepth(depth);
        return slaves.back();
    }
    std::unique_ptr<EventHandler> root;
    MouseService* master = nullptr;
    std::vector<Recorder*> controls;
    std::vector<MouseService*> slaves;
};

TEST_F(Mouse, TheDeepestSlaveUnderThePointerGetsIt)
{
    AddSlave(Rect(0, 0, 100, 100), 2);
    AddSlave(Rect(50, 50, 150, 150), 1);
    AddSlave(Rect(60, 60, 70, 70), 2); // equal depth, placed later: on top of the first
    // Traced: (75,75) lies in slaves 0 and 1, and depth 2 beats depth 1, so the local x is 75.
    // (65,65) lies in all three; slaves 0 and 2 tie at depth 2 and the later one wins, so the
    // local x is 65-60 = 5. (140,140) lies only in slave 1, so the local x is 140-50 = 90.
    xMouseInput(1, 75, 75);
    xMouseInput(1, 65, 65);
    xMouseInput(3, 140, 140);
    xMouseInput(9, 75, 75);   // not an action
    xMouseInput(2, 500, 500); // nobody there
    root->HandleEvents();
    // Control 0 gets only the press, and the release at (500,500) reaches nobody.
    ASSERT_EQ(controls[0]->received.size(), 1u);
    EXPECT_EQ(controls[0]->received[0].type, static_cast<uint32_t>(ET_MouseButtonDown));
    EXPECT_EQ(controls[0]->received[0].p[0], 75);
    ASSERT_EQ(controls[2]->received.size(), 1u);
    EXPECT_EQ(controls[2]->received[0].p[0], 5);
    EXPECT_EQ(controls[2]->received[0].p[2], 65);
    ASSERT_EQ(controls[1]->received.size(), 1u);
    EXPECT_EQ(controls[1]->received[0].type, static_cast<uint32_t>(ET_MouseMove));
    EXPECT_EQ(controls[1]->received[0].p[0], 90);
}

TEST_F(Mouse, CaptureGetsMovesOutsideWithNegativeCoordinates)
{
    // Slave a is at depth 0, below the full-screen slave at depth 5, so only the capture lets it
    // win.
    MouseService* a = AddSlave(Rect(100, 100, 200, 200), 0);
    AddSlave(Rect(0, 0, 640, 480), 5);
    a->Capture();
    // Under capture, positions stay relative to a's corner at (100,100) even outside it. So
    // (40,30) gives -60 and -70, and (600,400) gives an x of 500.
    xMouseInput(3, 40, 30);
    xMouseInput(3, 600, 400);
    root->HandleEvents();
    ASSERT_EQ(controls[0]->received.size(), 2u);
    EXPECT_EQ(controls[0]->received[0].p[0], -60);
    EXPECT_EQ(controls[0]->received[0].p[1], -70);
    EXPECT_EQ(controls[0]->received[1].p[0], 500);
    EXPECT_TRUE(controls[1]->received.empty());
    a->ReleaseCapture();
    // After the release, the point is routed by depth again, and the depth-5 slave takes it.
    xMouseInput(3, 150, 150);
    root->HandleEvents();
    EXPECT_EQ(controls[1]->received.size(), 1u);
}

TEST_F(Mouse, DeletedCaptureHolderFallsBackToHitTesting)
{
    MouseService* a = AddSlave(Rect(0, 0, 50, 50), 3);
    AddSlave(Rect(0, 0, 640, 480), 0);
    a->Capture();
    // Deleting the capture holder clears the master's capture. The null entry keeps TearDown from
    // deleting the slave twice, while its control is still deleted there.
    delete a;
    slaves[0] = nullptr;
    EXPECT_EQ(master->GetCaptureHolder(), nullptr);
    // The point (10,10) lies in both areas, but only the remaining slave is left to take it.
    xMouseInput(3, 10, 10);
    root->HandleEvents();
    EXPECT_EQ(controls[1]->received.size(), 1u);
}

TEST_F(Mouse, SlaveAreaFollowsItsParentUnlessItHasItsOwnBounds)
{
    Recorder* element = new Recorder(root.get(), Rect(10, 10, 60, 40));
    // This slave has no bounds of its own and uses its control's area.
    MouseService* follows = new MouseService(element, false);
    Recorder* panel = new Recorder(root.get(), Rect(300, 300, 400, 400));
    MouseService* own = new MouseService(panel, false);
    // On screen this area runs from (300,300) to (320,320).
    own->SetBounds(Rect(0, 0, 20, 20)); // in the panel's coordinates
    // The element moves to x 110..160, and its slave follows it.
    element->MoveBy({100, 0});
    xMouseInput(1, 115, 15);  // where the element is now
    xMouseInput(1, 15, 15);   // where it was
    xMouseInput(1, 350, 350); // inside the panel, outside the catcher's own area
    // This point is inside the own area, so the local x is 305-300 = 5.
    xMouseInput(1, 305, 305);
    root->HandleEvents();
    ASSERT_EQ(element->received.size(), 1u);
    // 115-110 = 5, so the slave's coordinates follow the moved element.
    EXPECT_EQ(element->received[0].p[0], 5);
    ASSERT_EQ(panel->received.size(), 1u);
    EXPECT_EQ(panel->received[0].p[0], 5);
    // These objects are not in the fixture's lists, so each slave is deleted here before the
    // control that owns it.
    delete own;
    delete panel;
    delete follows;
    delete element;
}

TEST_F(Mouse, MasterDeletedFirstLeavesSlavesDetached)
{
    MouseService* a = AddSlave(Rect(0, 0, 50, 50), 0);
    TraceCapture trace;
    delete master;
    master = nullptr;
    EXPECT_TRUE(trace.Contains("Attention: There are active MouseService slaves for this master."));
    // With no master, these calls are still accepted but have no effect on routing.
    a->Capture();
    a->SetDepth(4);
    xMouseInput(1, 10, 10); // no receiver any more
    root->HandleEvents();
    EXPECT_TRUE(controls[0]->received.empty());
}

TEST(Tracking, ElementFollowsADragInsideItsAreaOnTheTick)
{
    // FakeClock drives the tracking ticks, so moves land only when the test advances it.
    FakeClock clock;
    EventHandler root(nullptr);
    MouseService* master = new MouseService(&root, true);
    Recorder* element = new Recorder(&root, Rect(100, 100, 300, 200));
    TrackingService* tracking = new TrackingService(element);
    tracking->Init(Rect(0, 0, 200, 20)); // the element's title bar
    // Pressed outside the area: nothing moves.
    xMouseInput(1, 150, 150);
    // The area is in element coordinates, so on screen it spans x 100..300 and y 100..120. A press
    // at y 150 is below it.
    xMouseInput(3, 180, 150);
    root.HandleEvents();
    clock.Advance(150);
    root.HandleEvents();
    xMouseInput(2, 180, 150);
    root.HandleEvents();
    EXPECT_EQ(element->GetBounds(), Rect(100, 100, 300, 200));
    // Pressed inside and dragged 30 pixels right within one period: 30 pixels at the next tick.
    xMouseInput(1, 110, 105);
    root.HandleEvents();
    EXPECT_TRUE(tracking->IsTracking());
    // The motion from (110,105) to (140,105) adds up to 30 in x, which is held until the tick.
    xMouseInput(3, 125, 105);
    xMouseInput(3, 140, 105);
    root.HandleEvents();
    EXPECT_EQ(element->GetBounds(), Rect(100, 100, 300, 200));
    clock.Advance(101); // a time has come once it is past
    // After the two passes that follow the advance, the element stands 30 pixels to the right, at
    // 130..330.
    root.HandleEvents();
    root.HandleEvents();
    EXPECT_EQ(element->GetBounds(), Rect(130, 100, 330, 200));
    // The area moved with the element; the capture keeps the drag even far outside it.
    xMouseInput(3, 40, 300);
    root.HandleEvents();
    // The move from (140,105) to (40,300) is -100 in x and +195 in y, giving 30..230 and 295..395
    // after the tick.
    clock.Advance(100);
    root.HandleEvents();
    root.HandleEvents();
    EXPECT_EQ(element->GetBounds(), Rect(30, 295, 230, 395));
    xMouseInput(2, 40, 300);
    root.HandleEvents();
    // Releasing the button ends the drag.
    EXPECT_FALSE(tracking->IsTracking());
    // Deleted mid-drag: the master forgets the capture.
    xMouseInput(1, 35, 300);
    // (35,300) lies in the moved area (x 30..230, y 295..315), so tracking starts again before the
    // delete.
    root.HandleEvents();
    delete tracking;
    EXPECT_EQ(master->GetCaptureHolder(), nullptr);
    delete element;
    delete master;
}

// A drag let go before the first tick still lands where the pointer was released.
TEST(Tracking, ReleaseBeforeTheTickDeliversTheFinalPosition)
{
    // Each case gives a press, its moves, a release, and the bounds expected right after the
    // release.
    struct Case
    {
        const char* name;
        int downX, downY;
        std::vector<std::pair<int, int>> moves;
        int upX, upY;
        HandlerRect expected;
    };
    // Traced: a press at (110,105) released at (140,108) moves the element by (30,3); released at
    // (150,110), by (40,5); released at (90,100), by (-20,-5). A press at y 150 is outside the
    // title bar, so nothing moves.
    const Case cases[] = {
        {"moved then released in place",
         110,
         105,
         {{125, 105}, {140, 108}},
         140,
         108,
         Rect(130, 103, 330, 203)},
        {"released past the last move", 110, 105, {{120, 105}}, 150, 110, Rect(140, 105, 340, 205)},
        {"released without a move", 110, 105, {}, 90, 100, Rect(80, 95, 280, 195)},
        {"pressed outside the area", 150, 150, {{180, 150}}, 190, 160, Rect(100, 100, 300, 200)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        EventHandler root(nullptr);
        MouseService* master = new MouseService(&root, true);
        Recorder* element = new Recorder(&root, Rect(100, 100, 300, 200));
        TrackingService* tracking = new TrackingService(element);
        tracking->Init(Rect(0, 0, 200, 20));
        xMouseInput(1, c.downX, c.downY);
        root.HandleEvents();
        for (const auto& m : c.moves)
            xMouseInput(3, m.first, m.second);
        xMouseInput(2, c.upX, c.upY);
        root.HandleEvents();
        EXPECT_FALSE(tracking->IsTracking());
        EXPECT_EQ(element->GetBounds(), c.expected);
        // Nothing is left over for a later tick.
        clock.Advance(250);
        root.HandleEvents();
        root.HandleEvents();
        EXPECT_EQ(element->GetBounds(), c.expected);
        // The tracking service is deleted before the element it belongs to, and the master is
        // deleted last.
        delete tracking;
        delete element;
        delete master;
    }
}
