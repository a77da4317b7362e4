// The face-off announcement: "It's Time For Face-Off" and the two players' names as the host speaks
// them, with the countdown to the rules.
#pragma once
#include "GameClient/Screens/FaceoffScreen.h"
#include <cstdint>

class FaceoffSegueUI : public FaceoffScreen
{
public:
    static constexpr int32_t cArt = 1290;
    // The screen is drawn above the chat box and the player list that stay up behind it.
    static constexpr int16_t cDepth = 1290;
    // The two spoken announcements (the ZireZir's selector picks one) and their parts.
    static constexpr int32_t cPhraseFirst = 0;
    static constexpr int32_t cPhraseSecond = 1;
    static constexpr int16_t cPartNames = 1229;
    static constexpr int16_t cPartFirst = 1230;
    static constexpr int16_t cPartSecond = 1231;
    static constexpr int16_t cMusic = 2;
    enum : int
    {
        eSlotLead = 17,
        eSlotTitle = 18,
        eSlotFirstName = 19,
        eSlotSecondName = 20,
    };
    enum : int16_t
    {
        eChannelIn = 0,
        eChannelOut = 1,
        eSceneIn = 1,
        eSceneOut = 24,
    };

    explicit FaceoffSegueUI(EventHandler* pParent);
    int16_t Handle(Event& event) override;

    int32_t GetPhrase() const { return m_phrase; }

private:
    static void AddPhrases(HostVoiceService& voice);
    void Startup();

    int32_t m_phrase = cPhraseFirst;
    bool m_starting = false;
    bool m_closing = false;
};
