// The product's screens: each creation below makes the real screen once it exists in the program.
#include "GameClient/UI/ProductScreenFactory.h"
#include "GameClient/ChatBox/ChatBoxUI.h"
#include "GameClient/Screens/AdsUI.h"
#include "GameClient/Screens/CategoriesUI.h"
#include "GameClient/Screens/ChooseGameRoomUI.h"
#include "GameClient/Screens/CompositionUI.h"
#include "GameClient/Screens/ControlPanelUI.h"
#include "GameClient/Screens/FaceoffRulesUI.h"
#include "GameClient/Screens/FaceoffSegueUI.h"
#include "GameClient/Screens/FaceoffSummaryUI.h"
#include "GameClient/Screens/FaceoffVotingUI.h"
#include "GameClient/Screens/InstructionsUI.h"
#include "GameClient/Screens/IntroductionUI.h"
#include "GameClient/Screens/JoviumUI.h"
#include "GameClient/Screens/SponsorAdUI.h"
#include "GameClient/Screens/StartingGameUI.h"
#include "GameClient/Screens/VotingUI.h"
#include "GameClient/Screens/WaitingToPlayUI.h"
#include "GameClient/UI/PlayerListUI.h"
#include "XPlat/X/xMemory.h"

// Each Create call returns a new screen from xNew and keeps no reference to it, so the caller owns
// it. The ones given a base depth also have their Init called with it.
EventHandler* ProductScreenFactory::CreateChatBox(EventHandler* pParent, int16_t baseDepth)
{
    ChatBoxUI* pChat = xNew ChatBoxUI(pParent);
    pChat->Init(baseDepth);
    return pChat;
}
EventHandler* ProductScreenFactory::CreatePlayerList(EventHandler* pParent, int16_t baseDepth,
                                                     const char* nickname)
{
    PlayerListUI* pList = xNew PlayerListUI(pParent);
    // The player list asks for cMaxRows, that is (220 - 193 + 1) / 2 = 14 rows, and the nickname
    // marks the own row.
    pList->Init(nickname, PlayerListUI::cMaxRows, baseDepth);
    return pList;
}
EventHandler* ProductScreenFactory::CreateRoomChooser(EventHandler* pParent, int16_t baseDepth)
{
    ChooseGameRoomUI* pChooser = xNew ChooseGameRoomUI(pParent);
    pChooser->Init(baseDepth);
    return pChooser;
}
// Screens created without a depth get no Init call here, so whatever setup they need is left to
// the caller.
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
EventHandler* ProductScreenFactory::CreateComposition(EventHandler* pParent)
{
    return xNew CompositionUI(pParent);
}
EventHandler* ProductScreenFactory::CreateVoting(EventHandler* pParent) { return xNew VotingUI(pParent); }
EventHandler* ProductScreenFactory::CreateCategories(EventHandler* pParent)
{
    return xNew CategoriesUI(pParent);
}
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
EventHandler* ProductScreenFactory::CreateFaceoffSegue(EventHandler* pParent)
{
    return xNew FaceoffSegueUI(pParent);
}
EventHandler* ProductScreenFactory::CreateFaceoffRules(EventHandler* pParent)
{
    return xNew FaceoffRulesUI(pParent);
}
EventHandler* ProductScreenFactory::CreateFaceoffVoting(EventHandler* pParent)
{
    return xNew FaceoffVotingUI(pParent);
}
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
// Each dynamic_cast is tried in turn, and the first screen type that matches answers for itself.
bool ProductScreenFactory::IsInputOpen(const EventHandler* pScreen)
{
    if (const auto* pCategories = dynamic_cast<const CategoriesUI*>(pScreen))
        return pCategories->IsChoiceOpen();
    if (const auto* pVoting = dynamic_cast<const VotingUI*>(pScreen))
        return pVoting->AreVotesOpen();
    if (const auto* pFaceoff = dynamic_cast<const FaceoffVotingUI*>(pScreen))
        return pFaceoff->CanVote();
    // Any other screen, or a null pointer (which every dynamic_cast turns into null), has no open
    // input.
    return false;
}

ProductScreenFactory& ProductScreenFactory::Instance()
{
    // The function-local static is constructed on the first call and then shared by all later
    // calls.
    static ProductScreenFactory factory;
    return factory;
}
