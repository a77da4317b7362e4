// The recording chat box and player list.
#include "RecordingScreen.h"
#include "GameClient/Event/Event.h"

RecordingScreen::RecordingScreen(EventHandler* pParent) : EventHandler(pParent)
{
    // The name is the one this handler has in the event tree.
    SetName("RecordingScreen");
}

int16_t RecordingScreen::Handle(Event& event)
{
    // Startup and Shutdown are acknowledged to the parent at once, so a parent waiting on its
    // children's StartupDone or ShutdownDone is not held up.
    switch (event.GetType())
    {
    case ET_Startup:
        SetActive(1);
        PostTo(m_pParent, ET_StartupDone);
        return 0;
    case ET_Shutdown:
        SetActive(0);
        PostTo(m_pParent, ET_ShutdownDone);
        return 0;
    case ET_ChatMessageLocal:
    case ET_ChatMessageIn:
        // Local and incoming chat both store only the text in parameter 3.
        lines.push_back(event.GetText(3));
        return 0;
    case ET_PlayerListFreeze:
        playerList.push_back("freeze " + std::to_string(event.GetNumber(0)));
        return 0;
    case ET_PlayerListIncrementScore:
        playerList.push_back(event.GetText(0) + " " + std::to_string(event.GetNumber(1)));
        return 0;
    default:
        // Every other event goes to the base handler.
        return EventHandler::Handle(event);
    }
}
