// Every control can be deleted at any moment of its life (opening, open, closing) and leaves no handler,
// no scene and no event behind.
#include "ControlRig.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Event/Event.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/UI/DisplayAcronym.h"
#include "GameClient/UI/EditControl.h"
#include "GameClient/UI/PlayerListUI.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xMemory.h"
#include <functional>

namespace
{
// One control kind: name labels failing expectations, and make builds and initialises the control
// under the given owner, returning it as its handler.
struct Maker
{
    const char* name;
    std::function<EventHandler*(EventHandler*)> make;
};

// Each entry leaves its control initialised but unstarted, so the test alone decides when
// ET_Startup arrives; the edit entry uses the same Init arguments as the edit test's fixture.
const Maker cMakers[] = {
    {"edit",
     [](EventHandler* owner) {
         auto* c = xNew EditControl(owner);
         c->Init(7, 24100, 1, 3, 5, 0, 5, EditControl::eCaretBlink);
         return static_cast<EventHandler*>(c);
     }},
    {"timer",
     [](EventHandler* owner) {
         auto* c = xNew TimerControl(owner);
         c->Init(10, TimerControl::eStyleBar, 0);
         c->Set(3000);
         return static_cast<EventHandler*>(c);
     }},
    {"acronym",
     [](EventHandler* owner) {
         auto* c = xNew DisplayAcronym(owner);
         c->Init({320, 240}, 3);
         c->SetAcronym("LIFE");
         return static_cast<EventHandler*>(c);
     }},
    {"players",
     [](EventHandler* owner) {
         auto* c = xNew PlayerListUI(owner);
         c->Init("me", 14);
         return static_cast<EventHandler*>(c);
     }},
};
} // namespace

TEST_F(ControlRig, DeletedAtAnyStepTheyLeaveNothing)
{
    // Made before the baselines are taken, so its own objects and events are part of them.
    PlayerDBService players(&m_root, true);
    const long objects = xMemObjectCount();
    const long events = Event::GetLiveCount();
    const long asserts = xAssertFailureCount();
    // Four kinds times four step counts times two shutdown choices give 32 runs, each deleting the
    // control at a different point of its life; with 0 steps the startup is still queued until the
    // single frame just before the delete.
    for (const Maker& m : cMakers)
        for (int steps : {0, 1, 3, 40})
            for (bool shutdown : {false, true})
            {
                EventHandler* control = m.make(m_pOwner);
                m_pOwner->PostTo(control, ET_Startup);
                Step(steps);
                if (shutdown)
                    m_pOwner->PostTo(control, ET_Shutdown);
                Step(1);
                delete control;
                // Three frames let anything the control queued before it died be handled.
                Step(3);
                EXPECT_EQ(m_pOwner->GetChildCount(), 0) << m.name;
                // The object count must be back at baseline after every run, so a leak is pinned
                // to one kind and step count.
                EXPECT_EQ(xMemObjectCount(), objects) << m.name << " after " << steps;
            }
    m_pOwner->m_events.clear();
    Step(3);
    // Live events are compared only at the end, after every run and three more frames.
    EXPECT_EQ(Event::GetLiveCount(), events);
    EXPECT_EQ(xAssertFailureCount(), asserts);
}
