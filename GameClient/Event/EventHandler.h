// Base of everything that receives events: a node of the handler tree with its own circular event queue.
// Post queues an event for the handler's next delivery pass; Send hands it to Handle at once.
#pragma once
#include "GameClient/Event/Event.h"
#include "GameClient/Event/HandlerGeometry.h"
#include "XPlat/X/xMemory.h"
#include <string>
#include <vector>

class EventHandler : public xObject
{
public:
    // Queue capacities: 10, then 30, 90 and at most 180 events.
    static constexpr uint32_t csInitialQueueSize = 10;
    static constexpr uint32_t csMaxQueueSize = 180;
    // Time one handler may spend on its own queue in one pass.
    static constexpr uint32_t csPassBudgetMs = 200;

    // The parent (may be null) adopts the new handler at once.
    explicit EventHandler(EventHandler* pParent);
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    virtual void SetState(const HandlerState& state);
    virtual ~EventHandler();
    // One delivery pass: this handler's queue, then (while active) every child's pass.
    virtual void HandleEvents();
    virtual int16_t Post(const Event& event);
    virtual int16_t Handle(Event& event);
    virtual int16_t SetActive(int16_t active);
    virtual int16_t IsActive() const;
    virtual int16_t IsActiveInTree() const;
    virtual int16_t SetVisible(int16_t visible);
    virtual int16_t IsVisible() const;
    virtual int16_t IsVisibleInTree() const;
    virtual HandlerPoint MoveBy(HandlerPoint offset);
    virtual HandlerRect SetBounds(const HandlerRect& bounds);
    virtual HandlerRect GetBounds() const;
    virtual HandlerRect GetScreenBounds() const;
    virtual void CenterOnScreen(int16_t width, int16_t height);
    virtual void PostTo(EventHandler* pDestination, uint32_t type);
    virtual void PostTo(EventHandler* pDestination, Event& event);
    virtual void PostToChildren(uint32_t type);
    virtual void PostToChildren(Event& event);
    virtual int16_t SendTo(EventHandler* pDestination, uint32_t type);
    virtual int16_t SendTo(EventHandler* pDestination, Event& event);
    virtual int16_t SendToChildren(uint32_t type);
    virtual int16_t SendToChildren(Event& event);
    // Something about the handler changed; drawing classes mark themselves for redraw.
    virtual void Changed();
    virtual EventHandler* GetParent() const;
    virtual EventHandler* GetRoot();
    virtual void AddChild(EventHandler* pChild);
    virtual void RemoveChild(EventHandler* pChild);
    virtual int GetChildCount() const;
    virtual void QueueBack(const Event& event);
    virtual void QueueFront(const Event& event);
    // Takes the oldest event into pOut (may be null); returns its type, 0 when the queue is empty.
    virtual uint32_t Dequeue(Event* pOut);
    virtual void ClearQueue();
    // True when the queue is full at its present capacity (it grows on the next post).
    virtual bool IsQueueFull() const;
    // True when the queue cannot take one more event at all (csMaxQueueSize queued).
    bool IsQueueAtLimit() const { return m_count >= csMaxQueueSize; }
    virtual void GrowQueue();

    // Name = text + "(" + serial + ")"; the full name is fixed now from the parent's full name.
    void SetName(const char* text);
    const std::string& GetName() const { return m_name; }
    const std::string& GetFullName() const { return m_fullName; }
    uint32_t GetSerial() const { return m_serial; }
    EventHandler* GetChild(int index) const;
    uint32_t GetQueueCount() const { return m_count; }
    uint32_t GetQueueCapacity() const { return m_capacity; }

    // For the main loop's decision to sleep. Events queued at all handlers together (cheap, but it counts
    // queues in frozen subtrees too):
    static long GetQueuedEventTotal();
    // True when a pass over this tree would do something now: a queue holding events, a deferred parent
    // event waiting at a started screen, or a timer due. Frozen subtrees are skipped.
    bool HasPendingWorkInTree(uint32_t now) const;
    // The earliest due time of a running timer in this tree outside frozen subtrees; false when none runs.
    bool GetNextDueTimeInTree(uint32_t& due) const;

    // Events waiting in any handler's queue whose source is this handler.
    uint32_t GetQueuedFromHereCount() const { return m_queuedFromHere; }

protected:
    // Queued events outlive their source: every handler keeps a count of the queued events it sent, and
    // a handler that goes clears itself as the source of each of them (so no trace reads a deleted
    // handler and no source check matches a handler later made at the same address). Queues kept outside
    // the base ring (the deferred events of a screen) count and forget through these too.
    static void CountQueued(const Event& event);
    static void CountUnqueued(const Event& event);
    // Clears pGone as the source of every event queued here; returns how many were cleared.
    virtual uint32_t ForgetSource(const EventHandler* pGone);
    static uint32_t ForgetSourceOf(Event& event, const EventHandler* pGone);

    virtual bool HasOwnPendingWork(uint32_t now) const;
    virtual bool GetOwnDueTime(uint32_t& due) const;

    // Writes the verbose delivery line "-----<verb><dashes> <event> --To-- <receiver> --From-- <source>".
    static void TraceDelivery(const char* verb, const Event& event, const EventHandler* pTo,
                              const EventHandler* pFrom);

    EventHandler* m_pParent;

private:
    void ForgetThisSourceEverywhere();
    bool MakeRoomInQueue();
    static Event* AllocateQueue(uint32_t capacity);
    static void FreeQueue(Event* pQueue, uint32_t capacity);

    Event* m_pQueue;
    uint32_t m_head;
    int32_t m_tail;
    uint32_t m_capacity;
    uint32_t m_count;
    std::vector<EventHandler*> m_children;
    int16_t m_active;
    int16_t m_visible;
    HandlerRect m_bounds;
    uint32_t m_serial;
    std::string m_name;
    std::string m_fullName;
    uint32_t m_queuedFromHere;
    // Every live handler, attached or not, so that the queues holding events from a deleted handler can be
    // found without relying on the tree.
    EventHandler* m_pPrevLive;
    EventHandler* m_pNextLive;
};
