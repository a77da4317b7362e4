// Pointer routing by depth and capture.
#include "GameClient/Input/MouseService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xMouseInput.h"
#include <algorithm>

// Unlike the keyboard master, a second mouse master is refused. It stays unregistered and never
// receives input.
MouseService* MouseService::sm_pMaster = nullptr;

MouseService::MouseService(EventHandler* pParent, bool bMaster) : EventHandler(pParent), m_bMaster(bMaster)
{
    if (m_bMaster)
    {
        SetName("MouseServiceMASTER");
        if (sm_pMaster)
        {
            xReportHere("ERROR: MouseService master already instantiated.");
            return;
        }
        sm_pMaster = this;
        // The static Receive is registered with this master as its context, so platform input
        // reaches MouseInput.
        xSetMouseReceiver(&Receive, this);
        return;
    }
    SetName("MouseService");
    if (!pParent)
        xReportHere("ERROR: A MouseService slave must have a parent.");
    if (!sm_pMaster)
    {
        xReportHere("ERROR: MouseService master not instantiated yet.");
        return;
    }
    m_pMaster = sm_pMaster;
    // The slave is placed by its current depth, which is 0 until SetDepth is called.
    m_pMaster->Insert(this);
}

MouseService::~MouseService()
{
    if (m_bMaster)
    {
        if (!m_slaves.empty())
            xReportHere("Attention: There are active MouseService slaves for this master.");
        for (MouseService* pSlave : m_slaves)
            pSlave->m_pMaster = nullptr;
        m_slaves.clear();
        m_pCapture = nullptr;
        if (sm_pMaster == this)
        {
            sm_pMaster = nullptr;
            // Unregistering here stops the platform from calling Receive with a destroyed master
            // as context.
            xSetMouseReceiver(nullptr, nullptr);
        }
        return;
    }
    if (m_pMaster)
        m_pMaster->Detach(this);
}

void MouseService::Insert(MouseService* pSlave)
{
    // The slave goes before the first deeper slave, so it comes last among its equals. For
    // example, inserting depth 2 into depths [0, 2, 2, 5] puts it at index 3.
    auto at = std::find_if(m_slaves.begin(), m_slaves.end(),
                           [&](const MouseService* s) { return s->m_depth > pSlave->m_depth; });
    m_slaves.insert(at, pSlave);
}

void MouseService::Detach(MouseService* pSlave)
{
    m_slaves.erase(std::remove(m_slaves.begin(), m_slaves.end(), pSlave), m_slaves.end());
    // A holder that goes takes its capture with it.
    if (m_pCapture == pSlave)
        m_pCapture = nullptr;
}

void MouseService::SetDepth(int32_t depth)
{
    m_depth = depth;
    if (!m_pMaster)
        return;
    // Removing and reinserting keeps m_slaves sorted, and the slave now counts as the newest among
    // its new depth.
    m_pMaster->m_slaves.erase(std::remove(m_pMaster->m_slaves.begin(), m_pMaster->m_slaves.end(), this),
                              m_pMaster->m_slaves.end());
    m_pMaster->Insert(this);
}

void MouseService::Capture()
{
    // Capture replaces any other holder without telling it.
    if (m_pMaster)
        m_pMaster->m_pCapture = this;
}

void MouseService::ReleaseCapture()
{
    // Only the current holder can release, so a late release does not take the capture from
    // another slave.
    if (m_pMaster && m_pMaster->m_pCapture == this)
        m_pMaster->m_pCapture = nullptr;
}

HandlerRect MouseService::SetBounds(const HandlerRect& bounds)
{
    // Once bounds have been set, GetArea uses them from then on instead of the parent's area.
    m_ownBounds = true;
    return EventHandler::SetBounds(bounds);
}

HandlerRect MouseService::GetArea() const
{
    // Without its own bounds, the slave uses its parent's screen bounds at the moment of the call,
    // so it follows the parent as it moves or resizes.
    if (m_ownBounds || !m_pParent)
        return GetScreenBounds();
    return m_pParent->GetScreenBounds();
}

void MouseService::Receive(void* context, int action, int x, int y)
{
    // The coordinates are narrowed to int16_t before routing.
    static_cast<MouseService*>(context)->MouseInput(action, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void MouseService::Deliver(MouseService* pSlave, uint32_t type, int16_t x, int16_t y)
{
    // A slave without a parent has nobody to tell, so the input is dropped.
    if (!pSlave->m_pParent)
        return;
    HandlerRect area = pSlave->GetArea();
    Event event(type);
    // For example, with the area at left 100, top 50 and the point at (130, 70), parameters 0 and
    // 1 are (30, 20) and parameters 2 and 3 are (130, 70).
    event.SetParam(0, static_cast<int16_t>(x - area.left));
    event.SetParam(1, static_cast<int16_t>(y - area.top));
    event.SetParam(2, x);
    event.SetParam(3, y);
    // The event is posted from the slave to its parent, so the parent handles it later, not within
    // this call.
    pSlave->PostTo(pSlave->m_pParent, event);
}

void MouseService::MouseInput(int action, int16_t x, int16_t y)
{
    uint32_t type = 0;
    if (action == eActionDown)
        type = ET_MouseButtonDown;
    else if (action == eActionUp)
        type = ET_MouseButtonUp;
    else if (action == eActionMove)
        type = ET_MouseMove;
    // Unknown actions, and any call on a slave, do nothing.
    if (!type || !m_bMaster)
        return;
    if (m_pCapture)
    {
        // The capture holder gets every event wherever the point is, including points outside its
        // area.
        Deliver(m_pCapture, type, x, y);
        return;
    }
    // Walking from the back tries the deepest slave first, and the newest among equal depths.
    // Right and bottom edges are excluded. A point outside every area is dropped.
    for (auto it = m_slaves.rbegin(); it != m_slaves.rend(); ++it)
    {
        HandlerRect a = (*it)->GetArea();
        if (x >= a.left && x < a.right && y >= a.top && y < a.bottom)
        {
            Deliver(*it, type, x, y);
            return;
        }
    }
}

int16_t MouseService::Handle(Event& event)
{
    // The master acts on no capture requests; only slaves handle them.
    if (m_bMaster)
        return EventHandler::Handle(event);
    switch (event.GetType())
    {
    case ET_MouseSetCapture:
        Capture();
        return 0;
    case ET_MouseClearCapture:
        ReleaseCapture();
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
