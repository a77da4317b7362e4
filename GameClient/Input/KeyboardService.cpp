// Keyboard focus and key routing.
#include "GameClient/Input/KeyboardService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>

// The single master, set by the master's constructor and cleared by its destructor. A slave looks
// it up only while it is being constructed, so the master must exist before any slave.
KeyboardService* KeyboardService::sm_pMaster = nullptr;

KeyboardService::KeyboardService(EventHandler* pParent, bool bMaster)
    : EventHandler(pParent), m_bMaster(bMaster)
{
    if (m_bMaster)
    {
        SetName("KeyboardServiceMASTER");
        // After the report, a second master still takes over sm_pMaster; the earlier master keeps
        // its own slaves.
        if (sm_pMaster)
            xReportHere("ERROR: KeyboardService master already instantiated.");
        sm_pMaster = this;
        return;
    }
    SetName("KeyboardService");
    if (!pParent)
        xReportHere("ERROR: A KeyboardService slave must have a parent.");
    if (!sm_pMaster)
    {
        // A slave built before the master keeps m_pMaster null. It never joins a focus order, and
        // HasFocus stays false for it.
        xReportHere("ERROR: KeyboardService master not instantiated yet.");
        return;
    }
    m_pMaster = sm_pMaster;
    // Slaves are appended in construction order. This is the order that TakeFocus and MoveFocusOn
    // rotate.
    m_pMaster->m_order.push_back(this);
}

KeyboardService::~KeyboardService()
{
    if (m_bMaster)
    {
        if (!m_order.empty())
            xReportHere("Attention: There are active KeyboardService slaves for this master.");
        // Slaves that outlive their master must not reach it any more.
        for (KeyboardService* pSlave : m_order)
            pSlave->m_pMaster = nullptr;
        m_order.clear();
        m_pFocus = nullptr;
        // Only the master that is registered clears the static, so destroying a master that was
        // replaced leaves the newer one in place.
        if (sm_pMaster == this)
            sm_pMaster = nullptr;
        return;
    }
    // Leaving through Detach clears the master's focus if this slave held it. No ET_KeyLostFocus
    // is sent to the parent in that case.
    if (m_pMaster)
        m_pMaster->Detach(this);
}

void KeyboardService::Detach(KeyboardService* pSlave)
{
    // The erase-remove idiom drops every entry that points to the slave, not just the first one.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), pSlave), m_order.end());
    if (m_pFocus == pSlave)
        m_pFocus = nullptr;
}

// This is false for the master itself, whose m_pMaster is null, and for a slave that never
// registered.
bool KeyboardService::HasFocus() const { return m_pMaster && m_pMaster->m_pFocus == this; }

void KeyboardService::SetFocusPrev()
{
    xReportHere("KeyboardService::SetFocusPrev() has not been implemented");
}

void KeyboardService::Flush()
{
    // The platform key buffer is emptied, and so are any ET_Key events the master has already
    // posted but not yet handled.
    xFlushKeys();
    if (sm_pMaster)
        sm_pMaster->ClearQueue();
}

void KeyboardService::HandleEvents()
{
    if (m_bMaster)
    {
        // A holder that went inactive with its control (a screen closing its entry field) sits in a
        // frozen subtree, where its own idle pass never runs: move the focus on from here, before any
        // key is handed out, so the next field takes the keys.
        if (m_pFocus && !m_pFocus->IsActive())
            MoveFocusOn();
        // The peek call leaves the key in the buffer, so the loop ends without taking anything
        // when it is empty. The next call then takes the key that was peeked.
        while (xGetKey(cGetKeyNoWait | cGetKeyPeek | cGetKeyNoPump) != 0)
        {
            uint16_t key = xGetKey(cGetKeyNoWait | cGetKeyNoPump);
            // When the master's queue is full, the key is dropped with a trace instead of waiting
            // for room.
            if (IsQueueAtLimit())
                xTrace("Beep: Keyboard buffer overflow.");
            else
            {
                Event event(ET_Key);
                event.SetParam(0, static_cast<int16_t>(key));
                PostTo(this, event);
            }
            PumpOneMessage();
        }
    }
    else if (HasFocus() && !IsActive())
    {
        // A holder that went inactive sends itself ET_KeyChangeFocus. Its own Handle turns that
        // into the master's MoveFocusOn.
        Event change(ET_KeyChangeFocus);
        SendTo(this, change);
    }
    EventHandler::HandleEvents();
}

int16_t KeyboardService::Handle(Event& event)
{
    int16_t key = 0;
    if (m_bMaster)
    {
        switch (event.GetType())
        {
        case ET_Key:
            // The result is whatever the holder's Handle returns, and the holder relays the key to
            // its parent.
            if (m_pFocus)
                return SendTo(m_pFocus, event);
            event.GetParam(0, key);
            xTrace("**** Attention: No KeyboardService with focus.  KEY PRESS '%c' IS LOST! ****",
                   key & 0xFF);
            return 0;
        case ET_KeyFlushBuffer:
            Flush();
            return 0;
        default:
            return EventHandler::Handle(event);
        }
    }
    switch (event.GetType())
    {
    case ET_Key:
        // An active holder forwards the key to its control. Without a parent the key is dropped
        // and 0 is returned.
        if (IsActive())
            return m_pParent ? SendTo(m_pParent, event) : 0;
        event.GetParam(0, key);
        xTrace("**** Attention: KeyboardService with focus is inactive.  KEY PRESS '%c' IS LOST! ****",
               key & 0xFF);
        return 0;
    case ET_KeySetFocus:
        if (!m_pMaster)
            return 0;
        // ET_KeySetFocus is decided by activity: an active slave takes the focus, and an inactive
        // holder gives it up.
        if (IsActive())
            m_pMaster->TakeFocus(this);
        else if (HasFocus())
            m_pMaster->ReleaseFocus();
        return 0;
    case ET_KeyChangeFocus:
        if (m_pMaster)
            m_pMaster->MoveFocusOn();
        return 0;
    case ET_KeyHasFocus:
        return HasFocus() ? 1 : 0;
    case ET_KeyFlushBuffer:
        Flush();
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}

void KeyboardService::ReleaseFocus()
{
    // The focus is cleared before ET_KeyLostFocus goes out, so the old parent already sees
    // HasFocus as false while it handles the event.
    KeyboardService* pOld = m_pFocus;
    if (!pOld)
        return;
    m_pFocus = nullptr;
    if (pOld->m_pParent)
    {
        Event lost(ET_KeyLostFocus);
        SendTo(pOld->m_pParent, lost);
    }
    xTrace("KeyboardControl: Lost keyboard focus.");
}

void KeyboardService::TakeFocus(KeyboardService* pSlave)
{
    // An inactive slave cannot take the focus. Taking it again as the current holder does nothing,
    // so no lost and got pair is sent.
    if (!pSlave->IsActive() || m_pFocus == pSlave)
        return;
    ReleaseFocus();
    auto it = std::find(m_order.begin(), m_order.end(), pSlave);
    // Only the prefix up to the slave is rotated, which brings it to the front and keeps the
    // others in order. For example, taking C in [A, B, C] gives [C, A, B].
    if (it != m_order.end())
        std::rotate(m_order.begin(), it, it + 1);
    // The new holder is set before ET_KeyGotFocus, so its parent sees HasFocus as true.
    m_pFocus = pSlave;
    if (pSlave->m_pParent)
    {
        Event got(ET_KeyGotFocus);
        SendTo(pSlave->m_pParent, got);
    }
    xTrace("KeyboardControl: Got keyboard focus.");
}

// Round robin among the active slaves in the order of first registration.
void KeyboardService::MoveFocusOn()
{
    // With fewer than two slaves there is nothing to move to. Even an inactive single holder keeps
    // the focus.
    if (m_order.size() < 2)
        return;
    // The holder stands at the front, so the search skips it. With no holder, the front slave is a
    // candidate too.
    size_t start = m_pFocus ? 1 : 0;
    KeyboardService* pNext = nullptr;
    for (size_t i = start; i < m_order.size() && !pNext; ++i)
        if (m_order[i]->IsActive())
            pNext = m_order[i];
    // If no other slave is active, the focus stays where it is, even on an inactive holder.
    if (!pNext)
        return;
    // Rotating the whole order sends the skipped and previous slaves to the back. For example, [A,
    // B, C] with B inactive becomes [C, A, B].
    while (m_order.front() != pNext)
        std::rotate(m_order.begin(), m_order.begin() + 1, m_order.end());
    // The old holder's parent hears ET_KeyLostFocus before the new one's parent hears
    // ET_KeyGotFocus.
    ReleaseFocus();
    TakeFocus(pNext);
}
