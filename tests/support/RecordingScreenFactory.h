// The product's screens with recording stand-ins for the chat box and the player list.
#pragma once
#include "GameClient/UI/ProductScreenFactory.h"

class RecordingScreen;

class RecordingScreenFactory : public ProductScreenFactory
{
public:
    EventHandler* CreateChatBox(EventHandler* pParent, int16_t baseDepth) override;
    EventHandler* CreatePlayerList(EventHandler* pParent, int16_t baseDepth, const char* nickname) override;

    RecordingScreen* chat = nullptr;
    RecordingScreen* players = nullptr;
};
