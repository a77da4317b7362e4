// The screens' names and their creation with their base depths.
#include "GameClient/UI/UIScreenFactory.h"

namespace
{
// The table is indexed by UIScreenId, so its order must follow the enum's. A screen added to the
// enum without a name here leaves its trailing entry null, because the array is sized eNumScreens.
const char* const cScreenNames[eNumScreens] = {
    "ChooseGameRoomUI", "InstructionsUI",  "IntroductionUI", "ChatBoxUI",
    "PlayerListUI",     "WaitingToPlayUI", "StartingGameUI", "CompositionUI",
    "VotingUI",         "CategoriesUI",    "AdsUI",          "SponsorAdUI",
    "JoviumUI",         "FaceoffSegueUI",  "FaceoffRulesUI", "FaceoffVotingUI",
    "FaceoffSummaryUI", "ControlPanelUI",
};
} // namespace

// Any id outside 0 to eNumScreens-1 gets "Other" instead of reading past the table. For example,
// eNumScreens (18) or -1 both give "Other".
const char* UIScreenFactory::ScreenName(UIScreenId id) { return ValidId(id) ? cScreenNames[id] : "Other"; }

// Only the room chooser, chat box, player list, ads, sponsor ad and control panel are passed a
// base depth, and only the player list gets the nickname. Whatever the virtual creation returns is
// passed back unchanged, null included.
EventHandler* UIScreenFactory::Create(UIScreenId id, EventHandler* pParent, const char* nickname)
{
    EventHandler* pScreen = nullptr;
    switch (id)
    {
    case eScreenRoomChooser:
        pScreen = CreateRoomChooser(pParent, cRoomChooserDepth);
        break;
    case eScreenInstructions:
        pScreen = CreateInstructions(pParent);
        break;
    case eScreenIntroduction:
        pScreen = CreateIntroduction(pParent);
        break;
    case eScreenChatBox:
        pScreen = CreateChatBox(pParent, cChatBoxDepth);
        break;
    case eScreenPlayerList:
        pScreen = CreatePlayerList(pParent, cPlayerListDepth, nickname);
        break;
    case eScreenWaiting:
        pScreen = CreateWaitingToPlay(pParent);
        break;
    case eScreenStarting:
        pScreen = CreateStartingGame(pParent);
        break;
    case eScreenComposition:
        pScreen = CreateComposition(pParent);
        break;
    case eScreenVoting:
        pScreen = CreateVoting(pParent);
        break;
    case eScreenCategories:
        pScreen = CreateCategories(pParent);
        break;
    case eScreenAds:
        // The ads screen (20000) and the sponsor ad (20001) sit next to each other, between the
        // room chooser (1000) and the control panel (30000).
        pScreen = CreateAds(pParent, cAdsDepth);
        break;
    case eScreenSponsorAd:
        pScreen = CreateSponsorAd(pParent, cSponsorAdDepth);
        break;
    case eScreenJovium:
        pScreen = CreateJovium(pParent);
        break;
    case eScreenFaceoffSegue:
        pScreen = CreateFaceoffSegue(pParent);
        break;
    case eScreenFaceoffRules:
        pScreen = CreateFaceoffRules(pParent);
        break;
    case eScreenFaceoffVoting:
        pScreen = CreateFaceoffVoting(pParent);
        break;
    case eScreenFaceoffSummary:
        pScreen = CreateFaceoffSummary(pParent);
        break;
    case eScreenControlPanel:
        pScreen = CreateControlPanel(pParent, cControlPanelDepth);
        break;
    // An id with no case, such as eNumScreens or an out-of-range value, makes no screen and
    // returns null, just as a factory that leaves a screen out does.
    default:
        break;
    }
    return pScreen;
}
