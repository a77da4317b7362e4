// The face-off rules: the rules for the two face-off players or for the voters, spoken by the host with
// the countdown to the next phase.
#pragma once
#include "GameClient/Screens/FaceoffScreen.h"
#include <cstdint>

class FaceoffRulesUI : public FaceoffScreen
{
public:
    static constexpr int32_t cArt = 1300;
    // The screen is drawn above the chat box and the player list that stay up behind it.
    static constexpr int16_t cDepth = 1300;
    static constexpr int32_t cPhrasePlayers = 1208;
    static constexpr int32_t cPhraseVoters = 1209;
    static constexpr int16_t cMusic = 2;
    enum : int32_t
    {
        eRulesPlayers = 0,
        eRulesVoters = 1,
    };
    enum : int
    {
        eSlotRules = 14,
        eSlotLine = 15,
        eSlotTitle = 16,
    };
    enum : int16_t
    {
        eChannelIn = 0,
        eChannelOut = 1,
        eSceneIn = 1,
        eSceneOut = 21,
    };

    explicit FaceoffRulesUI(EventHandler* pParent);
    int16_t Handle(Event& event) override;

    // The phrase this start speaks (0 when the rules type was bad).
    int32_t GetPhrase() const { return m_phrase; }

private:
    static void AddPhrases(HostVoiceService& voice);
    void Startup(int32_t type);

    int32_t m_phrase = 0;
    bool m_starting = false;
    bool m_closing = false;
};
