// The face-off segue screen: the announcement scene, the host naming both players (each name appears as
// it is spoken), the countdown and the music; the exit scene ends it.
#include "GameClient/Screens/FaceoffSegueUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "XPlat/X/xTrace.h"

// Like the rules screen, the segue plays only on channels 0 and 1 and has no statistics slave.
FaceoffSegueUI::FaceoffSegueUI(EventHandler* pParent)
    : FaceoffScreen(pParent, "FaceoffSegueUI", cArt, cDepth, eChannelOut, &AddPhrases, false)
{
}

void FaceoffSegueUI::AddPhrases(HostVoiceService& voice)
{
    // Both announcements share the names part, cNamesPart, whose start and end Handle watches to
    // show the names. Each announcement then adds its own part.
    voice.AddPhrase(cPhraseFirst, cPartNames, cPartFirst);
    voice.AddPhrase(cPhraseSecond, cPartNames, cPartSecond);
    voice.GetPhrase(cPhraseFirst)->Unload();
    voice.GetPhrase(cPhraseSecond)->Unload();
}

void FaceoffSegueUI::Startup()
{
    SetActive(1);
    m_starting = true;
    // Clearing m_closing drops any close left pending, so the name events that Handle skips while
    // closing are shown again.
    m_closing = false;
    if (m_pGame)
        PostTo(m_pGame, ET_Startup);
    m_pAnim->SetText(eSlotLead, "It's Time For");
    m_pAnim->SetText(eSlotTitle, "Face-Off");
    // Both name slots start empty and are filled only as the host speaks the names.
    m_pAnim->SetText(eSlotFirstName, "");
    m_pAnim->SetText(eSlotSecondName, "");
    // A nonzero face-off number picks the second announcement; zero picks the first.
    m_phrase = QuorGameService::GetFaceoffNumber() != 0 ? cPhraseSecond : cPhraseFirst;
    OpenScene(eChannelIn, eSceneIn, cMusic);
    xTrace("FaceoffSegueUI: Startup.");
}

int16_t FaceoffSegueUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 0;
    case ET_AnimateWaiting:
    case ET_AnimateDone:
        if (pSource != m_pAnim)
            return 0;
        if (event.GetParam(0) == eChannelIn && m_starting)
        {
            m_starting = false;
            PostTo(m_pParent, ET_StartupDone);
            // m_phrase is always one of the two registered announcements, so unlike the rules
            // screen this needs no zero check before loading.
            m_pVoice->GetPhrase(m_phrase)->Load();
            m_pVoice->PlayPhrase(m_phrase);
        }
        else if (event.GetParam(0) == eChannelOut && event.GetType() == ET_AnimateDone && m_closing)
        {
            m_closing = false;
            Closed();
        }
        return 0;
    case ET_HostVoiceSoundStart:
    case ET_HostVoiceSoundDone: {
        int16_t part = 0;
        // The event's first param fills in the part number. Events for any other part, or those
        // arriving during a close, change nothing.
        event.GetParam(0, part);
        if (part != cPartNames || m_closing)
            return 0;
        // The first name as the host starts naming the players, the second as that part ends.
        const bool start = event.GetType() == ET_HostVoiceSoundStart;
        // Player 0's name goes up when the names part starts, and player 1's when it ends. A null
        // name is shown as empty text.
        const char* name = QuorGameService::GetFaceoffPlayerName(start ? 0 : 1);
        m_pAnim->SetText(start ? eSlotFirstName : eSlotSecondName, name ? name : "");
        // The held entrance scene is redrawn so the new text appears without replaying the scene.
        m_pAnim->RedrawChannel(eChannelIn);
        return 0;
    }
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
        CloseScene(eChannelOut, eSceneOut);
        if (m_pGame)
            PostTo(m_pGame, ET_Shutdown);
        xTrace("FaceoffSegueUI: Shutdown.");
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
