// The game room chooser: logged onto the game list channel, it shows the rooms of a kind and lets the player
// have a room chosen, choose one from the list or join a friend's room; the chosen room goes to the game
// client through the UI manager once the list channel is left and the chooser has closed.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Screens/RoomList.h"
#include <cstdint>

// Declares an event handler whose public input point is Handle; the private methods are the steps
// it can route to: start-up, saved sound, list log-on, list items and list end, page changes among
// the four Page values, buttons and keys, friend search, selection checks, inactivity and
// stand-by, and shutdown. EnterPage and LeavePage each take the page concerned and the page on the
// other side of the change. The accessors expose page, kind, mode, flags, controls, room list and
// list service; callers can change state only through the control pointers they return.
class AnimateService;
class ButtonControl;
class ButtonStyle;
class EditControl;
class HostVoiceService;
class KeyboardService;
class ListControl;
class QuorGameService;
class TimerEventHandler;
struct DispatchInfo;

class ChooseGameRoomUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 6000;
    static constexpr int32_t cStandByArt = 1100;
    // m_inactivityMs starts at this value, and GetInactivityTimeout reports whatever value it
    // holds now.
    static constexpr uint32_t cInactivityMs = 60000;
    static constexpr uint32_t cLongInactivityMs = 120000;
    static constexpr uint32_t cStandByMs = 3000;
    // m_page starts at ePageNone, so GetPage reports ePageNone until a page has been entered.
    enum Page : int
    {
        ePageOptions = 0,
        ePageList = 1,
        ePageFind = 2,
        ePageNone = 3,
    };
    // eNumOptions must stay last: it sizes m_pOptions, so each option before it indexes one button
    // there.
    enum Option : int
    {
        eOptClean,
        eOptAdult,
        eOptChooseForMe,
        eOptLetMeChoose,
        eOptFindFriends,
        eNumOptions,
    };

    explicit ChooseGameRoomUI(EventHandler* pParent);
    ~ChooseGameRoomUI() override;
    void Init(int16_t depth);
    int16_t Handle(Event& event) override;

    int GetPage() const { return m_page; }
    int GetKind() const { return m_kind; }
    int GetChoiceMode() const { return m_choiceMode; }
    bool IsUp() const { return m_up; }
    bool IsChoosing() const { return m_choosing; }
    bool IsContinueShown() const { return m_continueShown; }
    uint32_t GetInactivityTimeout() const { return m_inactivityMs; }
    // Returns the static sm_chosen, so every instance reads the same room and it stays readable
    // after the chooser that set it is destroyed.
    const GameRoomInfo& GetChosenRoom() const { return sm_chosen; }
    // The control pointers start as nullptr and stay so until the class sets them, so a caller may
    // get null back.
    ListControl* GetList() const { return m_pList; }
    EditControl* GetEdit() const { return m_pEdit; }
    ButtonControl* GetContinue() const { return m_pContinue; }
    ButtonControl* GetGoTo() const { return m_pGoTo; }
    const RoomList& GetRooms() const { return m_rooms; }
    QuorGameService* GetListService() const { return m_pListService; }
    // Whether the host phrase has been played in this run (it plays at the first opening only).
    static bool WelcomePlayed() { return sm_welcomePlayed; }

private:
    void Startup(const Event& event);
    void ApplySavedSound();
    void LogOntoList();
    void OnListItem(const Event& event);
    void OnListEnd();
    void Refresh(bool reset);
    int PickBest(bool strict);
    void GoToPage(int page);
    void EnterPage(int page, int from);
    void LeavePage(int page, int to);
    void SelectOption(int option, bool withPhrase);
    void OnButton(const Event& event, bool click);
    void ContinuePressed();
    void ChooseRoomPage();
    void BackPressed();
    void Find();
    void ShowMessage(const char* text);
    void ClearFriendDisplay();
    void OnPlayerFound(const Event& event);
    void OnPlayerNotFound(const Event& event);
    void OnSelectionChanged();
    bool SelectionIsBad() const;
    void ChooseRoom(const GameRoomInfo* pRoom);
    void OnInactivity();
    void StandBy();
    void OnKey(int16_t key);
    void Shutdown();
    void FinishIfDone();
    void ShowContinue();
    void HideContinue();
    void RestartInactivity();
    void StopInactivity();
    // Callers that pass only channel and scene get waitAtEnd as true.
    void Play(int16_t channel, int16_t scene, bool waitAtEnd = true);
    void PlayPhraseOnce(int32_t phrase);
    void StartButton(ButtonControl* pButton);
    void StopButton(ButtonControl* pButton);
    void SetSlot(int slot, const char* text);
    bool FromList(const Event& event) const;
    int SelectedRoom() const;

    int16_t m_depth = 0;
    QuorGameService* m_pListService = nullptr;
    KeyboardService* m_pKeys = nullptr;
    TimerEventHandler* m_pInactivity = nullptr;
    TimerEventHandler* m_pStandBy = nullptr;
    AnimateService* m_pAnim = nullptr;
    HostVoiceService* m_pVoice = nullptr;
    ButtonStyle* m_pStyles[3] = {};
    ButtonControl* m_pOptions[eNumOptions] = {};
    ButtonControl* m_pBack = nullptr;
    ButtonControl* m_pContinue = nullptr;
    ButtonControl* m_pFind = nullptr;
    ButtonControl* m_pFindFriends = nullptr;
    ButtonControl* m_pGoTo = nullptr;
    ButtonControl* m_pChooseRoom = nullptr;
    EditControl* m_pEdit = nullptr;
    ListControl* m_pList = nullptr;

    // Every flag starts false except m_listHidden, which starts true.
    bool m_up = false;
    int m_page = ePageNone;
    int m_kind = 0;
    int m_choiceMode = 0;
    bool m_continueShown = false;
    bool m_badSelection = false;
    bool m_listHidden = true;
    bool m_choosing = false;
    bool m_listStarted = false;
    bool m_listComplete = false;
    bool m_loggedOn = false;
    bool m_loggedOff = false;
    bool m_closed = false;
    bool m_byClick = false;
    bool m_returning = false;
    bool m_searching = false;
    bool m_goToUp = false;
    bool m_standingBy = false;
    bool m_closingDone = false;
    bool m_itemsTraced = false;
    uint32_t m_inactivityMs = cInactivityMs;
    double m_savedVoiceVolume = 1.0;
    const DispatchInfo* m_pDispatch = nullptr;
    RoomList m_rooms;
    std::vector<int32_t> m_played; // phrases played in this opening
    std::vector<size_t> m_rowMap;  // each shown row's room

    static GameRoomInfo sm_chosen;
    static bool sm_welcomePlayed;
};
