// The handler tree: queues, delivery passes, posting and sending, geometry flags and names.
#include "GameClient/Event/EventHandler.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xTrace.h"
#include <cstring>
#include <new>

namespace
{
// Pre-incremented for each handler, so the first handler gets serial 1; the serial goes into every
// name.
uint32_t sHandlerSerial = 0;
// Raised by QueueBack and QueueFront and lowered by Dequeue and ClearQueue, so it is the sum of
// m_count over all handlers. GrowQueue moves events without touching it.
long sQueuedTotal = 0;
// Head of the live list: each new handler is linked in at the front and each destructor unlinks
// itself.
EventHandler* sFirstLive = nullptr;

// The one record the delivery passes dequeue into (a Handle must not start another pass).
Event& DeliveryRecord()
{
    // Built on first use and shared by every handler. Each Dequeue in a pass copies the next event
    // into it, overwriting the one before.
    static Event sRecord;
    return sRecord;
}

const char* FullNameOf(const EventHandler* pHandler)
{
    // The pointer stays valid only while the handler lives and is not renamed.
    return pHandler ? pHandler->GetFullName().c_str() : "<Unknown>";
}
} // namespace

// If the first allocation fails, the capacity starts at 0 and GrowQueue retries with 10 on the
// first post. An m_tail of -1 marks an empty ring, so the first QueueBack lands at slot 0.
EventHandler::EventHandler(EventHandler* pParent)
    : m_pParent(pParent), m_pQueue(AllocateQueue(csInitialQueueSize)), m_head(0), m_tail(-1),
      m_capacity(m_pQueue ? csInitialQueueSize : 0), m_count(0), m_active(1), m_visible(1),
      m_bounds(cScreenRect), m_serial(++sHandlerSerial), m_queuedFromHere(0), m_pPrevLive(nullptr),
      m_pNextLive(sFirstLive)
{
    if (m_pNextLive)
        m_pNextLive->m_pPrevLive = this;
    sFirstLive = this;
    if (m_pParent)
        m_pParent->AddChild(this);
    // Gives the name (serial) and a full name prefixed by the parent's full name and a colon. For
    // example, handler 2 under a parent named Root with serial 1 gets Root(1):(2).
    SetName("");
}

EventHandler::~EventHandler()
{
    // Unlinked first, so the walk in ForgetThisSourceEverywhere never visits this handler.
    if (m_pPrevLive)
        m_pPrevLive->m_pNextLive = m_pNextLive;
    else
        sFirstLive = m_pNextLive;
    if (m_pNextLive)
        m_pNextLive->m_pPrevLive = m_pPrevLive;
    // Emptying the own queue first uncounts the events this handler posted to itself, so the walk
    // does not look for them elsewhere. The qualified call runs the base version even where a
    // derived class overrides it.
    EventHandler::ClearQueue();
    ForgetThisSourceEverywhere();
    // FreeQueue runs each slot's destructor, which lowers the live event count by the capacity.
    FreeQueue(m_pQueue, m_capacity);
    m_pQueue = nullptr;
    m_count = 0;
    m_capacity = 0;
    if (m_pParent)
        m_pParent->RemoveChild(this);
    if (!m_children.empty())
    {
        // Only reported: the children stay alive and become roots.
        xReportHere("**** Attention: An EventHandler is being deleted while it has children.");
        // Children outlive this handler; they must not keep pointing at it.
        for (EventHandler* pChild : m_children)
            if (pChild->m_pParent == this)
                pChild->m_pParent = nullptr;
    }
}

void EventHandler::CountQueued(const Event& event)
{
    // Events without a source are not counted anywhere.
    if (EventHandler* pSource = event.GetSource())
        ++pSource->m_queuedFromHere;
}

void EventHandler::CountUnqueued(const Event& event)
{
    EventHandler* pSource = event.GetSource();
    // The guard keeps the count at zero instead of letting it wrap below.
    if (pSource && pSource->m_queuedFromHere > 0)
        --pSource->m_queuedFromHere;
}

uint32_t EventHandler::ForgetSourceOf(Event& event, const EventHandler* pGone)
{
    // Compares addresses only and never dereferences pGone, so pGone may already be in its
    // destructor.
    if (event.GetSource() != pGone)
        return 0;
    event.SetSource(nullptr);
    return 1;
}

uint32_t EventHandler::ForgetSource(const EventHandler* pGone)
{
    uint32_t forgotten = 0;
    for (uint32_t i = 0; i < m_count; ++i)
        forgotten += ForgetSourceOf(m_pQueue[(m_head + i) % m_capacity], pGone);
    return forgotten;
}

// Most handlers go with nothing of theirs queued anywhere, and then this costs nothing. Otherwise the
// parent, where a child's answers wait, is looked at first, and the walk over the live handlers stops as
// soon as every event counted has been found.
void EventHandler::ForgetThisSourceEverywhere()
{
    auto forgetIn = [this](EventHandler* pHolder) {
        uint32_t forgotten = pHolder->ForgetSource(this);
        // Clamped at zero. Say three events are counted and two are found at the parent: one is
        // left, so the walk over the live list runs until that last one turns up.
        m_queuedFromHere = forgotten < m_queuedFromHere ? m_queuedFromHere - forgotten : 0;
    };
    if (m_pParent && m_queuedFromHere > 0)
        forgetIn(m_pParent);
    // The parent is on the live list too, but a second visit finds nothing because its matches are
    // already cleared. ForgetSource is virtual, so queues a derived handler keeps outside the ring
    // are searched as well.
    for (EventHandler* p = sFirstLive; p && m_queuedFromHere > 0; p = p->m_pNextLive)
        forgetIn(p);
    // The event a pass is handling right now may come from this handler too.
    ForgetSourceOf(DeliveryRecord(), this);
}

Event* EventHandler::AllocateQueue(uint32_t capacity)
{
    // Raw memory from xMemAlloc; each slot is then built in place so that QueueBack can assign
    // into it. Every slot takes a fresh serial from the event counter.
    void* block = xMemAlloc(sizeof(Event) * capacity, eAllocObject, __FILE__, __LINE__);
    if (!block)
        return nullptr;
    Event* pQueue = static_cast<Event*>(block);
    for (uint32_t i = 0; i < capacity; ++i)
        new (pQueue + i) Event();
    return pQueue;
}

void EventHandler::FreeQueue(Event* pQueue, uint32_t capacity)
{
    if (!pQueue)
        return;
    // Each slot built in place is destroyed by hand before the block is returned.
    for (uint32_t i = 0; i < capacity; ++i)
        pQueue[i].~Event();
    xMemFree(pQueue, eAllocObject, __FILE__, __LINE__);
}

void EventHandler::SetState(const HandlerState& state)
{
    m_active = state.active;
    m_visible = state.visible;
    m_bounds = state.bounds;
    // Changed runs even when nothing differs, unlike SetBounds and SetVisible.
    Changed();
}

void EventHandler::HandleEvents()
{
    Event& event = DeliveryRecord();
    uint32_t now = xTickCount();
    // Starting at tick 1000, the deadline is 1200. An event handled while the clock passes 1200
    // ends the own part of the pass, and the rest stays queued for the next pass.
    const uint32_t deadline = now + csPassBudgetMs;
    // Checked before each event (the time only moves while Handle runs). Signed difference, so the
    // budget also holds across the wrap of the 32-bit clock.
    while (static_cast<int32_t>(deadline - now) > 0)
    {
        uint32_t type = Dequeue(&event);
        if (type == ET_None)
            break;
        // The stop marker has been dequeued and is not handled. It ends only this handler's own
        // part; the children's passes below still run.
        if (type == ET_IdleStopHandlingEvents)
            break;
        TraceDelivery("Handle", event, this, event.GetSource());
        // Events that Handle posts back to this handler join the tail and may be handled in this
        // same pass while the budget lasts.
        Handle(event);
        now = xTickCount();
    }
    // An inactive handler still drains its own queue, but its children get no pass.
    if (IsActive())
    {
        // Re-read the count each step: children added during the pass get theirs in the same round.
        for (int i = 0; i < GetChildCount(); ++i)
            m_children[static_cast<size_t>(i)]->HandleEvents();
    }
}

int16_t EventHandler::Post(const Event& event)
{
    // ET_None events are dropped, and the result is 0 either way.
    if (event.GetType() == ET_None)
        return 0;
    TraceDelivery("Post", event, this, event.GetSource());
    QueueBack(event);
    return 0;
}

int16_t EventHandler::Handle(Event&) { return 0; }

int16_t EventHandler::SetActive(int16_t active)
{
    int16_t old = m_active;
    m_active = active;
    // Changed fires even when the value stays the same.
    Changed();
    return old;
}

int16_t EventHandler::IsActive() const { return m_active; }

int16_t EventHandler::IsActiveInTree() const
{
    for (const EventHandler* p = this; p; p = p->m_pParent)
        if (!p->IsActive())
            return 0;
    return 1;
}

int16_t EventHandler::SetVisible(int16_t visible)
{
    // Returns the unchanged value without calling Changed.
    if (visible == m_visible)
        return visible;
    int16_t old = m_visible;
    m_visible = visible;
    Changed();
    return old;
}

int16_t EventHandler::IsVisible() const { return m_visible; }

int16_t EventHandler::IsVisibleInTree() const
{
    for (const EventHandler* p = this; p; p = p->m_pParent)
        if (!p->IsVisible())
            return 0;
    return 1;
}

HandlerPoint EventHandler::MoveBy(HandlerPoint offset)
{
    HandlerRect r = GetBounds();
    r.left = static_cast<int16_t>(r.left + offset.x);
    r.right = static_cast<int16_t>(r.right + offset.x);
    r.top = static_cast<int16_t>(r.top + offset.y);
    r.bottom = static_cast<int16_t>(r.bottom + offset.y);
    // Moving by {0,0} leaves the bounds equal, so SetBounds calls no Changed; the offset is
    // returned as given.
    SetBounds(r);
    return offset;
}

HandlerRect EventHandler::SetBounds(const HandlerRect& bounds)
{
    HandlerRect old = m_bounds;
    if (!(bounds == m_bounds))
    {
        m_bounds = bounds;
        Changed();
    }
    return old;
}

HandlerRect EventHandler::GetBounds() const { return m_bounds; }

// Bounds are relative to the parent's top-left corner, summed up the chain. A child at left 10,
// top 20 inside a parent whose screen left is 100 and top 50 ends at left 110, top 70.
HandlerRect EventHandler::GetScreenBounds() const
{
    HandlerRect r = GetBounds();
    if (!m_pParent)
        return r;
    HandlerRect parent = m_pParent->GetScreenBounds();
    r.left = static_cast<int16_t>(r.left + parent.left);
    r.right = static_cast<int16_t>(r.right + parent.left);
    r.top = static_cast<int16_t>(r.top + parent.top);
    r.bottom = static_cast<int16_t>(r.bottom + parent.top);
    return r;
}

void EventHandler::CenterOnScreen(int16_t width, int16_t height)
{
    int screenWidth = cScreenRect.right - cScreenRect.left;
    int screenHeight = cScreenRect.bottom - cScreenRect.top;
    // The offset is added to the present position through MoveBy. The result is therefore centred
    // only when the bounds start at the screen rectangle's top-left corner.
    MoveBy(HandlerPoint{static_cast<int16_t>((screenWidth - width) / 2),
                        static_cast<int16_t>((screenHeight - height) / 2)});
}

void EventHandler::PostTo(EventHandler* pDestination, uint32_t type)
{
    // Post copies the event into the queue, so this local may go as soon as the call returns.
    Event event(type);
    PostTo(pDestination, event);
}

void EventHandler::PostTo(EventHandler* pDestination, Event& event)
{
    if (!xVerify(pDestination))
        return;
    if (event.GetType() == ET_None)
        return;
    // The caller's event is changed: its source becomes this handler.
    event.SetSource(this);
    pDestination->Post(event);
}

void EventHandler::PostToChildren(uint32_t type)
{
    Event event(type);
    PostToChildren(event);
}

void EventHandler::PostToChildren(Event& event)
{
    if (event.GetType() == ET_None)
        return;
    event.SetSource(this);
    // The count is re-read each step, and each child's Post takes its own copy of the one event.
    for (int i = 0; i < GetChildCount(); ++i)
    {
        EventHandler* pChild = m_children[static_cast<size_t>(i)];
        TraceDelivery("Post", event, pChild, this);
        pChild->Post(event);
    }
}

int16_t EventHandler::SendTo(EventHandler* pDestination, uint32_t type)
{
    Event event(type);
    return SendTo(pDestination, event);
}

int16_t EventHandler::SendTo(EventHandler* pDestination, Event& event)
{
    if (!xVerify(pDestination))
        return 0;
    event.SetSource(this);
    if (event.GetType() == ET_None)
        return 0;
    TraceDelivery("Send", event, pDestination, this);
    TraceDelivery("Handle", event, pDestination, this);
    // Runs the receiver's Handle at once on the caller's event and passes back its result.
    return pDestination->Handle(event);
}

int16_t EventHandler::SendToChildren(uint32_t type)
{
    Event event(type);
    return SendToChildren(event);
}

int16_t EventHandler::SendToChildren(Event& event)
{
    if (event.GetType() == ET_None)
        return 0;
    event.SetSource(this);
    for (int i = 0; i < GetChildCount(); ++i)
    {
        EventHandler* pChild = m_children[static_cast<size_t>(i)];
        TraceDelivery("Send", event, pChild, this);
        TraceDelivery("Handle", event, pChild, this);
        // The children's results are ignored.
        pChild->Handle(event);
    }
    return 0;
}

void EventHandler::Changed()
{
    // Spreads depth-first through the whole subtree.
    for (int i = 0; i < GetChildCount(); ++i)
        m_children[static_cast<size_t>(i)]->Changed();
}

EventHandler* EventHandler::GetParent() const
{
    // A null parent trips the assertion; if the assertion returns, null comes back.
    xAssert(m_pParent);
    return m_pParent;
}

EventHandler* EventHandler::GetRoot()
{
    EventHandler* p = this;
    while (p->m_pParent)
        p = p->m_pParent;
    return p;
}

void EventHandler::AddChild(EventHandler* pChild)
{
    if (!xVerify(pChild))
        return;
    // There is no duplicate check: a child added twice gets two passes and two copies of each
    // broadcast.
    m_children.push_back(pChild);
}

void EventHandler::RemoveChild(EventHandler* pChild)
{
    if (!xVerify(pChild))
        return;
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
    {
        if (*it == pChild)
        {
            // Only the first match is removed.
            m_children.erase(it);
            return;
        }
    }
    xReportHere("ERROR: EventHandler::RemoveChild() couldn't find child.");
}

int EventHandler::GetChildCount() const { return static_cast<int>(m_children.size()); }

EventHandler* EventHandler::GetChild(int index) const
{
    if (!xVerify(index >= 0 && index < GetChildCount()))
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

bool EventHandler::MakeRoomInQueue()
{
    if (IsQueueFull())
        GrowQueue();
    // Still full after growing means the ring already holds csMaxQueueSize events or the new block
    // could not be allocated.
    if (IsQueueFull())
    {
        // Fatal: unwinds to the main loop, which ends the program with message 7.
        xReportHere("ERROR: EventHandler event queue overflow.");
        xThrow(7);
        return false;
    }
    return true;
}

void EventHandler::QueueBack(const Event& event)
{
    if (!MakeRoomInQueue())
        return;
    // From the empty marker -1 this lands at 0; otherwise it wraps at m_capacity.
    m_tail = static_cast<int32_t>((static_cast<uint32_t>(m_tail + 1)) % m_capacity);
    ++m_count;
    ++sQueuedTotal;
    m_pQueue[m_tail] = event;
    CountQueued(event);
}

void EventHandler::QueueFront(const Event& event)
{
    if (!MakeRoomInQueue())
        return;
    m_head = m_head == 0 ? m_capacity - 1 : m_head - 1;
    // On an empty ring the single event is both head and tail. After ClearQueue it goes into the
    // last slot.
    if (m_count == 0)
        m_tail = static_cast<int32_t>(m_head);
    ++m_count;
    ++sQueuedTotal;
    m_pQueue[m_head] = event;
    CountQueued(event);
}

uint32_t EventHandler::Dequeue(Event* pOut)
{
    if (m_count == 0)
        return 0;
    // The type is read before the copy, so the caller learns it even when pOut is null.
    uint32_t type = m_pQueue[m_head].GetType();
    CountUnqueued(m_pQueue[m_head]);
    if (pOut)
        *pOut = m_pQueue[m_head];
    --m_count;
    --sQueuedTotal;
    // The slot keeps its stale copy until it is overwritten; only the m_count slots from m_head
    // count as queued.
    m_head = (m_head + 1) % m_capacity;
    return type;
}

void EventHandler::ClearQueue()
{
    for (uint32_t i = 0; i < m_count; ++i)
        CountUnqueued(m_pQueue[(m_head + i) % m_capacity]);
    sQueuedTotal -= m_count;
    m_count = 0;
    m_head = 0;
    m_tail = -1;
}

bool EventHandler::IsQueueFull() const { return m_count >= m_capacity; }

void EventHandler::GrowQueue()
{
    if (m_capacity >= csMaxQueueSize)
        return;
    // A capacity of 0 (a failed first allocation) restarts at 10. Otherwise the capacity triples
    // and is capped, so 90 grows to 180 rather than 270.
    uint32_t capacity = m_capacity == 0 ? csInitialQueueSize : m_capacity * 3;
    if (capacity > csMaxQueueSize)
        capacity = csMaxQueueSize;
    Event* pQueue = AllocateQueue(capacity);
    if (!pQueue)
        return; // keep the old queue; the caller reports the overflow
    // Oldest first; the events stay queued throughout, so the counts of their sources do not change.
    for (uint32_t i = 0; i < m_count; ++i)
        pQueue[i] = m_pQueue[(m_head + i) % m_capacity];
    // Freed only after the copies, since the old slots are their source.
    FreeQueue(m_pQueue, m_capacity);
    m_pQueue = pQueue;
    m_capacity = capacity;
    m_head = 0;
    // Events now sit in slots 0 to m_count - 1, so the tail is the last of them, or -1 when the
    // queue is empty.
    m_tail = static_cast<int32_t>(m_count) - 1;
}

void EventHandler::SetName(const char* text)
{
    // A null text acts as empty, and the serial suffix is always appended. Children named earlier
    // keep the old prefix in their full names.
    m_name = text ? text : "";
    m_name.append("(").append(std::to_string(m_serial)).append(")");
    m_fullName.clear();
    if (m_pParent)
        m_fullName.append(m_pParent->GetFullName()).append(":");
    m_fullName.append(m_name);
}

long EventHandler::GetQueuedEventTotal() { return sQueuedTotal; }

// Only the own ring counts here; the time is ignored.
bool EventHandler::HasOwnPendingWork(uint32_t) const { return m_count > 0; }

bool EventHandler::GetOwnDueTime(uint32_t&) const { return false; }

bool EventHandler::HasPendingWorkInTree(uint32_t now) const
{
    if (HasOwnPendingWork(now))
        return true;
    // The own queue counts even when the handler is inactive. This matches HandleEvents, which
    // drains that queue but skips the children.
    if (!IsActive())
        return false;
    for (const EventHandler* pChild : m_children)
        if (pChild->HasPendingWorkInTree(now))
            return true;
    return false;
}

bool EventHandler::GetNextDueTimeInTree(uint32_t& due) const
{
    bool found = GetOwnDueTime(due);
    if (!IsActive())
        return found;
    for (const EventHandler* pChild : m_children)
    {
        uint32_t childDue = 0;
        // The signed difference keeps the comparison right across the clock wrap. A due of
        // 0xFFFFFFF0 and a child due of 0x10 give +0x20, so the child is later.
        if (pChild->GetNextDueTimeInTree(childDue) && (!found || static_cast<int32_t>(childDue - due) < 0))
        {
            due = childDue;
            found = true;
        }
    }
    return found;
}

void EventHandler::TraceDelivery(const char* verb, const Event& event, const EventHandler* pTo,
                                 const EventHandler* pFrom)
{
    // Checked first, so no debug name is built while tracing is quiet.
    if (!xTraceVerbose())
        return;
    static const char cDashes[] = "----------";
    size_t verbLength = std::strlen(verb);
    // Pads the verb to ten characters: Post (4 characters) gets six dashes, and verbs of 10 or
    // more characters get none.
    const char* pad = cDashes + (verbLength < 10 ? verbLength : 10);
    xTrace("-----%s%s %s --To-- %s --From-- %s", verb, pad, event.GetDebugName(), FullNameOf(pTo),
           FullNameOf(pFrom));
}
