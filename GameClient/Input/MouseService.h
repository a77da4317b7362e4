// Routes pointer input to the topmost slave under the pointer, or to the slave that holds the capture.
// The master receives the show window's input (it registers itself as the mouse receiver); a slave's
// parent gets ET_MouseButtonDown, ET_MouseButtonUp and ET_MouseMove with the point relative to the
// slave's rectangle (parameters 0, 1) and in screen-area coordinates (2, 3).
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <vector>

class MouseService : public EventHandler
{
public:
    enum : int
    {
        eActionDown = 1,
        eActionUp = 2,
        eActionMove = 3,
    };

    MouseService(EventHandler* pParent, bool bMaster);
    ~MouseService() override;

    int16_t Handle(Event& event) override;
    // Bounds set on a slave become its rectangle (in its parent's coordinates); without them the slave's
    // rectangle is its parent's screen area when input arrives.
    HandlerRect SetBounds(const HandlerRect& bounds) override;

    // Master: one piece of input; any action other than 1-3 is ignored.
    void MouseInput(int action, int16_t x, int16_t y);
    // Slave.
    void SetDepth(int32_t depth);
    void Capture();
    void ReleaseCapture();
    HandlerRect GetArea() const;
    int32_t GetDepth() const { return m_depth; }
    bool IsMaster() const { return m_bMaster; }
    static MouseService* GetMaster() { return sm_pMaster; }
    MouseService* GetCaptureHolder() const { return m_pCapture; }

private:
    static void Receive(void* context, int action, int x, int y);
    void Insert(MouseService* pSlave);
    void Detach(MouseService* pSlave);
    void Deliver(MouseService* pSlave, uint32_t type, int16_t x, int16_t y);

    static MouseService* sm_pMaster;
    bool m_bMaster;
    MouseService* m_pMaster = nullptr;
    // Slaves by ascending depth; among equal depths the most recently placed comes last.
    std::vector<MouseService*> m_slaves;
    MouseService* m_pCapture = nullptr;
    int32_t m_depth = 0;
    bool m_ownBounds = false;
};
