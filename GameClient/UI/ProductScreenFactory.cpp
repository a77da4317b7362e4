// The product's screens: each creation below makes the real screen once it exists in the program.
#include "GameClient/UI/ProductScreenFactory.h"
#include "GameClient/Screens/CategoriesUI.h"
#include "GameClient/Screens/ChooseGameRoomUI.h"
#include "GameClient/Screens/CompositionUI.h"
#include "GameClient/Screens/ControlPanelUI.h"
#include "GameClient/Screens/FaceoffRulesUI.h"
#include "GameClient/Screens/FaceoffSegueUI.h"
#include "GameClient/Screens/FaceoffSummaryUI.h"
#include "XPlat/X/xMemory.h"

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
EventHandler* ProductScreenFactory::CreateComposition(EventHandler* pParent)
{
    return xNew CompositionUI(pParent);
}
EventHandler* ProductScreenFactory::CreateVoting(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateCategories(EventHandler* pParent)
{
    return xNew CategoriesUI(pParent);
}
EventHandler* ProductScreenFactory::CreateAds(EventHandler*, int16_t) { return nullptr; }
EventHandler* ProductScreenFactory::CreateSponsorAd(EventHandler*, int16_t) { return nullptr; }
EventHandler* ProductScreenFactory::CreateJovium(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateFaceoffSegue(EventHandler* pParent)
{
    return xNew FaceoffSegueUI(pParent);
}
EventHandler* ProductScreenFactory::CreateFaceoffRules(EventHandler* pParent)
{
    return xNew FaceoffRulesUI(pParent);
}
EventHandler* ProductScreenFactory::CreateFaceoffVoting(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateFaceoffSummary(EventHandler* pParent)
{
    return xNew FaceoffSummaryUI(pParent);
}
EventHandler* ProductScreenFactory::CreateControlPanel(EventHandler* pParent, int16_t baseDepth)
{
    ControlPanelUI* pPanel = xNew ControlPanelUI(pParent);
    pPanel->Init(baseDepth);
    return pPanel;
}
bool ProductScreenFactory::IsInputOpen(const EventHandler* pScreen)
{
    if (const auto* pCategories = dynamic_cast<const CategoriesUI*>(pScreen))
        return pCategories->IsChoiceOpen();
    return false;
}

ProductScreenFactory& ProductScreenFactory::Instance()
{
    static ProductScreenFactory factory;
    return factory;
}
