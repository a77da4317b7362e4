// The product's screens: each creation below makes the real screen once it exists in the program.
#include "GameClient/UI/ProductScreenFactory.h"
#include "GameClient/Screens/ChooseGameRoomUI.h"
#include "GameClient/Screens/ControlPanelUI.h"

EventHandler* ProductScreenFactory::CreateChatBox(EventHandler*, int16_t) { return nullptr; }
EventHandler* ProductScreenFactory::CreatePlayerList(EventHandler*, int16_t, const char*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateRoomChooser(EventHandler* pParent, int16_t baseDepth)
{
    ChooseGameRoomUI* pChooser = xNew ChooseGameRoomUI(pParent);
    pChooser->Init(baseDepth);
    return pChooser;
}
EventHandler* ProductScreenFactory::CreateInstructions(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateIntroduction(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateWaitingToPlay(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateStartingGame(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateComposition(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateVoting(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateCategories(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateAds(EventHandler*, int16_t) { return nullptr; }
EventHandler* ProductScreenFactory::CreateSponsorAd(EventHandler*, int16_t) { return nullptr; }
EventHandler* ProductScreenFactory::CreateJovium(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateFaceoffSegue(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateFaceoffRules(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateFaceoffVoting(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateFaceoffSummary(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateControlPanel(EventHandler* pParent, int16_t baseDepth)
{
    ControlPanelUI* pPanel = xNew ControlPanelUI(pParent);
    pPanel->Init(baseDepth);
    return pPanel;
}
bool ProductScreenFactory::IsInputOpen(const EventHandler*) { return false; }

ProductScreenFactory& ProductScreenFactory::Instance()
{
    static ProductScreenFactory factory;
    return factory;
}
