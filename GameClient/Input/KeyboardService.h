// Routes typed keys to the one slave that holds the keyboard focus. The master turns the key buffer into
// ET_Key events on each idle pass; a control owns a slave, which hands the keys it gets to the control.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <vector>

class KeyboardService : public EventHandler
{
public:
    // A master has no parent to relay to; pass bMaster for the one master (a child of pParent when given).
    KeyboardService(EventHandler* pParent, bool bMaster);
    ~KeyboardService() override;

    void HandleEvents() override;
    int16_t Handle(Event& event) override;

    // Not provided: reports so.
    void SetFocusPrev();
    bool IsMaster() const { return m_bMaster; }
    bool HasFocus() const;
    static KeyboardService* GetMaster() { return sm_pMaster; }
    KeyboardService* GetFocusHolder() const { return m_pFocus; }

private:
    // Master side.
    void TakeFocus(KeyboardService* pSlave);
    void ReleaseFocus();
    void MoveFocusOn();
    void Detach(KeyboardService* pSlave);
    void Flush();

    static KeyboardService* sm_pMaster;
    bool m_bMaster;
    KeyboardService* m_pMaster = nullptr;
    // The focus order; the holder stands at the front.
    std::vector<KeyboardService*> m_order;
    KeyboardService* m_pFocus = nullptr;
};
