// The product's screens: every screen of the show.
#pragma once
#include "GameClient/UI/UIScreenFactory.h"

// A concrete UIScreenFactory whose overrides each build one screen as an EventHandler under
// pParent. Some of them also take a base depth or the player's nickname. UIManager holds a
// UIScreenFactory by reference and reaches these overrides through it when it makes a screen or
// checks a screen's input.
class ProductScreenFactory : public UIScreenFactory
{
public:
    EventHandler* CreateChatBox(EventHandler* pParent, int16_t baseDepth) override;
    EventHandler* CreatePlayerList(EventHandler* pParent, int16_t baseDepth, const char* nickname) override;
    EventHandler* CreateRoomChooser(EventHandler* pParent, int16_t baseDepth) override;
    EventHandler* CreateInstructions(EventHandler* pParent) override;
    EventHandler* CreateIntroduction(EventHandler* pParent) override;
    EventHandler* CreateWaitingToPlay(EventHandler* pParent) override;
    EventHandler* CreateStartingGame(EventHandler* pParent) override;
    EventHandler* CreateComposition(EventHandler* pParent) override;
    EventHandler* CreateVoting(EventHandler* pParent) override;
    EventHandler* CreateCategories(EventHandler* pParent) override;
    EventHandler* CreateAds(EventHandler* pParent, int16_t baseDepth) override;
    EventHandler* CreateSponsorAd(EventHandler* pParent, int16_t baseDepth) override;
    EventHandler* CreateJovium(EventHandler* pParent) override;
    EventHandler* CreateFaceoffSegue(EventHandler* pParent) override;
    EventHandler* CreateFaceoffRules(EventHandler* pParent) override;
    EventHandler* CreateFaceoffVoting(EventHandler* pParent) override;
    EventHandler* CreateFaceoffSummary(EventHandler* pParent) override;
    EventHandler* CreateControlPanel(EventHandler* pParent, int16_t baseDepth) override;
    // UIManager's chat-command gate asks this of the active voting, face-off voting and categories
    // screens. When it returns false there, a vote or category command from the chat gets a
    // refusal line instead.
    bool IsInputOpen(const EventHandler* pScreen) override;

    // The one factory the product's UI manager uses.
    static ProductScreenFactory& Instance();
};
