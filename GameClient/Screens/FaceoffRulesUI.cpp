// The face-off rules screen: the rules text and phrase for the players or the voters, the countdown and
// the music; the exit scene ends it.
#include "GameClient/Screens/FaceoffRulesUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"

// The rules screen plays only on channels 0 and 1, since eChannelOut is passed as the last
// channel, and it has no statistics slave.
FaceoffRulesUI::FaceoffRulesUI(EventHandler* pParent)
    : FaceoffScreen(pParent, "FaceoffRulesUI", cArt, cDepth, eChannelOut, &AddPhrases, false)
{
}

void FaceoffRulesUI::AddPhrases(HostVoiceService& voice)
{
    // Both phrases are registered once at construction and left unloaded. Startup picks one of
    // them, and Handle loads it only when the entrance scene reports.
    AddOnePartPhrases(voice, {cPhrasePlayers, cPhraseVoters});
}

void FaceoffRulesUI::Startup(int32_t type)
{
    SetActive(1);
    // m_starting lets only the first entrance-channel event send ET_StartupDone and play the
    // phrase. Clearing m_closing drops a close that an earlier run left pending.
    m_starting = true;
    m_closing = false;
    if (m_pGame)
        PostTo(m_pGame, ET_Startup);
    m_pAnim->SetText(eSlotTitle, "Face-Off Instructions");
    // This is reset before the type is checked, so a bad type leaves no phrase. Handle then skips
    // the voice, while the scene, countdown and music still open.
    m_phrase = 0;
    if (type == eRulesPlayers)
    {
        m_pAnim->SetText(eSlotRules, "Face-off Player Rules");
        m_phrase = cPhrasePlayers;
    }
    else if (type == eRulesVoters)
    {
        m_pAnim->SetText(eSlotRules, "Face-off Voter Rules");
        m_phrase = cPhraseVoters;
    }
    else
    {
        xReportHere("ERROR: Bad Face-off rules type.");
        m_pAnim->SetText(eSlotRules, "");
    }
    m_pAnim->SetText(eSlotLine, "");
    // The entrance scene is held on its last frame, so it stays up until ET_Shutdown plays the
    // exit scene.
    OpenScene(eChannelIn, eSceneIn, cMusic);
    xTrace("FaceoffRulesUI: Startup.");
}

int16_t FaceoffRulesUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        Startup(static_cast<int32_t>(event.GetParam(0)));
        return 0;
    case ET_AnimateWaiting:
    case ET_AnimateDone:
        // Only the screen's own animation service moves its state.
        if (pSource != m_pAnim)
            return 0;
        // Either the waiting point or the end of the entrance scene starts the phrase; m_starting
        // makes the second of the two do nothing.
        if (event.GetParam(0) == eChannelIn && m_starting)
        {
            m_starting = false;
            PostTo(m_pParent, ET_StartupDone);
            if (m_phrase)
            {
                // The phrase is loaded just before it plays. ET_HostVoicePhraseDone unloads it
                // again through UnloadSpokenPhrase.
                m_pVoice->GetPhrase(m_phrase)->Load();
                m_pVoice->PlayPhrase(m_phrase);
            }
        }
        else if (event.GetParam(0) == eChannelOut && event.GetType() == ET_AnimateDone && m_closing)
        {
            // Only ET_AnimateDone on the exit channel completes the close. The exit scene is not
            // held, so its end is the signal.
            m_closing = false;
            Closed();
        }
        return 0;
    case ET_HostVoicePhraseDone:
        UnloadSpokenPhrase(event);
        return 0;
    case ET_Shutdown:
        // A repeated shutdown, or one while inactive, is ignored. The parent therefore gets a
        // single ET_ShutdownDone, from Closed.
        if (m_closing || !IsActive())
            return 0;
        m_closing = true;
        m_starting = false;
        // CloseScene also shuts down the countdown and stops the host voice, even in the middle of
        // a phrase.
        CloseScene(eChannelOut, eSceneOut);
        if (m_pGame)
            PostTo(m_pGame, ET_Shutdown);
        xTrace("FaceoffRulesUI: Shutdown.");
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
