// The product's screens: each creation below makes the real screen once it exists in the program.
#include "GameClient/UI/ProductScreenFactory.h"
#include "GameClient/ChatBox/ChatBoxUI.h"
#include "GameClient/Screens/AdsUI.h"
#include "GameClient/Screens/InstructionsUI.h"
#include "GameClient/Screens/IntroductionUI.h"
#include "GameClient/Screens/JoviumUI.h"
#include "GameClient/Screens/SponsorAdUI.h"
#include "GameClient/Screens/StartingGameUI.h"
#include "GameClient/Screens/WaitingToPlayUI.h"

EventHandler* ProductScreenFactory::CreateChatBox(EventHandler* pParent, int16_t baseDepth)
{
    ChatBoxUI* pChat = xNew ChatBoxUI(pParent);
    pChat->Init(baseDepth);
    return pChat;
}
EventHandler* ProductScreenFactory::CreatePlayerList(EventHandler*, int16_t, const char*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateRoomChooser(EventHandler*, int16_t) { return nullptr; }
EventHandler* ProductScreenFactory::CreateInstructions(EventHandler* pParent)
{
    return xNew InstructionsUI(pParent);
}
EventHandler* ProductScreenFactory::CreateIntroduction(EventHandler* pParent)
{
    return xNew IntroductionUI(pParent);
}
EventHandler* ProductScreenFactory::CreateWaitingToPlay(EventHandler* pParent)
{
    return xNew WaitingToPlayUI(pParent);
}
EventHandler* ProductScreenFactory::CreateStartingGame(EventHandler* pParent)
{
    return xNew StartingGameUI(pParent);
}
EventHandler* ProductScreenFactory::CreateComposition(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateVoting(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateCategories(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateAds(EventHandler* pParent, int16_t baseDepth)
{
    AdsUI* pAds = xNew AdsUI(pParent);
    pAds->Init(baseDepth);
    return pAds;
}
EventHandler* ProductScreenFactory::CreateSponsorAd(EventHandler* pParent, int16_t baseDepth)
{
    SponsorAdUI* pSponsor = xNew SponsorAdUI(pParent);
    pSponsor->Init(baseDepth);
    return pSponsor;
}
EventHandler* ProductScreenFactory::CreateJovium(EventHandler* pParent) { return xNew JoviumUI(pParent); }
EventHandler* ProductScreenFactory::CreateFaceoffSegue(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateFaceoffRules(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateFaceoffVoting(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateFaceoffSummary(EventHandler*) { return nullptr; }
EventHandler* ProductScreenFactory::CreateControlPanel(EventHandler*, int16_t) { return nullptr; }
bool ProductScreenFactory::IsInputOpen(const EventHandler*) { return false; }

ProductScreenFactory& ProductScreenFactory::Instance()
{
    static ProductScreenFactory factory;
    return factory;
}
