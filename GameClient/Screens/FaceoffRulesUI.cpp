// The face-off rules screen: the rules text and phrase for the players or the voters, the countdown and
// the music; the exit scene ends it.
#include "GameClient/Screens/FaceoffRulesUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"

namespace
{
constexpr uint16_t cFlagOnce = 1;
constexpr uint16_t cFlagHold = 0x4000;
} // namespace

FaceoffRulesUI::FaceoffRulesUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("FaceoffRulesUI");
    SetActive(0);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pTimer = xNew TimerControl(this);
    m_pTimer->Init(10, TimerControl::eStyleDigits, cDepth);
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    // Registered here, loaded when spoken: a start adds no objects.
    for (int32_t id : {cPhrasePlayers, cPhraseVoters})
    {
        m_pVoice->AddPhrase(id, static_cast<int16_t>(id));
        m_pVoice->GetPhrase(id)->Unload();
    }
    if (QuorGameService::HasMaster())
        m_pGame = xNew QuorGameService(this, false);
    if (BackgroundService::GetMasterInstance())
        m_pBackground = xNew BackgroundService(this, 0);
}

FaceoffRulesUI::~FaceoffRulesUI()
{
    if (m_pAnim)
        StopAll();
    delete m_pBackground;
    delete m_pGame;
    delete m_pVoice;
    delete m_pTimer;
    delete m_pAnim;
}

void FaceoffRulesUI::Play(int16_t channel, int16_t scene, bool holds)
{
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    r.flags = holds ? static_cast<uint16_t>(cFlagOnce | cFlagHold) : cFlagOnce;
    r.depth = cDepth;
    m_pAnim->Play(r);
}

void FaceoffRulesUI::StopAll()
{
    for (int16_t c = eChannelIn; c <= eChannelOut; ++c)
        if (m_pAnim->IsChannelActive(c))
            m_pAnim->StopScene(c);
}

void FaceoffRulesUI::Startup(int32_t type)
{
    SetActive(1);
    m_starting = true;
    m_closing = false;
    if (m_pGame)
        PostTo(m_pGame, ET_Startup);
    m_pAnim->SetText(eSlotTitle, "Face-Off Instructions");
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
    StopAll();
    Play(eChannelIn, eSceneIn, true);
    SendTo(m_pTimer, ET_Startup);
    m_pTimer->Set(QuorGameService::RoundTimeLeft(true));
    if (m_pBackground)
    {
        m_pBackground->LoadMusic(cMusic);
        m_pBackground->StartupMusic(cMusic);
    }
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
        if (pSource != m_pAnim)
            return 0;
        if (event.GetParam(0) == eChannelIn && m_starting)
        {
            m_starting = false;
            PostTo(m_pParent, ET_StartupDone);
            if (m_phrase)
            {
                m_pVoice->GetPhrase(m_phrase)->Load();
                m_pVoice->PlayPhrase(m_phrase);
            }
        }
        else if (event.GetParam(0) == eChannelOut && event.GetType() == ET_AnimateDone && m_closing)
        {
            m_closing = false;
            PostTo(m_pParent, ET_ShutdownDone);
            StopAll();
            SetActive(0);
        }
        return 0;
    case ET_HostVoicePhraseDone:
        if (HostVoicePhrase* pPhrase = m_pVoice->GetPhrase(static_cast<int32_t>(event.GetParam(0))))
            pPhrase->Unload();
        return 0;
    case ET_Shutdown:
        if (m_closing || !IsActive())
            return 0;
        m_closing = true;
        m_starting = false;
        StopAll();
        Play(eChannelOut, eSceneOut, false);
        PostTo(m_pTimer, ET_Shutdown);
        m_pVoice->StopVoice();
        if (m_pGame)
            PostTo(m_pGame, ET_Shutdown);
        xTrace("FaceoffRulesUI: Shutdown.");
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
