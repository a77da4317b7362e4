// The chat box's entry field: an edit field that, on Enter, checks the line against the room's language
// filter and turns a line starting with '/' into a chat command for the game client. A plain line goes
// on to the chat box, which sends it to the room.
#pragma once
#include "GameClient/UI/EditControl.h"

class ChatBoxEditControl : public EditControl
{
public:
    static constexpr int16_t cKeyEnter = 13;
    static constexpr int cMaxLine = 512;

    explicit ChatBoxEditControl(EventHandler* pParent);
    int16_t Handle(Event& event) override;

private:
    // True when Enter was handled here (empty line, filtered word, command); false passes it on.
    bool OnEnter();
};
