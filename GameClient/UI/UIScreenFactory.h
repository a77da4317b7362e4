// Creates the UI manager's screens and runs the one call it makes on them besides events. The product's
// factory makes the real screens; tests put screen doubles in their place. A creation that returns nullptr
// means this build has no such screen yet: the UI manager then writes what it waits for and passes over it.
#pragma once
#include <cstdint>

class EventHandler;

class UIScreenFactory
{
public:
    virtual ~UIScreenFactory() = default;

    // Screens with a base depth receive it here, right after construction; each becomes a child of pParent.
    virtual EventHandler* CreateChatBox(EventHandler* pParent, int16_t baseDepth) = 0;
    // The player list highlights the player's own row by nickname.
    virtual EventHandler* CreatePlayerList(EventHandler* pParent, int16_t baseDepth,
                                           const char* nickname) = 0;
    virtual EventHandler* CreateRoomChooser(EventHandler* pParent, int16_t baseDepth) = 0;
    virtual EventHandler* CreateInstructions(EventHandler* pParent) = 0;
    virtual EventHandler* CreateIntroduction(EventHandler* pParent) = 0;
    virtual EventHandler* CreateWaitingToPlay(EventHandler* pParent) = 0;
    virtual EventHandler* CreateStartingGame(EventHandler* pParent) = 0;
    virtual EventHandler* CreateComposition(EventHandler* pParent) = 0;
    virtual EventHandler* CreateVoting(EventHandler* pParent) = 0;
    virtual EventHandler* CreateCategories(EventHandler* pParent) = 0;
    virtual EventHandler* CreateAds(EventHandler* pParent, int16_t baseDepth) = 0;
    virtual EventHandler* CreateSponsorAd(EventHandler* pParent, int16_t baseDepth) = 0;
    virtual EventHandler* CreateJovium(EventHandler* pParent) = 0;
    virtual EventHandler* CreateFaceoffSegue(EventHandler* pParent) = 0;
    virtual EventHandler* CreateFaceoffRules(EventHandler* pParent) = 0;
    virtual EventHandler* CreateFaceoffVoting(EventHandler* pParent) = 0;
    virtual EventHandler* CreateFaceoffSummary(EventHandler* pParent) = 0;
    virtual EventHandler* CreateControlPanel(EventHandler* pParent, int16_t baseDepth) = 0;

    // Whether a voting, categories or face-off voting screen takes its input now (votes, the category
    // choice, face-off votes); false for any other screen.
    virtual bool IsInputOpen(const EventHandler* pScreen) = 0;
};
