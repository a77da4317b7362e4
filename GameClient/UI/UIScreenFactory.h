// Creates the UI manager's screens and runs the one call it makes on them besides events. The product's
// factory makes every screen; tests put screen doubles in their place and may leave screens out (a creation
// that returns nullptr): the UI manager then writes that the screen is missing and goes on without it.
#pragma once
#include <cstdint>

// The screens, in the order of their name strings.
enum UIScreenId : int
{
    eScreenRoomChooser,
    eScreenInstructions,
    eScreenIntroduction,
    eScreenChatBox,
    eScreenPlayerList,
    eScreenWaiting,
    eScreenStarting,
    eScreenComposition,
    eScreenVoting,
    eScreenCategories,
    eScreenAds,
    eScreenSponsorAd,
    eScreenJovium,
    eScreenFaceoffSegue,
    eScreenFaceoffRules,
    eScreenFaceoffVoting,
    eScreenFaceoffSummary,
    eScreenControlPanel,
    eNumScreens,
};

class EventHandler;

class UIScreenFactory
{
public:
    static constexpr int16_t cChatBoxDepth = 100;
    static constexpr int16_t cPlayerListDepth = 100;
    static constexpr int16_t cRoomChooserDepth = 1000;
    static constexpr int16_t cAdsDepth = 20000;
    static constexpr int16_t cSponsorAdDepth = 20001;
    static constexpr int16_t cControlPanelDepth = 30000;

    virtual ~UIScreenFactory() = default;

    static bool ValidId(int id) { return id >= 0 && id < eNumScreens; }
    // The screen's name string ("ChatBoxUI"); "Other" for an id that names none.
    static const char* ScreenName(UIScreenId id);
    // Makes the screen through its creation below, with its base depth; null when the factory has none.
    EventHandler* Create(UIScreenId id, EventHandler* pParent, const char* nickname);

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
