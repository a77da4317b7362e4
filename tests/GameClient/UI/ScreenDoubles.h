// Screen doubles for the UI manager: every screen of the show as one recording handler, made by a factory
// that can leave screens out (as a build without them), make a screen leak, and delay the stop answers.
#pragma once
#include "GameClient/Event/MyEventHandler.h"
#include "GameClient/UI/UIManager.h"
#include "GameClient/UI/UIScreenFactory.h"
#include <string>
#include <vector>

class ScreenDoubleFactory;

// Turns active at its start and answers its stop with ET_ShutdownDone after the factory's exit passes.
// Game screens hold their parent's events until started, as real ones do; the panels and the screens
// shown over the show take them at once (they are started by posted events).
class ScreenDouble : public MyEventHandler
{
public:
    ScreenDouble(EventHandler* pParent, UIScreenId id, int16_t depth, ScreenDoubleFactory& factory);
    ~ScreenDouble() override;
    int16_t Post(const Event& event) override;
    int16_t Handle(Event& event) override;
    void HandleEvents() override;
    void Flush() override;
    // The screen ends by itself (as the instructions do when they have played).
    void Finish();

    const UIScreenId id;
    const int16_t depth;
    bool inputOpen = false;

private:
    void Answer();

    ScreenDoubleFactory& m_factory;
    bool m_holdsParentEvents;
    int m_answerIn = -1;
    std::vector<xObject*> m_leaks;
};

class ScreenDoubleFactory : public UIScreenFactory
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
    bool IsInputOpen(const EventHandler* pScreen) override;

    // The live double of a screen, or null.
    ScreenDouble* Live(UIScreenId id) const { return live[id]; }
    // Log lines "<screen> <what>" in order, for example "VotingUI flush", "VotingUI ET_Startup L0".
    std::vector<std::string> Lines(const std::string& what) const;
    int Count(const std::string& line) const;

    bool missing[eNumScreens] = {};
    int leakOnStart[eNumScreens] = {};
    // Passes a screen takes to answer its stop (0: at once, in the pass that handles it).
    int exitPasses = 0;
    std::string playerListNickname;
    ScreenDouble* live[eNumScreens] = {};
    std::vector<std::string> log;

private:
    EventHandler* Make(EventHandler* pParent, UIScreenId id, int16_t depth = 0);
};
