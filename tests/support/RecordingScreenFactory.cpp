// Makes the recording chat box and player list; every other screen is the product's.
#include "RecordingScreenFactory.h"
#include "RecordingScreen.h"

EventHandler* RecordingScreenFactory::CreateChatBox(EventHandler* pParent, int16_t)
{
    chat = new RecordingScreen(pParent);
    return chat;
}

EventHandler* RecordingScreenFactory::CreatePlayerList(EventHandler* pParent, int16_t, const char*)
{
    players = new RecordingScreen(pParent);
    return players;
}
